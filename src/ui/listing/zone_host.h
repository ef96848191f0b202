// ZoneHost: what a clicked zone may ask of the window that hosts its line.
//
// Zones know nothing of documents: a click becomes a command id, a target
// address or a highlight word, and the window decides what that means (the
// listing window routes commands through its enabled states). The defaults
// do nothing, for hosts without a listing. Interface thread.
#pragma once

#include <QString>
#include <Qt>
#include <cstdint>


namespace kv::ui {

class ZoneHost {
 public:
  virtual ~ZoneHost() = default;
  // A zone sends a command as a button would.
  virtual void ZoneCommand(std::uint32_t id) { (void)id; }
  // A plain click on character column of the body text of row, or on the
  // byte at index of its dump.
  virtual void ZoneBodyClick(std::int32_t row, int column) { (void)row, (void)column; }
  virtual void ZoneDumpClick(std::int32_t row, int byte) { (void)row, (void)byte; }
  // The word under a Ctrl+click becomes the highlight text.
  virtual void ZoneHighlight(const QString& word) { (void)word; }
  // The collapse gutter: toggle at the line, or go to the start (end with
  // Ctrl) of the collapse around it.
  virtual void ZoneToggleCollapse(std::int32_t row) { (void)row; }
  virtual void ZoneCollapseEdge(std::int32_t row, bool end) { (void)row; (void)end; }
  // Horizontal scroll offset of the scrolled columns, for text that starts
  // left of its zone.
  virtual int ZoneScrollOffset() const { return 0; }
};

}  // namespace kv::ui
