/*
 * Shows one comment row beside each visible listing row. Sync rebuilds the texts from the
 * listing's page when the listing and the pane show the same document. It also sizes a spacer
 * strip so the rows start level with the listing's and copies the listing's row height. Sync runs
 * on attach, on cursor and line messages, on SetListing and on each statesChanged signal from the
 * listing. FillRow puts a row's text into the single shared comment zone, and wheel events go to
 * the listing.
 */
#include "ui/log/file_oncomment_pane.h"

#include <QCoreApplication>
#include <QPalette>
#include <QWheelEvent>

#include "config/options.h"
#include "document/file_document.h"
#include "document/messages.h"
#include "ui/listing/file_diza_pane.h"
#include "ui/listing/zone_paint.h"
#include "ui/qt_text.h"

namespace kv::ui {
namespace {

QColor Option(const PColor& color) { return ColorOf(color.Color()); }

}  // namespace

// One zone of up to 512 characters, stretched to the pane's width and drawing in its own font.
FileOncommentPane::FileOncommentPane(QWidget* parent)
    : BMultiZone(parent),
      comment_(std::make_shared<ZoneComment>(kCommentZone, 512, BZone::kStretch | BZone::kOwnFont, &font_)),
      spacer_(new QWidget) {
  setObjectName("onlineComments");
  comment_->SetMargin(3);
  line_.Add(comment_);
  // The spacer starts at height 0; Sync gives it the listing's top offset.
  spacer_->setFixedHeight(0);
  spacer_->setAutoFillBackground(true);
  QPalette palette = spacer_->palette();
  palette.setColor(QPalette::Window, ThemeColor(kSlotPaneBk));
  spacer_->setPalette(palette);
  SetStrip(spacer_);
  const Options defaults;
  ApplyOptions(defaults);
  SetPager(&pager_);
}

void FileOncommentPane::ApplyOptions(const Options& options) {
  const PFont& font = options.Fonts.CommentFont;
  font_.SetFont(FixedFont(ToQString(font.Face()), font.Size(), font.Italic(), font.Bold()));
  comment_->SetFont(&font_);
  comment_->SetTextColor(Option(options.CodeColors.CommentTxt));
  background_ = Option(options.CodeColors.CodeBk);
  update();
}

void FileOncommentPane::AttachDocument(FileDocument* document) {
  if (document == document_) return;
  document_ = document;
  if (document_ != nullptr) ApplyOptions(document_->GetOptions());
  Sync();
}

void FileOncommentPane::OnMessage(const Message& message) {
  switch (message.id) {
    case kMsgDocumentAttach:
      AttachDocument(message.wParam == 1 ? ParamPointer<FileDocument>(message.lParam) : nullptr);
      break;
    case kMsgOptions:
      if (message.wParam == 1 && message.lParam != 0) ApplyOptions(*ParamPointer<Options>(message.lParam));
      break;
    case kMsgCurrentLine:
    case kMsgCursorAddress:
      Sync();
      break;
    default:
      break;
  }
}

void FileOncommentPane::SetListing(FileDizaPane* listing) {
  // Dropping the old listing's connections stops its signal from calling Sync once another listing
  // is set.
  if (listing_ != nullptr) disconnect(listing_, nullptr, this, nullptr);
  listing_ = listing;
  if (listing_ != nullptr) connect(listing_, &FileDizaPane::statesChanged, this, [this] { Sync(); });
  Sync();
}

void FileOncommentPane::Sync() {
  texts_.clear();
  // With no listing, no document, or a listing on another document, texts_ stays empty and the
  // pane shows no rows.
  if (listing_ != nullptr && document_ != nullptr && listing_->Document() == document_) {
    const DizaPage& page = listing_->Page();
    // Only the rows the listing actually shows are taken, even if its page holds more.
    const int rows = std::min(page.Rows(), listing_->VisibleRows());
    for (int i = 0; i < rows; ++i) {
      const PageRow& row = page.Row(i);
      // Rows that are not body rows get an empty text, so that row i here stays level with the
      // listing's row i.
      texts_.push_back(row.IsBody() ? ToQString(row.online) : QString());
    }
    // Rows level with the listing's: the same height below a strip as high
    // as the listing's.
    const int top = listing_->RowsRect().top();
    // The strip and row height are only reset when they differ, which avoids a relayout on every
    // sync.
    if (spacer_->height() != top || RowHeight() != listing_->RowHeight()) {
      spacer_->setFixedHeight(top);
      SetStrip(spacer_);
      SetRowHeight(listing_->RowHeight());
    }
  }
  ScrollState& state = pager_.State();
  // The pane never scrolls on its own. Its texts already are the listing's visible rows, so the
  // position is 0 and the range is their count.
  state.rangeStart = state.position = 0;
  state.rangeEnd = static_cast<std::int64_t>(texts_.size());
  update();
}

BZoneLine* FileOncommentPane::FillRow(int row) {
  if (row < 0 || row >= static_cast<int>(texts_.size())) return nullptr;
  // The same line_ serves every row; only its comment zone's text is replaced on each call.
  comment_->SetText(texts_[static_cast<std::size_t>(row)]);
  return &line_;
}

int FileOncommentPane::LayoutLines(int width) {
  line_.Layout(0, width - 1);
  return 0;
}

QColor FileOncommentPane::RowBackground(int) const { return background_; }

void FileOncommentPane::wheelEvent(QWheelEvent* event) {
  if (listing_ == nullptr) return BMultiZone::wheelEvent(event);
  // The wheel scrolls the listing instead, and the listing's statesChanged signal then brings this
  // pane's Sync.
  QCoreApplication::sendEvent(listing_, event);
}

}  // namespace kv::ui
