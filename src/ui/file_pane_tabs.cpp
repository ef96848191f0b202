/*
 * Makes the panes behind the file window's tabs, each returned as a FilePaneTab of id, caption,
 * widget and view, and ties those that follow the listing to it. The list panes hand the focus to
 * the listing after a double-click, and the find panes' active slot becomes the listing's find
 * slot. The remaining functions find a tab by id and type to read the segments or the log as text,
 * or to tell the log to refresh.
 */
#include "ui/file_pane_tabs.h"

#include <QDialog>

#include "document/file_document.h"
#include "document/segment_list.h"
#include "platform/lock.h"
#include "ui/dialogs/bookmark_dialog.h"
#include "ui/document_view.h"
#include "ui/dump/file_dump_pane.h"
#include "ui/listing/file_diza_pane.h"
#include "ui/lists/bookmark_pane.h"
#include "ui/lists/details_pane.h"
#include "ui/lists/global_name_pane.h"
#include "ui/lists/result_pane.h"
#include "ui/lists/segment_list_pane.h"
#include "ui/lists/stringz_pane.h"
#include "ui/log/file_log_pane.h"
#include "ui/log/file_oncomment_pane.h"
#include "ui/log/showas_pane.h"
#include "ui/qt_text.h"

namespace kv::ui {

namespace {

constexpr std::uint32_t kDumpTab = 242;
constexpr std::uint32_t kLogTab = 232;
constexpr std::uint32_t kDetailsTab = 233;
constexpr std::uint32_t kShowAsTab = 234;
constexpr std::uint32_t kSegmentsTab = 221;
constexpr std::uint32_t kNamesTab = 222;
constexpr std::uint32_t kBookmarksTab = 223;
constexpr std::uint32_t kRefersTab = 224;
constexpr std::uint32_t kStringsTab = 225;
constexpr std::uint32_t kFind1Tab = 226;
constexpr std::uint32_t kFind2Tab = 227;
constexpr std::uint32_t kOncommentPane = 212;

template <typename Pane>
FilePaneTab Tab(std::uint32_t id, const QString& caption, Pane* pane) {
  // The caption doubles as the object name, so the pane can be looked up by it; the pane serves as
  // both the tab's widget and its view.
  pane->setObjectName(caption);
  return {id, caption, pane, pane};
}

// A list pane's double-click went to an address: the listing takes the keys.
template <typename Pane>
FilePaneTab ListTab(std::uint32_t id, const QString& caption, Pane* pane, FileDizaPane* listing) {
  QObject::connect(pane, &BMultiList::listingFocusWanted, listing, [listing] { listing->setFocus(); });
  return Tab(id, caption, pane);
}

template <typename View>
View* Find(const std::vector<FilePaneTab>& tabs, std::uint32_t id) {
  for (const FilePaneTab& tab : tabs) {
    if (tab.id == id) return dynamic_cast<View*>(tab.widget);
  }
  return nullptr;
}

}  // namespace

std::vector<FilePaneTab> MakeDumpTabs(FileDizaPane* listing) {
  auto* dump = new FileDumpPane;
  // The dump follows this listing's cursor and selection.
  dump->SetListing(listing);
  return {Tab(kDumpTab, "Dump", dump)};
}

std::vector<FilePaneTab> MakeLowTabs(FileDizaPane* listing) {
  auto* showAs = new ShowasPane;
  showAs->SetListing(listing);
  return {Tab(kLogTab, "Log", new FileLogPane), Tab(kDetailsTab, "Details", new DetailsPane),
          Tab(kShowAsTab, "ShowAs", showAs)};
}

std::vector<FilePaneTab> MakeSideTabs(FileDizaPane* listing, ActiveFindPanes& findPanes) {
  auto* bookmarks = new BookmarkPane;
  // Opens the bookmark dialog over the pane; a cancelled dialog returns false and leaves the note
  // and kind untouched.
  bookmarks->SetEditBookmark([bookmarks](Address, std::u16string* note, std::int32_t* kind) {
    DBookmark dialog(QString::fromStdU16String(*note), *kind, bookmarks);
    if (dialog.exec() != QDialog::Accepted) return false;
    *note = dialog.Note().toStdU16String();
    *kind = dialog.Kind();
    return true;
  });
  // A new active find slot refills the listing so it shows that find's results.
  QObject::connect(&findPanes, &ActiveFindPanes::activeSlotChanged, listing, [listing](int slot) {
    listing->SetFindSlot(slot);
    listing->Refill();
  });
  return {ListTab(kSegmentsTab, "Segments", new SegmentListPane, listing),
          ListTab(kNamesTab, "Names", new GlobalNamePane, listing),
          ListTab(kBookmarksTab, "Bookmarks", bookmarks, listing),
          ListTab(kRefersTab, "Refers", new RefersPane, listing),
          ListTab(kStringsTab, "Strings", new StringzPane, listing),
          ListTab(kFind1Tab, "Find1", new FindPane(0, findPanes), listing),
          ListTab(kFind2Tab, "Find2", new FindPane(1, findPanes), listing)};
}

FilePaneTab MakeOncommentPane(FileDizaPane* listing) {
  auto* pane = new FileOncommentPane;
  pane->SetListing(listing);
  return Tab(kOncommentPane, "oncomment", pane);
}

QStringList SegmentRowsOf(const std::vector<FilePaneTab>& sideTabs) {
  QStringList rows;
  const SegmentListPane* segments = Find<SegmentListPane>(sideTabs, kSegmentsTab);
  if (segments == nullptr || segments->Document() == nullptr) return rows;
  FileDocument& document = *segments->Document();
  // The segments are read under the document's markup lock, held for the whole walk.
  LockGuard guard(document.MarkupLock());
  for (std::int32_t i = 0; i < segments->RowCount(); ++i) {
    const KSegment* segment = segments->RowAt(i);
    // Rows with no segment are skipped.
    if (segment == nullptr) continue;
    // A field width of -6 pads the kind on the right, so "data" lines up with "code32".
    const QString kind = segment->IsCode() ? QString("code%1").arg(segment->CodeSize()) : QString("data");
    rows << QString("%1  %2  %3  %4")
                .arg(ToQString(document.TextOf(segment->Start()).View()))
                .arg(ToQString(document.TextOf(segment->End()).View()))
                .arg(kind, -6)
                .arg(ToQString(segment->Name()));
  }
  return rows;
}

QString LogTextOf(const std::vector<FilePaneTab>& lowTabs) {
  const FileLogPane* log = Find<FileLogPane>(lowTabs, kLogTab);
  if (log == nullptr) return {};
  QStringList lines;
  const BTextRoll& roll = log->Roll();
  for (std::int32_t i = 0; i < roll.LineCount(); ++i) {
    std::u16string_view line = roll.Line(i);
    // A leading style character (1 to 6) is not part of the text.
    if (!line.empty() && line.front() >= 1 && line.front() <= 6) line.remove_prefix(1);
    lines << QString::fromStdU16String(std::u16string(line));
  }
  return lines.join(u'\n');
}

void LogChanged(const std::vector<FilePaneTab>& lowTabs) {
  // Without a log tab nothing is refreshed.
  if (FileLogPane* log = Find<FileLogPane>(lowTabs, kLogTab)) log->LogChanged();
}

}  // namespace kv::ui
