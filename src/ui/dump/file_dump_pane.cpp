/*
 * Shows the document's file bytes as rows of address, hex and character columns, driven by the
 * pager's scroll state, whose position is the top file offset and rangeEnd the file size.
 * LayoutLines derives the bytes per row from the fonts and width. FillRow builds one row at a time
 * into the shared zone line, using an OffsetCache for the bytes and the markup's segments for the
 * addresses. It marks bytes with the listing's cursor and selection, which FollowListing gathers.
 * Attach, segment and option messages relayout; listing moves refresh the marks and scroll the
 * dump to follow while it lacks focus.
 */
#include "ui/dump/file_dump_pane.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>
#include <algorithm>

#include "config/command_ids.h"
#include "config/options.h"
#include "document/file_document.h"
#include "document/messages.h"
#include "document/offset_cache.h"
#include "platform/lock.h"
#include "ui/listing/b_scroller.h"
#include "ui/listing/zone_paint.h"
#include "ui/listing/file_diza_pane.h"
#include "ui/qt_text.h"

namespace kv::ui {
namespace {

QColor Option(const PColor& color) { return ColorOf(color.Color()); }

}  // namespace

// The push button toggles offsets against addresses, and the click button cycles the columns. Both
// go through Command.
FileDumpPane::FileDumpPane(QWidget* parent) : BMultiZone(parent), strip_(new BButtonParade) {
  setObjectName("dump");
  strip_->AddPush(kCmdDumpAddressKind, "VAddress/FileOffset");
  strip_->AddClick(kCmdDumpTextLayout, "Ascii/Hex");
  connect(strip_, &BButtonParade::command, this, [this](std::uint32_t id) { Command(id); });
  SetStrip(strip_);
  address_ = std::make_shared<BZoneString>(kAddressZone, 8, BZone::kOwnFont | BZone::kNoClipMarks, &addressFont_);
  address_->SetMargin(2);
  hex_ = std::make_shared<DumpHexZone>(kHexZone, &dumpFont_, &colors_);
  text_ = std::make_shared<DumpTextZone>(kTextZone, &dumpFont_, &colors_);
  line_.Add(address_);
  line_.Add(hex_);
  line_.Add(text_);
  // Default options give valid fonts and colours before any document is attached.
  const Options defaults;
  ApplyOptions(defaults);
  SetPager(&pager_);
}

FileDumpPane::~FileDumpPane() = default;

void FileDumpPane::ApplyOptions(const Options& options) {
  const PFont& font = options.Fonts.DumpFont;
  dumpFont_.SetFont(FixedFont(ToQString(font.Face()), font.Size(), font.Italic(), font.Bold()));
  // The address font is two points smaller than the dump font, and never below 1.
  addressFont_.SetFont(FixedFont(ToQString(font.Face()), std::max(1, font.Size() - 2), font.Italic(), font.Bold()));
  for (BZone* zone : {static_cast<BZone*>(address_.get()), static_cast<BZone*>(hex_.get()), static_cast<BZone*>(text_.get())}) {
    // The zones point at the pane's own font caches, so later SetFont calls on them reach every
    // zone.
    zone->SetFont(zone == address_.get() ? &addressFont_ : &dumpFont_);
  }
  colors_.text = Option(options.UIColors.DumpTxt);
  colors_.noAddress = Option(options.UIColors.DumpNoVaddress);
  colors_.cursor = Option(options.CodeColors.FoundBk);
  colors_.selected = Option(options.CodeColors.SelectLinesBk);
  background_ = Option(options.UIColors.DumpBk);
  address_->SetTextColor(Option(options.CodeColors.AddressTxt));
  // One pixel of spacing below the taller of the two fonts.
  SetRowHeight(std::max(dumpFont_.Height(), addressFont_.Height()) + 1);
}

void FileDumpPane::AttachDocument(FileDocument* document) {
  // Re-attaching the same document keeps the scroll position and marks.
  if (document == document_) return;
  document_ = document;
  cache_.reset();
  marks_ = {};
  ScrollState& state = pager_.State();
  // Detaching leaves an empty range of 0 to 0.
  state.rangeStart = state.rangeEnd = state.position = 0;
  if (document_ != nullptr) {
    cache_ = std::make_unique<OffsetCache>(*document_);
    state.rangeEnd = std::max<std::int64_t>(0, document_->FileSize());
    std::int64_t digits = 1;
    // Counts the hex digits of the file size; 0x12345 gives 5 digits, and the width is at least 8.
    for (std::int64_t size = state.rangeEnd; size > 0xF; size >>= 4) ++digits;
    offsetChars_ = static_cast<int>(std::max<std::int64_t>(8, digits));
    // The document's options replace the defaults.
    ApplyOptions(document_->GetOptions());
  }
  Relayout();
}

void FileDumpPane::OnMessage(const Message& message) {
  switch (message.id) {
    case kMsgDocumentAttach:
      // wParam 1 carries a document pointer in lParam; any other value detaches.
      AttachDocument(message.wParam == 1 ? ParamPointer<FileDocument>(message.lParam) : nullptr);
      break;
    case kMsgSegments:
      // The address column widens with the document's addresses.
      if (document_ != nullptr) Relayout();
      break;
    case kMsgCursorAddress:
    case kMsgCurrentLine:
      FollowListing();
      break;
    case kMsgOptions:
      // Applied only when wParam is 1 and lParam holds a pointer to the options.
      if (message.wParam == 1 && message.lParam != 0) {
        ApplyOptions(*ParamPointer<Options>(message.lParam));
        Relayout();
      }
      break;
    default:
      break;
  }
}

void FileDumpPane::SetListing(FileDizaPane* listing) {
  // Drops the previous listing's connections first, so only one listing drives FollowListing.
  if (listing_ != nullptr) disconnect(dizaPane_, nullptr, this, nullptr);
  listing_ = listing;
  dizaPane_ = listing;
  if (listing != nullptr) connect(listing, &FileDizaPane::statesChanged, this, [this] { FollowListing(); });
}

void FileDumpPane::FollowListing() {
  if (document_ == nullptr || listing_ == nullptr) return;
  marks_ = DumpMarksOfListing(*document_, *listing_);
  // Follows only while the dump lacks focus, so it does not override the user's own scrolling. A
  // negative cursor offset means no cursor.
  if (!hasFocus() && marks_.cursorOffset >= 0) {
    const std::int64_t top = DumpFollowTop(TopOffset(), geometry_, marks_.cursorOffset);
    if (top != TopOffset()) SetTop(top);
  }
  AfterMove();
}

bool FileDumpPane::Command(std::uint32_t id) {
  switch (id) {
    case kCmdDumpAddressKind:
      // The button's pushed state mirrors offsets_.
      offsets_ = !offsets_;
      strip_->SetPushed(kCmdDumpAddressKind, offsets_);
      break;
    case kCmdDumpTextLayout:
      columns_ = NextDumpColumns(columns_);
      break;
    default:
      return false;
  }
  // Both commands change the column widths, so the rows are laid out again.
  Relayout();
  return true;
}

std::int64_t FileDumpPane::TopOffset() const { return pager_.State().position; }

std::int64_t FileDumpPane::FileSize() const { return pager_.State().rangeEnd; }

void FileDumpPane::SetTop(std::int64_t top) {
  // A shift of 0 only clamps top into the file for the current page size.
  pager_.State().position = DumpShiftTop(top, 0, FileSize(), geometry_.PageBytes());
}

void FileDumpPane::ApplyColumns() {
  hex_->SetHidden(columns_ == DumpColumns::kTextOnly);
  text_->SetHidden(columns_ == DumpColumns::kHexOnly);
}

int FileDumpPane::LayoutLines(int width) {
  ApplyColumns();
  // Offsets use the width of the file size; addresses use the document's address width. Both are
  // at least 8 characters.
  const int chars = offsets_ ? offsetChars_ : std::max(8, document_ != nullptr ? document_->AddressWidth() : 0);
  const int addressWidth = address_->WidthForChars(chars);
  address_->SetMaxWidth(addressWidth);
  address_->SetWidth(addressWidth);
  DumpMetrics metrics;
  metrics.clientWidth = this->width();
  metrics.clientHeight = RowsRect().height();
  metrics.stripWidth = 0;  // the strip lies above the rows
  metrics.scrollWidth = BScroller::kThickness;
  metrics.addressWidth = addressWidth;
  metrics.charWidth = dumpFont_.CellWidth();
  metrics.lineHeight = RowHeight();
  geometry_ = ComputeDumpGeometry(metrics, columns_);
  hex_->SetByteCount(geometry_.bytesPerRow);
  text_->SetByteCount(geometry_.bytesPerRow);
  // The pager's line step is one row of bytes.
  pager_.State().lineStep = geometry_.bytesPerRow;
  return line_.Layout(0, width - 1);
}

void FileDumpPane::Moved() {
  // The page is the rows the window draws whole.
  geometry_.rows = pager_.State().page;
  // Clamps the top again now that the page size has changed.
  SetTop(TopOffset());
}

QColor FileDumpPane::RowBackground(int) const { return background_; }

BZoneLine* FileDumpPane::FillRow(int row) {
  if (document_ == nullptr || cache_ == nullptr) return nullptr;
  // The row's first file offset.
  const std::int64_t first = TopOffset() + std::int64_t{row} * geometry_.bytesPerRow;
  if (row < 0 || first >= FileSize()) return nullptr;
  // The last row of the file may hold fewer bytes than a full row.
  const int count = static_cast<int>(std::min<std::int64_t>(geometry_.bytesPerRow, FileSize() - first));
  bytes_.resize(static_cast<std::size_t>(count));
  byteMarks_.assign(static_cast<std::size_t>(count), 0);
  // The bytes are read through the cache before the markup lock is taken.
  for (int i = 0; i < count; ++i) bytes_[static_cast<std::size_t>(i)] = cache_->ByteAt(first + i);
  Address rowAddress = kNoAddress;
  {
    // The markup lock is held only while the segments are read.
    LockGuard markup(document_->MarkupLock());
    for (int i = 0; i < count;) {
      const DumpAddressRun run = DumpAddressAt(document_->Segments(), first + i);
      if (i == 0) rowAddress = run.address;
      // Advances by the run's length, at least 1 and capped at count, so a zero-length run cannot
      // loop forever.
      const int end = static_cast<int>(std::min<std::int64_t>(count, i + std::max<std::int64_t>(1, run.length)));
      if (run.address == kNoAddress) {
        for (int j = i; j < end; ++j) byteMarks_[static_cast<std::size_t>(j)] |= kDumpNoAddress;
      }
      i = end;
    }
  }
  // Clips the range from start to start + length to this row; a negative start marks nothing.
  const auto mark = [&](std::int64_t start, std::int64_t length, std::uint8_t bit) {
    if (start < 0) return;
    const std::int64_t from = std::max(start, first);
    const std::int64_t to = std::min(start + length, first + count);
    for (std::int64_t o = from; o < to; ++o) byteMarks_[static_cast<std::size_t>(o - first)] |= bit;
  };
  mark(marks_.cursorOffset, marks_.cursorLength, kDumpCursor);
  // The cursor and selection bits may both be set; PaintDumpMarks then paints the selection.
  mark(marks_.selectionOffset, marks_.selectionLength, kDumpSelected);
  // The row's address is that of its first byte.
  address_->SetText(offsets_ ? OffsetText(first) : AddressText(rowAddress));
  // The zones keep a pointer to byteMarks_, so the marks always belong to the last row filled.
  hex_->SetRow(bytes_.data(), count, &byteMarks_);
  text_->SetRow(bytes_.data(), count, &byteMarks_);
  return &line_;
}

QString FileDumpPane::OffsetText(std::int64_t offset) const {
  // Upper-case hex padded with zeros; offset 0x1A0 with 8 characters gives 000001A0.
  return QString::number(offset, 16).toUpper().rightJustified(offsetChars_, u'0');
}

QString FileDumpPane::AddressText(Address address) const {
  // Bytes without an address get an empty address text.
  if (document_ == nullptr || address == kNoAddress) return {};
  return ToQString(document_->TextOf(address).Text());
}

QString FileDumpPane::AddressTextOf(int row) const {
  // Filling the row overwrites the zones' row state, hence the const_cast, and its address text is
  // then read back.
  return const_cast<FileDumpPane*>(this)->FillRow(row) != nullptr ? address_->TextOf() : QString();
}

std::int64_t FileDumpPane::OffsetAt(const QPoint& p) const {
  const int row = RowAt(p.y());
  // -1 outside the rows or without a document.
  if (row < 0 || document_ == nullptr || !RowsRect().contains(p)) return -1;
  const int x = LineX(p.x());
  const std::int64_t first = TopOffset() + std::int64_t{row} * geometry_.bytesPerRow;
  int byte = -1;
  // By the columns' geometry: the zones hold only the last row they drew.
  const auto cell = [x](const BZone& zone, int step) {
    const int offset = x - zone.Left() - zone.Margin();
    return offset < 0 ? -1 : offset / std::max(1, step);
  };
  if (!hex_->Hidden() && hex_->HitTest(x)) {
    // The hex step is two digits plus two pixels, as in the hex zone's mark painting.
    byte = cell(*hex_, 2 * (dumpFont_.CellWidth() + 1));
  } else if (!text_->Hidden() && text_->HitTest(x)) {
    byte = cell(*text_, dumpFont_.CellWidth());
  }
  // Hits past the row's bytes or past the file's end give -1.
  if (byte < 0 || byte >= geometry_.bytesPerRow || first + byte >= FileSize()) return -1;
  return first + byte;
}

QString FileDumpPane::HoverText(const QPoint& p) const {
  const std::int64_t offset = OffsetAt(p);
  if (offset < 0) return {};
  Address address = kNoAddress;
  {
    // The lock is held only for the segment lookup.
    LockGuard markup(document_->MarkupLock());
    address = DumpAddressAt(document_->Segments(), offset).address;
  }
  return ToQString(DumpHoverText(ToStringW(OffsetText(offset)), ToStringW(AddressText(address))));
}

void FileDumpPane::keyPressEvent(QKeyEvent* event) {
  // Ctrl+Left and Ctrl+Right move the top offset by DumpShiftTop's -1 or 1 step, leaving the
  // listing untouched.
  if ((event->modifiers() & Qt::ControlModifier) != 0 && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
    pager_.State().position =
        DumpShiftTop(TopOffset(), event->key() == Qt::Key_Left ? -1 : 1, FileSize(), geometry_.PageBytes());
    AfterMove();
    event->accept();
    return;
  }
  BMultiZone::keyPressEvent(event);
}

bool FileDumpPane::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    QString text = HoverText(help->pos());
    if (text.isEmpty()) {
      QToolTip::hideText();
    } else {
      // Line breaks are reduced to \n for the tooltip.
      QToolTip::showText(help->globalPos(), text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
    }
    // Tooltip events end here, so an empty text hides any shown tip instead of falling through.
    return true;
  }
  return BMultiZone::event(event);
}

}  // namespace kv::ui
