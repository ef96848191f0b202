/*
 * Shows the forms of the listing's cursor line, one row each, as a label column and a value
 * column. ShowAsPaneState holds the rows and the current row. FollowListing asks the state to
 * follow the cursor line and calls RowsChanged only when the state reports a change. RowsChanged
 * widens the label column to fit the labels, updates the pager's range, clamps its position and
 * sets its page-relative cursor. SetCurrentRow moves the position so the current row stays on the
 * page. Keys move the current row or are handed to the state.
 */
#include "ui/log/showas_pane.h"

#include <QKeyEvent>
#include <algorithm>

#include "config/options.h"
#include "document/file_document.h"
#include "document/messages.h"
#include "listing/diza_line.h"
#include "listing/run_from_pane.h"
#include "ui/listing/zone_paint.h"
#include "ui/listing/file_diza_pane.h"
#include "ui/qt_text.h"

namespace kv::ui {
namespace {

QColor Option(const PColor& color) { return ColorOf(color.Color()); }

}  // namespace

// The label holds 8 characters; the value holds 256 and takes the remaining width.
ShowasPaneLine::ShowasPaneLine(GlyphCache* font)
    : label_(std::make_shared<BZoneString>(kLabelZone, 8, BZone::kOwnFont, font)),
      value_(std::make_shared<BZoneString>(kValueZone, 256, BZone::kOwnFont | BZone::kStretch, font)) {
  label_->SetMargin(3);
  value_->SetMargin(3);
  label_->SetFont(font);
  Add(label_);
  Add(value_);
}

void ShowasPaneLine::Fill(const SHOWAS_DATA& row) {
  label_->SetText(ToQString(row.label));
  value_->SetText(ToQString(row.value));
}

void ShowasPaneLine::SetColor(QColor color) {
  label_->SetTextColor(color);
  value_->SetTextColor(color);
}

// font_ is declared before line_, so it is constructed before line_ receives its address.
ShowasPane::ShowasPane(QWidget* parent) : BMultiZone(parent), line_(&font_) {
  setObjectName("showAs");
  const Options defaults;
  ApplyOptions(defaults);
  SetPager(&pager_);
}

void ShowasPane::ApplyOptions(const Options& options) {
  const PFont& font = options.Fonts.ListFont;
  font_.SetFont(FixedFont(ToQString(font.Face()), font.Size(), font.Italic(), font.Bold()));
  // The label column is measured in the (new) font's cells.
  for (const auto& zone : line_.Zones()) zone->SetFont(&font_);
  line_.SetColor(Option(options.UIColors.ListTxt));
  background_ = Option(options.UIColors.ListBk);
  infocus_ = Option(options.UIColors.ListInfocus);
  outfocus_ = Option(options.UIColors.ListOutfocus);
  // Each row is two pixels taller than the font.
  SetRowHeight(font_.Height() + 2);
}

void ShowasPane::AttachDocument(FileDocument* document) {
  if (document == document_) return;
  document_ = document;
  // The state is cleared so the previous document's rows are not shown.
  state_.Clear();
  if (document_ != nullptr) ApplyOptions(document_->GetOptions());
  RowsChanged();
}

void ShowasPane::OnMessage(const Message& message) {
  switch (message.id) {
    case kMsgDocumentAttach:
      AttachDocument(message.wParam == 1 ? ParamPointer<FileDocument>(message.lParam) : nullptr);
      break;
    case kMsgCursorAddress:
    case kMsgCurrentLine:
      FollowListing();
      break;
    case kMsgShowAs:
      // A form applied elsewhere (or here): the rows show the record anew.
      if (document_ != nullptr) {
        // The current row is saved before Refresh and set again afterwards, so the same row stays
        // current when the rows are rebuilt.
        const int current = state_.Current();
        state_.Refresh(*document_);
        if (current >= 0) state_.SetCurrent(current);
        RowsChanged();
      }
      break;
    case kMsgOptions:
      if (message.wParam == 1 && message.lParam != 0) {
        ApplyOptions(*ParamPointer<Options>(message.lParam));
        // A new font changes the zone widths, so the rows are laid out again.
        Relayout();
      }
      break;
    default:
      break;
  }
}

void ShowasPane::SetListing(FileDizaPane* listing) {
  // The connection was made on dizaPane_, which always holds the same listing as listing_.
  if (listing_ != nullptr) disconnect(dizaPane_, nullptr, this, nullptr);
  listing_ = listing;
  dizaPane_ = listing;
  if (listing != nullptr) connect(listing, &FileDizaPane::statesChanged, this, [this] { FollowListing(); });
}

void ShowasPane::FollowListing() {
  if (document_ == nullptr || listing_ == nullptr) return;
  if (state_.Follow(*document_, listing_->CursorLine())) RowsChanged();
}

void ShowasPane::RowsChanged() {
  // The label column is 8 characters, wider when a label would be cut.
  int chars = 8;
  for (int i = 0; i < state_.Rows().Count(); ++i) {
    // A label of 11 characters makes the column 11 characters wide; labels shorter than 8 leave it
    // at 8.
    chars = std::max(chars, static_cast<int>(std::u16string_view(state_.Rows().At(i)->label).size()));
  }
  BZone& label = *line_.Zones()[0];
  const int width = static_cast<const BZoneString&>(line_.Label()).WidthForChars(chars);
  // A relayout happens only when the label width actually changes.
  if (label.Width() != width) {
    label.SetMaxWidth(width);
    label.SetWidth(width);
    Relayout();
  }
  ScrollState& state = pager_.State();
  state.rangeStart = 0;
  state.rangeEnd = state_.Rows().Count();
  // The position stays within [0, rows − page]. With 20 rows, a page of 10 and a position of 15,
  // it becomes 10; with 5 rows it becomes 0.
  state.position = std::clamp<std::int64_t>(state.position, 0, std::max<std::int64_t>(0, state.rangeEnd - state.page));
  // The pager's cursor is relative to the page: a current row of 12 at position 10 gives 2, and -1
  // means no current row.
  pager_.SetCursor(state_.Current() < 0 ? -1 : static_cast<std::int32_t>(state_.Current() - state.position));
  AfterMove();
}

void ShowasPane::SetCurrentRow(int row) {
  state_.SetCurrent(row);
  ScrollState& state = pager_.State();
  if (state_.Current() >= 0 && state_.Current() < state.position) state.position = state_.Current();
  // The page scrolls just far enough to show the current row. With a page of 10 at position 0, a
  // current row of 12 moves the position to 3.
  if (state_.Current() >= state.position + state.page) state.position = state_.Current() - state.page + 1;
  RowsChanged();
}

BZoneLine* ShowasPane::FillRow(int row) {
  // row counts from the top of the page; a null result past the last row ends the rows.
  const SHOWAS_DATA* data = state_.Rows().At(static_cast<int>(pager_.State().position) + row);
  if (data == nullptr) return nullptr;
  line_.Fill(*data);
  return &line_;
}

int ShowasPane::LayoutLines(int width) {
  line_.Layout(0, width - 1);
  return 0;
}

QColor ShowasPane::RowBackground(int row) const {
  // The cursor highlight appears only when there is a current row, in the focus or non-focus
  // colour.
  if (pager_.IsCursorRow(row) && state_.Current() >= 0) return hasFocus() ? infocus_ : outfocus_;
  return background_;
}

void ShowasPane::PressRow(int row, Qt::KeyboardModifiers) {
  // A press below the last row is ignored.
  if (static_cast<int>(pager_.State().position) + row < state_.Rows().Count()) SetCurrentRow(static_cast<int>(pager_.State().position) + row);
}

void ShowasPane::keyPressEvent(QKeyEvent* event) {
  if (document_ == nullptr) return BMultiZone::keyPressEvent(event);
  switch (event->key()) {
    case Qt::Key_Up:
      // Up stops at row 0.
      SetCurrentRow(std::max(0, state_.Current() - 1));
      return;
    case Qt::Key_Down:
      SetCurrentRow(state_.Current() + 1);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter goes to the state as kShowAsEnter, and the rows are rebuilt only when the key had an
      // effect.
      if (state_.Key(*document_, kShowAsEnter) != ShowAsPaneState::KeyResult::kNothing) RowsChanged();
      return;
    default:
      break;
  }
  const QString text = event->text();
  // A single printable character is handed to the state only when there is a current row; other
  // keys get the default handling.
  if (text.size() == 1 && text[0].isPrint() && state_.Current() >= 0) {
    if (state_.Key(*document_, text[0].unicode()) != ShowAsPaneState::KeyResult::kNothing) RowsChanged();
    return;
  }
  BMultiZone::keyPressEvent(event);
}

}  // namespace kv::ui
