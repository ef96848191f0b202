// FileDizaPane: the listing window of a file window. It paints the page's
// rows with the five zone lines, keeps the cursor, the click address and the
// Shift selection, goes to addresses (recording the position history) and
// runs the listing's commands through the core.
//
// Every command first asks the command states (ListingCommandStates, the
// same rules that enable the buttons): a disabled command does nothing,
// whether it came from a button, a key of the key table or a zone. A word
// under the mouse that a click would follow (the core's FollowedWordAt, the
// rule the click uses) is drawn in the click colour; only the rows it
// enters and leaves are repainted, and after a move of the page the word
// under the resting mouse is looked up again. The
// states are recomputed once per burst of input and messages and handed to
// the strips through statesChanged. Messages for the listing reach it from
// the file window (OnMessage): attach and detach, address-space changes,
// selection from other panes, go to, region changes and options. Interface
// thread; the page's walks take the document's locks.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "config/key_table.h"
#include "document/message_sink.h"
#include "listing/run_from_pane.h"
#include "session/command_states.h"
#include "ui/listing/b_button.h"
#include "ui/listing/b_multi_zone.h"
#include "ui/listing/diza_page.h"
#include "ui/listing/diza_zone_lines.h"
#include "ui/listing/glyph_cache.h"


namespace kv {
class FileDocument;
class Options;
}

namespace kv::ui {

class FileDizaPane final : public BMultiZone, public MakerPane {
  Q_OBJECT

 public:
  // Columns that stay when the rest scrolls sideways: the bookmark,
  // reference and collapse columns.
  static constexpr int kFrozenZones = 3;

  explicit FileDizaPane(QWidget* parent = nullptr);
  ~FileDizaPane() override;

  void AttachDocument(FileDocument* document);
  FileDocument* Document() const { return page_.Document(); }
  // A message for the listing (from the file window).
  void OnMessage(const Message& message);
  // The document's GoTo: the page stands on position.
  std::intptr_t ShowPosition(const DIZA_POS& position);
  // Walks the page again and repaints (the markup changed).
  void Refill();

  // Runs command id; false when it is disabled or not the listing's.
  bool Command(std::uint32_t id, Qt::KeyboardModifiers keys = Qt::NoModifier);
  // Goes to address as the go-to message does.
  bool GoToAddress(Address address);
  // The states of the last refresh (none before a document is attached).
  const std::optional<ListingCommandStates>& States() const { return states_; }
  void RefreshStates();
  ListingCursor CursorState() const;

  DizaPage& Page() { return page_; }
  BButtonParade* Strip() const { return strip_; }
  DizaBodyZoneline& BodyLine() { return body_; }
  Address ClickAddress() const { return clickAddress_; }
  // The word under the mouse that a click would follow: its row (-1 none),
  // its columns [begin, end) of the row's text and its target.
  struct HoverWord {
    int row = -1;
    int begin = 0;
    int end = 0;
    Address target = kNoAddress;
  };
  const HoverWord& Hovered() const { return hover_; }
  // The table keys are looked up in (null: the program's).
  void SetKeyTable(const KeyTable* table) { keys_ = table; }
  // The slot (0, 1) of the active find pane, -1 none.
  void SetFindSlot(int slot) { findSlot_ = slot; }
  // Whether the file window shows the on-line comment pane beside the
  // listing (the pushed state of its button).
  void SetOnlinePaneShown(bool shown);
  // The canonical key text of a key press ("Ctrl+F").
  static std::string KeyText(int key, Qt::KeyboardModifiers modifiers);

  // MakerPane.
  bool Selection(Address* start, std::int64_t* length) const override;
  bool SelectionFixed() const override;
  Address CursorAddress() const override;
  DIZA_POS CursorLine() const override;
  void ClearSelection() override;
  void MarkupChanged() override;
  void Repaint() override { Refill(); }
  bool ShowArrayDialog(ArrayDialogValues& values, ArrayDialogChecks& checks) override;

  // ZoneHost.
  void ZoneCommand(std::uint32_t id) override { Command(id, zoneKeys_); }
  void ZoneBodyClick(std::int32_t row, int column) override;
  void ZoneDumpClick(std::int32_t row, int byte) override;
  void ZoneToggleCollapse(std::int32_t row) override;
  void ZoneCollapseEdge(std::int32_t row, bool end) override;

 signals:
  void statesChanged(const kv::ListingCommandStates& states);
  // The on-line comments command: the file window owns the pane beside the
  // listing and shows or hides it.
  void onlinePaneWanted(bool shown);

 protected:
  BZoneLine* FillRow(int row) override;
  BZoneLine* FirstLine() override { return &body_; }
  int LayoutLines(int width) override;
  QColor RowBackground(int row) const override;
  void BeforeNavigation(bool shift) override;
  void AfterNavigation() override;
  void PressRow(int row, Qt::KeyboardModifiers keys) override;
  void DragRow(int row, int x) override;
  void ShiftReleased() override;
  void HoverRow(int row, int x, Qt::KeyboardModifiers keys) override;
  void Moved() override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void ApplyOptions(const Options& options);
  void TellSelection(std::uint64_t code);
  void QueueStates();
  // Shows or hides the dump zone (the document's option).
  void ToggleOption();
  void SegmentsChanged();
  void SetHover(const HoverWord& hover);

  DizaPage page_;
  GlyphCache codeFont_;
  GlyphCache dumpFont_;
  GlyphCache commentFont_;
  DizaLineStyle style_;
  DizaBodyZoneline body_;
  DizaTextZoneline comment_{DizaTextZoneline::kCommentLine, body_};
  DizaTextZoneline name_{DizaTextZoneline::kNameLine, body_};
  DizaTextZoneline online_{DizaTextZoneline::kOnlineLine, body_};
  DizaNullZoneline null_;
  QColor codeBk_, codeInfocus_, codeOutfocus_, selectBk_;
  BButtonParade* strip_;
  std::optional<ListingCommandStates> states_;
  const KeyTable* keys_ = nullptr;  // null: the program's table
  Address clickAddress_ = kNoAddress;
  DIZA_POS pressPosition_;
  int findSlot_ = -1;
  bool onlinePaneShown_ = false;
  Qt::KeyboardModifiers zoneKeys_ = Qt::NoModifier;
  bool statesQueued_ = false;
  bool segmentsQueued_ = false;
  std::uint64_t segmentsBits_ = 0;
  HoverWord hover_;
  // What the last hover look-up was made for, so that moves within one word
  // look nothing up again.
  struct Probe {
    int row = -1;
    int begin = 0;
    int end = 0;
    bool cell = false;
    friend bool operator==(const Probe&, const Probe&) = default;
  } probe_;
  // Where the mouse rests without a button (row -1: not over the rows).
  int mouseRow_ = -1;
  int mouseX_ = 0;
  Qt::KeyboardModifiers mouseKeys_ = Qt::NoModifier;
};

}  // namespace kv::ui
