/*
 * Builds the three button strips of a file window's top bar and re-emits any strip's command as
 * the bar's own command signal. The constructor fills the file, tool and maker strips in a fixed
 * order, with separators splitting the tool and maker strips into groups. StripOf finds the strip
 * that holds an id by asking each strip in turn. ApplyStates uses StripOf to route each listing
 * command state to the strip that holds its id. The bar paints only its background.
 */
#include "ui/listing/file_button_bar.h"

#include <QHBoxLayout>
#include <QPainter>

#include "config/command_ids.h"
#include "ui/listing/zone_paint.h"

namespace kv::ui {

FileButtonBar::FileButtonBar(QWidget* parent)
    : QWidget(parent), file_(new BButtonParade), tool_(new BButtonParade), maker_(new BButtonParade) {
  setObjectName("buttonBar");
  file_->AddClick(kCmdOpen, "File close");
  file_->AddPush(kCmdSidePane, "File pane side");
  file_->AddPush(kCmdLowPane, "File pane low");

  tool_->AddClick(kCmdGoTo, "File goto");
  tool_->AddClick(kCmdGoBack, "File go back");
  tool_->AddSeparator();
  tool_->AddClick(kCmdBookmarkPrev, "Bokmark prev");
  tool_->AddClick(kCmdBookmarkNext, "Bokmark next");
  tool_->AddSeparator();
  tool_->AddClick(kCmdFindPrev, "Find prev");
  tool_->AddClick(kCmdFind, "Find");
  tool_->AddClick(kCmdFindNext, "Find next");

  maker_->AddClick(kCmdName, "Name");
  maker_->AddSeparator();
  maker_->AddClick(kCmdCode, "Code");
  maker_->AddClick(kCmdByte, "Byte");
  maker_->AddClick(kCmdWord, "Word");
  maker_->AddClick(kCmdDword, "Dword");
  maker_->AddClick(kCmdQword, "Qword");
  maker_->AddClick(kCmdDump, "Dump");
  maker_->AddClick(kCmdByteline, "Byteline");
  maker_->AddClick(kCmdAsciiz, "Asciiz");
  maker_->AddClick(kCmdUnicode, "Unicode");
  maker_->AddSeparator();
  maker_->AddClick(kCmdCommentLine, "Comment line");
  maker_->AddClick(kCmdCommentOnline, "Comment on line");

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 0, 2, 0);
  layout->setSpacing(8);
  // All three strips feed one path: each strip's command signal is connected straight to the bar's
  // command signal, so the id passes through unchanged.
  for (BButtonParade* strip : {file_, tool_, maker_}) {
    layout->addWidget(strip);
    connect(strip, &BButtonParade::command, this, &FileButtonBar::command);
  }
  layout->addStretch(1);
  // The bar's height is pinned to the file strip's height after the strips are filled, so the
  // layout cannot stretch it vertically.
  setFixedHeight(file_->height());
}

BButtonParade* FileButtonBar::StripOf(std::uint32_t id) const {
  for (BButtonParade* strip : {file_, tool_, maker_}) {
    // Strips are asked in the order file, tool, maker, and the first that holds the id is
    // returned.
    if (strip->Button(id) != nullptr) return strip;
  }
  return nullptr;
}

void FileButtonBar::ApplyStates(const ListingCommandStates& states) {
  for (const auto& state : states.States()) {
    // States whose id is on none of the three strips are skipped without effect.
    if (BButtonParade* strip = StripOf(state.id)) {
      strip->SetEnabled(state.id, state.enabled);
      strip->SetPushed(state.id, state.pushed);
    }
  }
}

void FileButtonBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Only the pane background colour is filled here.
  painter.fillRect(rect(), ThemeColor(kSlotPaneBk));
}

}  // namespace kv::ui
