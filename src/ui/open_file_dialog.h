// DOpenfile: the open-file dialog (dialog 1001).
//
// The window of an OpenDialogModel: every rule (what a refresh finds, what a
// parser's proposal enables, what OK needs, what OK writes into the open
// record) is the model's, and the controls only mirror its state and hand it
// the user's changes. Typing in the file field disables OK and refreshes
// once, 500 ms after the last key; choosing a recent file refreshes at once.
// Run shows the dialog modally; on OK the open record holds the file name and
// the confirmed parse record, on Cancel it keeps its previous record.
// Interface thread.
#pragma once

#include <QDialog>
#include <QPointer>

#include "document/parse_record.h"
#include "session/open_dialog_model.h"
#include "ui/text_dialog.h"
#include "ui/theme_dialog.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QPushButton;
class QRadioButton;
class QTimer;

namespace kv::ui {

class BaseAddressEdit;

inline constexpr int kOpenFileDialogId = 1001;
inline constexpr int kFileRefreshDelayMs = 500;

class DOpenfile final : public ThemeDialog {
  Q_OBJECT

 public:
  DOpenfile(const FileParserList& parsers, OpenRecord& open, QWidget* parent = nullptr);
  ~DOpenfile() override;

  bool Run() { return exec() == QDialog::Accepted; }
  const OpenDialogModel& Model() const { return model_; }

  // The controls, by their roles.
  QComboBox* FileBox() const { return file_; }
  QPushButton* BrowseButton() const { return browse_; }
  QComboBox* MainParserBox() const { return mainParser_; }
  BaseAddressEdit* BaseEdit() const { return base_; }
  QRadioButton* CodeRadio(std::uint16_t codeSize) const;
  QCheckBox* BigEndianBox() const { return bigEndian_; }
  QCheckBox* RefersBox() const { return refers_; }
  QCheckBox* WideOddBox() const { return wideOdd_; }
  QCheckBox* WideEvenBox() const { return wideEven_; }
  QCheckBox* AsciiBox() const { return ascii_; }
  QComboBox* SecondParserBox() const { return secondParser_; }
  // "Restore saved state": enabled while the file has a state to restore.
  QCheckBox* RestoreBox() const { return restore_; }
  // Looks for saved states with these options (the program's).
  void OfferStateRestore(const Options& options);
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  // The structure definitions' error report while it is shown, else null.
  DText* StructureReport() const { return report_; }

 signals:
  // The parser lists were filled anew for the file field's name.
  void refreshed();

 private:
  void Refresh();
  void Browse();
  void OnOk();
  void MirrorMain();
  void MirrorSelection();
  void MirrorChecks();
  void UpdateOk();

  OpenDialogModel model_;
  bool typing_ = false;  // a typed name waits for its refresh
  QTimer* typingTimer_;
  QComboBox* file_;
  QPushButton* browse_;
  QComboBox* mainParser_;
  BaseAddressEdit* base_;
  QRadioButton* code16_;
  QRadioButton* code32_;
  QRadioButton* code64_;
  QRadioButton* codeData_;
  QCheckBox* bigEndian_;
  QCheckBox* refers_;
  QCheckBox* wideOdd_;
  QCheckBox* wideEven_;
  QCheckBox* ascii_;
  QComboBox* secondParser_;
  QCheckBox* restore_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPointer<DText> report_;
};

}  // namespace kv::ui
