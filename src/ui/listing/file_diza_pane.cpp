/*
 * Implements the listing window: it turns the file window's messages into page walks, cursor and
 * selection changes, and keeps the command states current. Each row is drawn by choosing one of
 * five zone lines by the row's kind and filling it from a DizaRowView built in FillRow. Command
 * refreshes the states first and refuses a disabled id, then acts on the document (markup under
 * its markup lock) and ends with a refill and a second refresh. Segment bursts and state refreshes
 * are each folded into one queued call through flags, and a click's go-to is queued so the press
 * finishes first. Hover keeps a probe so the followable word is looked up only when the word under
 * the mouse changes.
 */
#include "ui/listing/file_diza_pane.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMetaObject>
#include <algorithm>

#include "config/command_ids.h"
#include "config/options.h"
#include "document/document_window.h"
#include "document/file_document.h"
#include "document/messages.h"
#include "listing/maker_commands.h"
#include "listing/row_target.h"
#include "platform/lock.h"
#include "session/find_dialog_model.h"
#include "session/listing_commands.h"
#include "ui/dialogs/find_dialog.h"
#include "ui/dialogs/listing_dialogs.h"
#include "ui/dialogs/maker_array_dialog.h"
#include "ui/listing/listing_keys.h"
#include "ui/qt_text.h"

namespace kv::ui {
namespace {

QFont FontOf(const PFont& font) {
  return FixedFont(ToQString(font.Face()), font.Size(), font.Italic(), font.Bold());
}

QColor Option(const PColor& color) { return ColorOf(color.Color()); }

// The Find command: the dialog over the listing's cursor and highlight word,
// then the find in the chosen slot.
void RunFindDialog(FileDizaPane& pane, FileDocument& document, const ListingCursor& cursor) {
  // The model starts from the cursor and the current highlight text; an invalid model ends the
  // command without showing the dialog.
  FindDialogModel model(document, FindContextOf(cursor, ToStringW(pane.HighlightText())));
  if (!model.Valid()) return;
  FindDialog dialog(model, &pane);
  // The find starts only when the dialog is accepted, with the flags chosen in it.
  if (dialog.exec() == QDialog::Accepted) model.Start(dialog.Flags());
}

}  // namespace

FileDizaPane::FileDizaPane(QWidget* parent)
    : BMultiZone(parent), strip_(new BButtonParade) {
  setObjectName("listing");
  strip_->AddPush(kCmdShowDumpBytes, "Show dump bytes");
  strip_->AddPush(kCmdShowOnlineComments, "Show online comments");
  strip_->AddClick(kCmdCollapse, "Add/Remove collapse");
  // Strip buttons pass the modifiers held at click time, so Ctrl reaches commands such as the
  // collapse command, which reads it.
  connect(strip_, &BButtonParade::command, this, [this](std::uint32_t id) { Command(id, QGuiApplication::keyboardModifiers()); });
  SetStrip(strip_);
  const Options defaults;
  // ApplyOptions runs before Build while body_ has no body zone, so it only fills style_ and the
  // fonts and stops before touching the lines; Build then builds every line from that style.
  ApplyOptions(defaults);
  body_.Build(style_);
  comment_.Build(style_);
  name_.Build(style_);
  online_.Build(style_);
  null_.Build(style_);
  SetFrozenZones(kFrozenZones);
  SetPager(&page_);
  // Rows fit the taller of the code and comment fonts plus two pixels, e.g. fonts 14 and 16 high
  // give rows 18 high.
  SetRowHeight(std::max(codeFont_.Height(), commentFont_.Height()) + 2);
}

FileDizaPane::~FileDizaPane() = default;

void FileDizaPane::ApplyOptions(const Options& options) {
  codeFont_.SetFont(FontOf(options.Fonts.CodeFont));
  // The dump zone draws with the same font as the code.
  dumpFont_.SetFont(codeFont_.Font());
  commentFont_.SetFont(FontOf(options.Fonts.CommentFont));
  const OptionsCodeColors& c = options.CodeColors;
  style_.code = &codeFont_;
  style_.dump = &dumpFont_;
  style_.comment = &commentFont_;
  style_.separator = ThemeColor(kSlotSeparator);
  style_.addressText = Option(c.AddressTxt);
  style_.markerColor = Option(c.MarkerMk);
  style_.foundColor = Option(c.FoundBk);
  style_.clickColor = Option(c.CodeClickAddress);
  style_.commentText = Option(c.CommentTxt);
  style_.nameText = Option(c.NameTxt);
  style_.background = Option(c.CodeBk);
  style_.palette = {Option(c.CodeTxt),     Option(c.AddressTxt),  Option(c.CommentTxt), Option(c.MnemonicTxt),
                    Option(c.RegisterTxt), Option(c.NumberTxt),   Option(c.MemoryTxt),  Option(c.NameTxt)};
  // Dump bytes per line are kept within 1..64: an option of 0 gives 1 and 100 gives 64.
  style_.dumpBytes = std::clamp<int>(options.File.DumpLineBytes.Value(), 1, 64);
  style_.showDump = options.File.FileShowDumpBytes.Value();
  codeBk_ = Option(c.CodeBk);
  codeInfocus_ = Option(c.CodeInfocus);
  codeOutfocus_ = Option(c.CodeOutfocus);
  selectBk_ = Option(c.SelectLinesBk);
  // Whether the page makes on-line comment rows follows the document's option.
  page_.SetOnlineLines(options.File.FileShowCommentOnline.Value());
  if (body_.Body() == nullptr) return;  // not built yet
  // Every line kind is restyled, whether or not rows of that kind are on screen, so the next
  // FillRow uses the new fonts and colours.
  for (DizaZoneline* line : std::initializer_list<DizaZoneline*>{&body_, &comment_, &name_, &online_, &null_}) line->Apply(style_);
  SetRowHeight(std::max(codeFont_.Height(), commentFont_.Height()) + 2);
}

void FileDizaPane::AttachDocument(FileDocument* document) {
  // Attaching the same document again does nothing, so the cursor and click address survive.
  if (document == Document()) return;
  // The old document's click address and states are dropped before the page switches, so nothing
  // of them reaches the new document.
  clickAddress_ = kNoAddress;
  states_.reset();
  page_.SetDocument(document);
  // On detach (null) the previous options stay in the style.
  if (document != nullptr) ApplyOptions(document->GetOptions());
  Relayout();
  // RefreshStates returns early without a document, so states_ stays empty after a detach.
  RefreshStates();
}

void FileDizaPane::OnMessage(const Message& message) {
  FileDocument* document = Document();
  switch (message.id) {
    case kMsgDocumentAttach:
      // wParam 1 attaches the document passed in lParam; any other value detaches.
      AttachDocument(message.wParam == 1 ? ParamPointer<FileDocument>(message.lParam) : nullptr);
      break;
    case kMsgSegments:
      // A parser may add thousands of segments: one walk per burst.
      if (document == nullptr) break;
      // The bits of a whole burst are ORed together, so a first-segment bit in any message of the
      // burst reaches SegmentsChanged.
      segmentsBits_ |= message.wParam;
      if (!segmentsQueued_) {
        segmentsQueued_ = true;
        // Only the first message of a burst queues the walk; the flag is cleared when the queued
        // call runs.
        QMetaObject::invokeMethod(this, [this] { SegmentsChanged(); }, Qt::QueuedConnection);
      }
      break;
    case kMsgCurrentLine:
      // Echoes of this pane's own TellSelection (lParam is its own pointer) are ignored, so its
      // selection is not cleared or restarted by them.
      if (message.lParam == PointerParam(this) || document == nullptr) break;
      // wParam 0 means another pane cleared its selection; otherwise a selection starts at this
      // pane's cursor line when there is a cursor row.
      if (message.wParam == 0) page_.Selection().Clear();
      else if (page_.Cursor() >= 0) page_.Selection().StartAt(page_.CursorPosition());
      QueueStates();
      update();
      break;
    case kMsgGoToAddress:
      // The 64-bit address arrives split, high half in wParam and low 32 bits in lParam: wParam
      // 0x1 with lParam 0x2000 gives 0x100002000.
      GoToAddress(static_cast<Address>((message.wParam << 32) | (static_cast<std::uint64_t>(message.lParam) & 0xFFFFFFFFu)));
      break;
    case kMsgShowAs:
      // A non-null position moves the page there; AfterMove runs either way.
      if (document != nullptr && message.lParam != 0) page_.ApplyShowAs(*ParamPointer<DIZA_POS>(message.lParam));
      AfterMove();
      break;
    case kMsgParseRun:
    case kMsgReferScan:
    case kMsgStringScan:
    case kMsgNamesAdded:
      // Parse runs, scans and new names change what the rows show, so the page is walked again.
      if (document != nullptr) Refill();
      break;
    case kMsgOptions:
      // Only wParam 1 with non-null options carries new options; anything else is ignored.
      if (message.wParam == 1 && message.lParam != 0) {
        ApplyOptions(*ParamPointer<Options>(message.lParam));
        Refill();
        // The strips' pushed buttons follow the options.
        QueueStates();
      }
      break;
    case kMsgFind:
      // An open Find dialog shows the slots' states.
      if (auto* dialog = findChild<FindDialog*>(QString(), Qt::FindDirectChildrenOnly)) dialog->OnFindMessage(message);
      break;
    default:
      break;
  }
}

void FileDizaPane::SegmentsChanged() {
  // The bits and flag are taken and cleared before the walk, so a message that arrives later
  // queues a fresh call with its own bits.
  const std::uint64_t bits = segmentsBits_;
  segmentsQueued_ = false;
  segmentsBits_ = 0;
  if (Document() == nullptr) return;
  // A burst carrying the first-segment bit puts the page at the top; otherwise the page is walked
  // again where it stands.
  if ((bits & kSegmentsFirst) != 0) page_.Top();
  else page_.Fill();
  Relayout();
}

bool FileDizaPane::GoToAddress(Address address) {
  // Fails without moving when there is no document or the page cannot reach the address.
  if (Document() == nullptr || !page_.GoToAddress(address)) return false;
  // A go-to clears the selection and tells the other panes so.
  TellSelection(0);
  AfterMove();
  // An address inside a line (a byte of a dump line) is where the commands
  // act, as if that byte had been clicked.
  const PageRow& row = page_.Row(page_.Cursor());
  // The address must lie strictly inside a body row: for a dump row at 0x1000 with 16 bytes,
  // 0x1001..0x100F become the click address but 0x1000, the row's own start, does not.
  const bool inside = row.IsBody() && address > row.position.address &&
                      address < row.position.address + static_cast<Address>(row.bytes.size());
  clickAddress_ = inside ? address : kNoAddress;
  update();
  return true;
}

std::intptr_t FileDizaPane::ShowPosition(const DIZA_POS& position) {
  page_.GoTo(position);
  AfterMove();
  // Returns the pane's pointer parameter, the same value TellSelection sends as lParam.
  return PointerParam(this);
}

void FileDizaPane::Refill() {
  page_.Fill();
  AfterMove();
}

void FileDizaPane::TellSelection(std::uint64_t code) {
  // Code 0 also clears the local selection before the other panes are told; code 1 only tells them
  // a selection exists.
  if (code == 0) page_.Selection().Clear();
  if (FileDocument* document = Document()) document->Notify(kMsgCurrentLine, code, PointerParam(this));
}

ListingCursor FileDizaPane::CursorState() const {
  FileDocument* document = Document();
  if (document == nullptr) return {};
  const std::int32_t row = page_.Cursor();
  const std::int64_t rowBytes =
      row >= 0 && row < page_.Rows() && page_.Row(row).IsBody() ? static_cast<std::int64_t>(page_.Row(row).bytes.size()) : -1;
  ListingCursor cursor = CursorOfPage(*document, page_.Page(), clickAddress_, &page_.Selection(), rowBytes);
  // The active find slot and the on-line pane state are not the page's, so they are added to the
  // cursor here.
  cursor.activeFindSlot = findSlot_;
  cursor.onlinePaneShown = onlinePaneShown_;
  return cursor;
}

void FileDizaPane::SetOnlinePaneShown(bool shown) {
  // An unchanged state queues no refresh.
  if (shown == onlinePaneShown_) return;
  onlinePaneShown_ = shown;
  QueueStates();
}

void FileDizaPane::RefreshStates() {
  // Clearing the flag first means a queued refresh that runs after this direct one finds it false
  // and does nothing.
  statesQueued_ = false;
  FileDocument* document = Document();
  if (document == nullptr) return;
  states_ = ListingCommandStates::Compute(*document, CursorState());
  // Only the pane's own strip is set here; other strips receive the states through statesChanged.
  for (std::uint32_t id : {kCmdShowDumpBytes, kCmdShowOnlineComments, kCmdCollapse}) {
    strip_->SetEnabled(id, states_->IsEnabled(id));
    strip_->SetPushed(id, states_->IsPushed(id));
  }
  emit statesChanged(*states_);
}

void FileDizaPane::QueueStates() {
  if (statesQueued_) return;
  statesQueued_ = true;
  // Many calls in one burst queue one refresh; the lambda checks the flag again because a direct
  // RefreshStates may already have run and cleared it.
  QMetaObject::invokeMethod(this, [this] { if (statesQueued_) RefreshStates(); }, Qt::QueuedConnection);
}

bool FileDizaPane::Command(std::uint32_t id, Qt::KeyboardModifiers keys) {
  FileDocument* document = Document();
  if (document == nullptr) return false;
  // States are recomputed before the check, so a key pressed right after a move is judged on the
  // current cursor rather than a state still waiting in the queue.
  RefreshStates();
  if (!states_->IsEnabled(id)) return false;
  // The cursor is captured once before the command runs, so dialogs and moves act on where the
  // command was given.
  const ListingCursor cursor = CursorState();
  const bool ctrl = (keys & Qt::ControlModifier) != 0;
  bool handled = true;
  switch (id) {
    case kCmdGoTo:
      RunGoToDialog(this, *document);
      break;
    case kCmdName:
      if (RunNameDialog(this, *document, cursor.address, cursor.line)) MarkupChanged();
      break;
    case kCmdCommentLine:
    case kCmdCommentOnline:
      if (RunCommentDialog(this, *document, id == kCmdCommentOnline, cursor.address)) MarkupChanged();
      break;
    case kCmdGoBack:
      if (page_.GoBack()) TellSelection(0);
      break;
    case kCmdBookmarkPrev: GoToBookmarkBefore(*document, cursor); break;
    case kCmdBookmarkNext: GoToBookmarkAfter(*document, cursor); break;
    case kCmdBookmarkToggle:
      if (cursor.address != kNoAddress) {
        LockGuard markup(document->MarkupLock());
        document->Bookmarks().ToggleBookmark(cursor.address);
      }
      break;
    case kCmdFindPrev: GoToResultBefore(*document, cursor); break;
    case kCmdFindNext: GoToResultAfter(*document, cursor); break;
    case kCmdFind: RunFindDialog(*this, *document, cursor); break;
    case kCmdReferences: ShowLineReferences(*document, cursor); break;
    case kCmdShowDumpBytes: ToggleOption(); break;
    case kCmdShowOnlineComments: emit onlinePaneWanted(!onlinePaneShown_); break;
    case kCmdCollapse: AddRemoveCollapse(*document, cursor, ctrl); break;
    default:
      // For any other id, a maker command's result is RunMakerCommand's; an id that is not a maker
      // command returns false with no refill.
      handled = IsMakerCommand(id) && RunMakerCommand(*document, *this, id);
      if (!IsMakerCommand(id)) return false;
      break;
  }
  // Every listing command that ran refills the page and refreshes the states, since the markup or
  // the cursor may have changed.
  Refill();
  RefreshStates();
  return handled;
}

void FileDizaPane::ToggleOption() {
  // Flips the document's own options object; Relayout then makes room for the dump zone or removes
  // it.
  Options& options = Document()->GetOptions();
  PBool& option = options.File.FileShowDumpBytes;
  option.Set(!option.Value());
  ApplyOptions(options);
  Relayout();
}

bool FileDizaPane::Selection(Address* start, std::int64_t* length) const {
  FileDocument* document = Document();
  // False without a document; otherwise whether the page's selection maps to a byte range.
  return document != nullptr && page_.Selection().ByteRange(*document, start, length);
}

bool FileDizaPane::SelectionFixed() const { return page_.Selection().State() == SelectionState::kFixed; }

Address FileDizaPane::CursorAddress() const { return CursorState().address; }

DIZA_POS FileDizaPane::CursorLine() const { return CursorState().line; }

void FileDizaPane::ClearSelection() { TellSelection(0); }

// The document's other panes repaint with the file window.
void FileDizaPane::MarkupChanged() {
  FileDocument* document = Document();
  if (document != nullptr && document->Window() != nullptr) document->Window()->Repaint();
}

bool FileDizaPane::ShowArrayDialog(ArrayDialogValues& values, ArrayDialogChecks& checks) {
  DMakerArray dialog(values, checks, this);
  return dialog.exec() == QDialog::Accepted;
}

void FileDizaPane::ZoneBodyClick(std::int32_t row, int column) {
  // Clicks on rows other than the cursor row do nothing here.
  if (row != page_.Cursor()) return;
  const PageRow& line = page_.Row(row);
  const Address address = line.ByteAtTextColumn(column);
  // A column over a byte of the row makes that byte the click address, and no word is followed.
  if (address != kNoAddress) {
    clickAddress_ = address;
    return;
  }
  FileDocument* document = Document();
  if (document == nullptr) return;
  Address target = kNoAddress;
  {
    LockGuard markup(document->MarkupLock());
    // The word lookup reads the markup, so it runs under the markup lock, which is released before
    // any go-to.
    target = FollowedWordAt(*document, line, column).target;
  }
  // After the press is done with the row it was made on.
  if (target != kNoAddress) {
    QMetaObject::invokeMethod(this, [this, target] { GoToAddress(target); }, Qt::QueuedConnection);
  }
}

void FileDizaPane::ZoneDumpClick(std::int32_t row, int byte) {
  const PageRow& line = page_.Row(row);
  if (row == page_.Cursor() && byte >= 0 && byte < static_cast<int>(line.bytes.size())) {
    // Only bytes inside the cursor row count: byte 3 of a row at 0x400 gives 0x403, while -1 or an
    // index past the row's size is ignored.
    clickAddress_ = line.position.address + byte;
  }
}

void FileDizaPane::ZoneToggleCollapse(std::int32_t row) {
  FileDocument* document = Document();
  // Empty rows have no position to collapse at.
  if (document == nullptr || page_.Row(row).IsEmpty()) return;
  {
    LockGuard markup(document->MarkupLock());
    // Nothing is refilled when the toggle failed and no collapse stands at the address; otherwise
    // the rows changed and the page is walked again.
    if (!document->Collapses().Toggle(page_.Row(row).position.address) &&
        !document->Collapses().HasCollapseAt(page_.Row(row).position.address)) {
      return;
    }
  }
  Refill();
}

void FileDizaPane::ZoneCollapseEdge(std::int32_t row, bool end) {
  FileDocument* document = Document();
  if (document == nullptr || page_.Row(row).IsEmpty()) return;
  Address target = kNoAddress;
  {
    LockGuard markup(document->MarkupLock());
    if (const _COLLAPSE* collapse = document->Collapses().Innermost(page_.Row(row).position.address)) {
      // Uses the innermost collapse around the row; its end is exclusive, so the end edge goes to
      // end - 1, e.g. a collapse [0x100, 0x180) gives 0x17F.
      target = end ? collapse->end - 1 : collapse->start;
    }
  }
  // The move goes through the document's GoTo after the lock is released.
  if (target != kNoAddress) document->GoToAddress(target);
}

BZoneLine* FileDizaPane::FillRow(int row) {
  // Without a document the page has its size but no rows.
  if (row < 0 || row >= page_.Rows() || Document() == nullptr) return nullptr;
  const PageRow& line = page_.Row(row);
  DizaRowView view;
  view.row = &line;
  view.fileBytes = page_.FileBytes(row);
  view.findSlot = findSlot_;
  // Hover columns are given only to the row the hovered word lies on.
  if (row == hover_.row) {
    view.hoverBegin = hover_.begin;
    view.hoverEnd = hover_.end;
  }
  // clickByte is the click address's offset in the cursor row: a click at 0x1005 in a row at
  // 0x1000 gives 5; every other row keeps -1.
  if (row == page_.Cursor() && clickAddress_ != kNoAddress && clickAddress_ >= line.position.address &&
      clickAddress_ < line.position.address + static_cast<Address>(line.bytes.size())) {
    view.clickByte = static_cast<int>(clickAddress_ - line.position.address);
  }
  // Body rows take the body line, group 1 rows the comment line, group 15 rows the on-line line,
  // other non-empty rows the name line, and empty rows the null line.
  DizaZoneline* zones = &null_;
  if (line.IsBody()) zones = &body_;
  else if (line.group == 1) zones = &comment_;
  else if (line.group == 15) zones = &online_;
  else if (!line.IsEmpty()) zones = &name_;
  zones->Fill(view);
  // The returned line is a member of the pane, filled again for each row, so its contents hold
  // only until the next FillRow.
  return zones;
}

int FileDizaPane::LayoutLines(int width) {
  int natural = 0;
  for (DizaZoneline* line : std::initializer_list<DizaZoneline*>{&body_, &comment_, &name_, &online_, &null_}) {
    // Each line kind lays out across the full width, and the widest natural width is kept.
    natural = std::max(natural, line->Layout(0, width - 1));
  }
  // The body wants room for an ordinary instruction and its operands.
  return natural + body_.Body()->WidthForChars(64);
}

QColor FileDizaPane::RowBackground(int row) const {
  // The cursor row wins, in the focused or unfocused colour; then marked rows take the selection
  // colour; every other row gets the plain code background.
  if (page_.IsCursorRow(row) && Document() != nullptr) return hasFocus() ? codeInfocus_ : codeOutfocus_;
  if (page_.RowMark(row) != 0) return selectBk_;
  return codeBk_;
}

void FileDizaPane::BeforeNavigation(bool shift) {
  if (Document() == nullptr) return;
  // Any keyboard move drops the click address; when the selection's BeforeMove reports it ended,
  // the other panes are told it was cleared.
  clickAddress_ = kNoAddress;
  if (page_.Selection().BeforeMove(shift, page_.CursorPosition())) TellSelection(0);
}

void FileDizaPane::AfterNavigation() {
  if (Document() == nullptr) return;
  // When the selection follows the new cursor line, the other panes learn a selection exists (code
  // 1).
  if (page_.Selection().AfterMove(page_.CursorPosition())) TellSelection(1);
}

void FileDizaPane::PressRow(int row, Qt::KeyboardModifiers keys) {
  const bool shift = (keys & Qt::ShiftModifier) != 0;
  BeforeNavigation(shift);
  page_.SetCursor(row);
  AfterNavigation();
  // The press position is the anchor a later drag starts its selection from.
  pressPosition_ = page_.CursorPosition();
}

// The auto-scroll drags to the same edge row while the page moves under it,
// so the cursor's line, not its row, says whether the drag went anywhere.
void FileDizaPane::DragRow(int row, int) {
  if (Document() == nullptr) return;
  page_.SetCursor(row);
  const DIZA_POS& at = page_.CursorPosition();
  if (page_.Selection().State() == SelectionState::kNone) {
    // No selection starts until the drag reaches a line other than the pressed one, so a click
    // that wobbles within one line selects nothing.
    if (at == pressPosition_) return;
    page_.Selection().StartAt(pressPosition_);
  }
  if (page_.Selection().AfterMove(at)) TellSelection(1);
}

void FileDizaPane::Moved() {
  QueueStates();
  // The rows changed under the mouse.
  probe_ = {};
  HoverRow(mouseRow_, mouseX_, mouseKeys_);
}

void FileDizaPane::HoverRow(int row, int x, Qt::KeyboardModifiers keys) {
  mouseRow_ = row;
  mouseX_ = x;
  mouseKeys_ = keys;
  FileDocument* document = Document();
  // With Ctrl a click takes the word as the highlight instead of following it.
  if (document == nullptr || row < 0 || row >= page_.Rows() || (keys & Qt::ControlModifier) != 0 ||
      body_.ZoneAt(x) != body_.Body()) {
    probe_ = {};
    SetHover({});
    return;
  }
  const PageRow& line = page_.Row(row);
  const int column = body_.Body()->ColumnAt(x);
  // The probe holds the word span and whether the column is over a byte; moves that keep it equal
  // skip the locked lookup.
  const auto [begin, end] = WordSpanAt(line.text, column);
  const Probe probe{row, begin, end, line.ByteAtTextColumn(column) != kNoAddress};
  if (probe != probe_) {
    probe_ = probe;
    HoverWord next;
    // An empty span leaves next empty, which clears the hover.
    if (begin < end) {
      LockGuard markup(document->MarkupLock());
      const FollowedWord word = FollowedWordAt(*document, line, column);
      if (word.Followed()) next = {row, word.begin, word.end, word.target};
    }
    SetHover(next);
  }
  // The pointing hand is set whenever a hovered word stands, even when the probe did not change.
  if (hover_.row >= 0) setCursor(Qt::PointingHandCursor);
}

void FileDizaPane::SetHover(const HoverWord& next) {
  // Only the rows the word leaves and enters are repainted; an unchanged word repaints nothing.
  const bool same = next.row == hover_.row && next.begin == hover_.begin && next.end == hover_.end;
  if (!same && hover_.row >= 0) update(RowRect(hover_.row));
  if (!same && next.row >= 0) update(RowRect(next.row));
  hover_ = next;
}

void FileDizaPane::ShiftReleased() {
  page_.Selection().ShiftReleased();
  QueueStates();
  update();
}

void FileDizaPane::mousePressEvent(QMouseEvent* event) {
  // No hover while the button is held; the next move looks again.
  mouseRow_ = -1;
  // The modifiers are held only while the base class handles the press, so a zone command run
  // inside it gets them through ZoneCommand.
  zoneKeys_ = event->modifiers();
  BMultiZone::mousePressEvent(event);
  zoneKeys_ = Qt::NoModifier;
}

std::string FileDizaPane::KeyText(int key, Qt::KeyboardModifiers modifiers) {
  std::string text;
  // Modifiers come in the fixed order Ctrl, Alt, Shift, Meta and then the key, e.g. Shift and Ctrl
  // with F give "Ctrl+Shift+F".
  if ((modifiers & Qt::ControlModifier) != 0) text += "Ctrl+";
  if ((modifiers & Qt::AltModifier) != 0) text += "Alt+";
  if ((modifiers & Qt::ShiftModifier) != 0) text += "Shift+";
  if ((modifiers & Qt::MetaModifier) != 0) text += "Meta+";
  return text + QKeySequence(key).toString(QKeySequence::PortableText).toStdString();
}

void FileDizaPane::keyPressEvent(QKeyEvent* event) {
  if (Document() != nullptr) {
    const KeyTable& keys = keys_ != nullptr ? *keys_ : ListingKeyTable();
    // The keypad modifier is dropped so keypad keys match the same table entries; an id of 0 means
    // no binding, and the key goes to the base class.
    const std::uint32_t id = keys.CommandFor(KeyText(event->key(), event->modifiers() & ~Qt::KeypadModifier));
    if (id != 0) {
      // A bound key is accepted even when its command turns out disabled.
      Command(id, event->modifiers());
      event->accept();
      return;
    }
  }
  BMultiZone::keyPressEvent(event);
}

}  // namespace kv::ui
