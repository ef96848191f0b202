// The result panes: BResultPane shows one result list (scans/b_result_diza.h)
// in result order, with the address and the result text, and a strip with
// "Copy to clipboard" (101) that copies the list's text form through the
// core (scans/result_copy.h), which logs its failure lines. RefersPane shows
// the references list, FindPane a find slot's list (Find1, Find2).
//
// A FindPane that is shown becomes the document's active find pane:
// ActiveFindPanes takes the tab image "IMAGE_ACTIVE" from the pane that was
// active and gives it to the shown one (tabImageChanged, for the tab strip),
// and tells the slot (activeSlotChanged, for the listing's marker maps and
// the previous/next result commands). A double-click on the address goes to
// the result's position; on the result text it does nothing. Rows are read
// under the list's own lock. Interface thread.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>

#include "scans/b_result_diza.h"
#include "scans/result_copy.h"
#include "ui/lists/b_multi_list.h"
#include "ui/listing/zone_text.h"

namespace kv::ui {

class BButtonParade;

// The clipboard as the copy's target.
class ClipboardTarget final : public ResultCopyTarget {
 public:
  bool PutText(std::u16string_view text) override;
};

class BResultPane : public BMultiList {
  Q_OBJECT

 public:
  enum Column : std::uint32_t { kAddress = 1, kResult = 2 };

  explicit BResultPane(QWidget* parent = nullptr);

  // The list shown, null without a document.
  virtual BResultDiza* List() const = 0;
  // The line of row (a copy), false when there is none.
  bool RowAt(std::int32_t row, ResultLine* out) const;
  std::int32_t RowCount() const override;
  ReentrantLock* Lock() const override;
  void OnRowDoubleClick(std::uint32_t column, std::int32_t row, int x) override;
  // Command 101; false when nothing was put on the target.
  bool CopyToClipboard();
  // The target of the copy (null: the clipboard).
  void SetCopyTarget(ResultCopyTarget* target) { target_ = target; }
  BButtonParade* Strip() const { return strip_; }

 protected:
  bool FillListRow(std::int32_t row) override;

 private:
  BButtonParade* strip_;
  ResultCopyTarget* target_ = nullptr;
  std::shared_ptr<ZoneNumberHexAdapt> address_;
  std::shared_ptr<BZoneString> result_;
};

class RefersPane final : public BResultPane {
  Q_OBJECT

 public:
  explicit RefersPane(QWidget* parent = nullptr);
  BResultDiza* List() const override;

 protected:
  bool RefillsOn(std::uint32_t id) const override;
};

class ActiveFindPanes;

class FindPane final : public BResultPane {
  Q_OBJECT

 public:
  // slot 0 (Find1) or 1 (Find2); panes shares the active pane between both.
  FindPane(int slot, ActiveFindPanes& panes, QWidget* parent = nullptr);
  BResultDiza* List() const override;
  int Slot() const { return slot_; }
  bool IsActive() const;

 protected:
  bool RefillsOn(std::uint32_t id) const override;
  void showEvent(QShowEvent* event) override;

 private:
  int slot_;
  ActiveFindPanes& panes_;
};

class ActiveFindPanes final : public QObject {
  Q_OBJECT

 public:
  // The 12-pixel "IMAGE_ACTIVE" icon of the active find pane's tab.
  static QPixmap ActiveImage();

  FindPane* Active() const { return active_; }
  // pane was shown: it becomes the active find pane.
  void Activate(FindPane* pane);

 signals:
  // The tab of pane shows image (a null pixmap: none).
  void tabImageChanged(kv::ui::FindPane* pane, const QPixmap& image);
  // The listing follows slot's results (repaint it).
  void activeSlotChanged(int slot);

 private:
  QPointer<FindPane> active_;
};

}  // namespace kv::ui
