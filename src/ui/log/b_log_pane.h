// BLogPane: a log shown as rows, over a BTextRoll of its own, and its row
// line LogLine.
//
// A row's key is its line's running number (the roll's dropped count plus
// its index), which the pager keeps the view on and the selection is held
// in, so dropping the oldest lines leaves both on the lines they were on.
// Adding a line keeps the last line in view when it was in view. A line
// whose first character is 1 to 6 is drawn in that style without the
// character; other lines in style 0. Lines of the error style (1) are marked
// in the scroll bar's track in that style's colour.
//
// Selection: a press picks a line (and the character under the mouse),
// dragging or a Shift press extends it. Lines from the anchor's to the other
// end's are selected; within one line the characters between the two ends
// are, when they differ. Copy (101) puts the selected text on the clipboard,
// lines joined with "\r\n"; Log clear (102) empties the pane, drops the
// selection and returns to the start. Interface thread.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "session/text_roll.h"
#include "ui/listing/b_button.h"
#include "ui/listing/b_multi_zone.h"
#include "ui/listing/b_scroll_pager_yline.h"
#include "ui/listing/glyph_cache.h"
#include "ui/listing/zone_text.h"

namespace kv::ui {

class BLogPane : public BMultiZone, private YlineRows {
  Q_OBJECT

 public:
  static constexpr std::uint32_t kTextZone = 101;
  static constexpr int kLineChars = 1024;
  static constexpr int kStyles = ZoneStringPreset::kPresets;
  // The style whose lines are marked in the track.
  static constexpr int kMarkedStyle = 1;

  // The row line: one text zone with seven (font, colour) styles. Nested
  // because the core's document log already names its line record LogLine.
  class LogLine final : public BZoneLine {
   public:
    explicit LogLine(GlyphCache* font);
    ZoneStringPreset& Text() const { return *text_; }
    // Shows a stored line: a leading 1 to 6 picks the style and is hidden.
    void Fill(std::u16string_view stored);
    // The style of a stored line.
    static int StyleOf(std::u16string_view stored);

   private:
    std::shared_ptr<ZoneStringPreset> text_;
  };

  explicit BLogPane(std::int64_t capacity, QWidget* parent = nullptr);

  // Appends a line (or, with continueLine, text to the last line).
  void AddLine(std::u16string_view text, bool continueLine = false);
  // The next new line gets style (1 to 6; 0 none).
  void SetNextLineStyle(int style) { pendingStyle_ = style; }
  void SetStyle(int style, const QFont& font, QColor color);
  void SetColors(QColor background, QColor selected);
  void SetCapacity(std::int64_t capacity);

  // 101 copy, 102 clear; false for other ids.
  bool Command(std::uint32_t id);
  void ClearLog();
  // The selected text as it goes to the clipboard (empty without one).
  QString SelectedText() const;
  // Selects from (line, column) to (line, column), running line numbers.
  void Select(std::int64_t anchorLine, int anchorColumn, std::int64_t otherLine, int otherColumn);
  bool IsSelected(std::int64_t line) const;

  const BTextRoll& Roll() const { return roll_; }
  // The running number of the first row shown.
  std::int64_t FirstShown() const;
  // The last line is on the page.
  bool ShowsLast() const { return pager_.ShowsEnd(); }
  const BScrollPagerYline& RowPager() const { return pager_; }
  BButtonParade* Strip() const { return strip_; }
  const LogLine& Line() const { return line_; }

 protected:
  BZoneLine* FillRow(int row) override;
  BZoneLine* FirstLine() override { return &line_; }
  int LayoutLines(int width) override;
  QColor RowBackground(int row) const override;
  void PressRow(int row, Qt::KeyboardModifiers keys) override;
  void DragRow(int row, int x) override;
  void mousePressEvent(QMouseEvent* event) override;
  // Appends to the roll without moving the view (a burst calls Appended once).
  bool Store(std::u16string_view text, bool continueLine);
  // After stores: the range follows the roll; the view stays on the last
  // line when wasAtEnd.
  void Appended(bool wasAtEnd);

 private:
  struct End {
    std::int64_t line = -1;
    int column = 0;
  };
  std::u16string_view StoredLine(std::int64_t running) const;
  // YlineRows: the roll's lines keyed by running number.
  std::int64_t YlineCount() const override { return roll_.LineCount(); }
  std::int64_t YlineKey(std::int64_t index) const override { return roll_.DroppedCount() + index; }
  std::int64_t YlineIndex(std::int64_t key) const override;
  int ColumnAt(int x) const;

  BTextRoll roll_;
  std::array<GlyphCache, kStyles> fonts_;
  LogLine line_;
  BScrollPagerYline pager_{*this};
  BButtonParade* strip_;
  QColor background_ = Qt::white;
  QColor selected_ = QColor(0xC0, 0xC0, 0xFF);
  int pendingStyle_ = 0;
  int pressX_ = 0;
  End anchor_;
  End other_;
};

}  // namespace kv::ui
