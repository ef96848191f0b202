// StatusBarState: what a file window's status bar shows, apart from drawing.
//
// Six fields: 0 the messages (takes the width the others leave), 1 four
// lamps, 2 the data order, 3 the string code page, 4 the selection, 5 the
// cursor address. Fields 2 to 5 are as wide as a sample text in the bar's
// font (plus a margin); the samples depend on the document's address width
// and file size, so the bar measures them again when either changes.
//
// Five lamp flags follow the document's work messages: the parse run, the
// reference scan, the string scan and the two find slots. While the parse
// runs every lamp shows the parse colour, because nothing else can be trusted
// to run meanwhile; otherwise each lamp shows its own work. Interface thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/message_sink.h"

namespace kv {

class FileDocument;
class Options;

inline constexpr int kStatusFieldCount = 6;
inline constexpr int kStatusMessageField = 0;
inline constexpr int kStatusLampField = 1;
inline constexpr int kStatusDataOrderField = 2;
inline constexpr int kStatusCodepageField = 3;
inline constexpr int kStatusSelectionField = 4;
inline constexpr int kStatusAddressField = 5;
inline constexpr int kStatusLampCount = 4;
// Added to a measured text's width; the field's text is inset by 3 on each side.
inline constexpr int kStatusTextMargin = 6;

// Width of the lamp field for lamps of size pixels: 3 before, one between.
constexpr int StatusLampFieldWidth(int lampSize) { return kStatusLampCount * lampSize + 9; }

// The sample texts whose widths fields 2 to 5 take (index 0 and 1 empty).
// An address width of 0 counts as 8.
std::array<std::u16string, kStatusFieldCount> StatusFieldSamples(int addressWidth, std::int64_t fileSize);

// Widths of all six fields for a bar of width pixels; measure gives a text's
// width in the bar's font. Field 0 gets what is left, never below 0.
template <typename Measure>
std::array<int, kStatusFieldCount> StatusFieldWidths(int width, int lampSize, int addressWidth,
                                                     std::int64_t fileSize, Measure&& measure) {
  std::array<int, kStatusFieldCount> widths{};
  const auto samples = StatusFieldSamples(addressWidth, fileSize);
  widths[kStatusLampField] = StatusLampFieldWidth(lampSize);
  int used = widths[kStatusLampField];
  for (int i = kStatusDataOrderField; i < kStatusFieldCount; ++i) {
    widths[i] = measure(std::u16string_view(samples[i])) + kStatusTextMargin;
    used += widths[i];
  }
  widths[kStatusMessageField] = width > used ? width - used : 0;
  return widths;
}

// The selection field's text: the lower end's address text, "/", the length;
// a length above 99999999 in millions with the suffix "M".
std::u16string StatusSelectionText(std::u16string_view lowAddress, std::int64_t length);

// Seconds a status message stays highlighted: the number at the start of
// the item text ("None" and any text not starting with a digit: 0).
int StatusHighlightSeconds(std::u16string_view itemText);
int StatusHighlightSeconds(const Options& options);

// The texts of fields 2 and 3 from the options.
std::u16string StatusDataOrderText(const Options& options);
std::u16string StatusCodepageText(const Options& options);

// The lamp under x (the offset inside the lamp field), or none left of the
// first lamp and right of the last; its tip text and tip identifier.
std::optional<int> StatusLampAt(int x, int lampSize);
std::u16string_view StatusLampTip(int lamp);
constexpr int StatusLampTipId(int lamp) { return lamp * 100 + 1; }

class StatusLamps {
 public:
  // Follows a work message; findSlot (1 or 2) says which find a find message
  // is about. True when a lamp changed.
  bool OnMessage(const Message& message, int findSlot);
  // The theme slot each of the four lamps is drawn in; none when dark.
  std::array<std::optional<int>, kStatusLampCount> LampSlots() const;
  // The bar is emptied: every lamp but the string scan's goes out (that
  // scan reports its own end).
  void Clear();

  bool parse = false;
  bool refer = false;
  bool stringz = false;
  bool find1 = false;
  bool find2 = false;
};

// Which find slot (1 or 2) a find message of the document is about; 1 when
// the find is not one of the document's.
int StatusFindSlot(FileDocument& document, const Message& message);

}  // namespace kv
