// FileButtonBar: the bar at the top of a file window with the file group
// (close, side pane, low pane), the tool group (go to, go back, bookmarks,
// finds) and the maker group (name, code, data, strings, comments). Its
// commands go to the file window, which passes what it does not handle to
// its listing; the listing's command states enable and push its buttons.
// Interface thread.
#pragma once

#include <QWidget>
#include <cstdint>

#include "session/command_states.h"
#include "ui/listing/b_button.h"

namespace kv::ui {

class FileButtonBar final : public QWidget {
  Q_OBJECT

 public:
  explicit FileButtonBar(QWidget* parent = nullptr);

  BButtonParade* FileGroup() const { return file_; }
  BButtonParade* ToolGroup() const { return tool_; }
  BButtonParade* MakerGroup() const { return maker_; }
  // The strip that holds id, or null.
  BButtonParade* StripOf(std::uint32_t id) const;
  // Enables and pushes the buttons as the listing's states say.
  void ApplyStates(const ListingCommandStates& states);

 signals:
  void command(std::uint32_t id);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BButtonParade* file_;
  BButtonParade* tool_;
  BButtonParade* maker_;
};

}  // namespace kv::ui
