// The panes behind the tabs of a file window, made in one place: one
// function per tab strip. Every pane is a DocumentView: it is attached to the
// window's document and gets the window's messages, so the window never
// knows the panes' classes. Panes that follow the listing (the dump, the
// ShowAs pane, the on-line comments) are given it here, and a list pane's
// double-click focuses it. Interface thread.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class QWidget;

namespace kv::ui {

class ActiveFindPanes;
class DocumentView;
class FileDizaPane;

struct FilePaneTab {
  std::uint32_t id;
  QString caption;
  QWidget* widget;
  DocumentView* view;  // null for a pane without a document
};

// The low pane's long strip: "Dump".
std::vector<FilePaneTab> MakeDumpTabs(FileDizaPane* listing);
// The low pane's short strip: "Log", "Details", "ShowAs".
std::vector<FilePaneTab> MakeLowTabs(FileDizaPane* listing);
// The side strip: "Segments" … "Find2"; the find panes share findPanes.
std::vector<FilePaneTab> MakeSideTabs(FileDizaPane* listing, ActiveFindPanes& findPanes);
// The on-line comment pane beside the listing.
FilePaneTab MakeOncommentPane(FileDizaPane* listing);

// What the window reads from its tabs' panes for its callers.
QStringList SegmentRowsOf(const std::vector<FilePaneTab>& sideTabs);
QString LogTextOf(const std::vector<FilePaneTab>& lowTabs);
// The document's log has new lines (the log tab reads them).
void LogChanged(const std::vector<FilePaneTab>& lowTabs);

}  // namespace kv::ui
