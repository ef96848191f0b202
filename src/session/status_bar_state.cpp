/*
 * Gives the status bar its texts, sample widths, lamp hit-testing and lamp state, without drawing.
 * StatusFieldSamples feeds the width template in the header. The text helpers read the current
 * item of option lists. StatusFindSlot tells which find slot a find message is about, and
 * StatusLamps::OnMessage takes that slot to turn work messages into lamp flags.
 */
#include "session/status_bar_state.h"

#include "config/options.h"
#include "document/file_document.h"
#include "document/messages.h"
#include "scans/find_result.h"
#include "scans/find_state.h"
#include "session/tab_lamps.h"

namespace kv {

namespace {

int DecimalDigits(std::int64_t value) {
  int digits = 1;
  // A negative value counts as one digit; for example, 12345 gives 5.
  for (std::uint64_t rest = value < 0 ? 0 : static_cast<std::uint64_t>(value); rest >= 10; rest /= 10) ++digits;
  return digits;
}

void AppendNumber(std::u16string& text, std::int64_t value) {
  for (char c : std::to_string(value)) text.push_back(static_cast<char16_t>(c));
}

}  // namespace

std::array<std::u16string, kStatusFieldCount> StatusFieldSamples(int addressWidth, std::int64_t fileSize) {
  const std::size_t a = static_cast<std::size_t>(addressWidth > 0 ? addressWidth : 8);
  const std::size_t n = static_cast<std::size_t>(DecimalDigits(fileSize));
  std::array<std::u16string, kStatusFieldCount> samples;
  samples[kStatusDataOrderField] = u"DD";
  samples[kStatusCodepageField] = u"DDDD";
  // With an address width of 8 and a 1000000-byte file, this is eight D's, a slash and seven 8's.
  samples[kStatusSelectionField] = std::u16string(a, u'D') + u"/" + std::u16string(n, u'8');
  samples[kStatusAddressField] = std::u16string(a, u'D');
  return samples;
}

std::u16string StatusSelectionText(std::u16string_view lowAddress, std::int64_t length) {
  std::u16string text(lowAddress);
  text.push_back(u'/');
  // Lengths of nine or more digits are shown in whole millions: 123456789 becomes 123M.
  if (length > 99999999) {
    AppendNumber(text, length / 1000000);
    text.push_back(u'M');
  } else {
    AppendNumber(text, length);
  }
  return text;
}

int StatusHighlightSeconds(std::u16string_view itemText) {
  int seconds = 0;
  for (char16_t c : itemText) {
    // Stops at the first non-digit, so "30 sec" gives 30; the cap stops the number from growing
    // without bound.
    if (c < u'0' || c > u'9' || seconds > 100000) break;
    seconds = seconds * 10 + (c - u'0');
  }
  return seconds;
}

int StatusHighlightSeconds(const Options& options) {
  const PList& timer = options.UI.StatusbarHighlightTimer;
  return StatusHighlightSeconds(timer.Item(timer.Index()));
}

std::u16string StatusDataOrderText(const Options& options) {
  const PList& order = options.File.DataOrder;
  return std::u16string(order.Item(order.Index()));
}

std::u16string StatusCodepageText(const Options& options) {
  const PList& codepage = options.File.StringCodepage;
  return std::u16string(codepage.Item(codepage.Index()));
}

std::optional<int> StatusLampAt(int x, int lampSize) {
  if (x < 3) return std::nullopt;
  // Each lamp is lampSize pixels plus a one-pixel gap, after a 3-pixel inset: with size 10, x from
  // 3 to 13 is lamp 0 and x 14 is lamp 1.
  const int lamp = (x - 3) / (lampSize + 1);
  if (lamp >= kStatusLampCount) return std::nullopt;
  return lamp;
}

std::u16string_view StatusLampTip(int lamp) {
  static constexpr std::u16string_view kTips[kStatusLampCount] = {u"Refers scan", u"Stringz scan", u"Find1",
                                                                   u"Find2"};
  if (lamp < 0 || lamp >= kStatusLampCount) return {};
  return kTips[lamp];
}

bool StatusLamps::OnMessage(const Message& message, int findSlot) {
  bool* flag;
  switch (message.id) {
    case kMsgParseRun:
      flag = &parse;
      break;
    case kMsgReferScan:
      flag = &refer;
      break;
    case kMsgStringScan:
      flag = &stringz;
      break;
    case kMsgFind:
      // Any slot other than 2 counts as slot 1.
      flag = findSlot == 2 ? &find2 : &find1;
      break;
    default:
      return false;
  }
  // A wParam of 1 turns the lamp on; any other value turns it off.
  const bool on = message.wParam == 1;
  const bool changed = *flag != on;
  *flag = on;
  return changed;
}

std::array<std::optional<int>, kStatusLampCount> StatusLamps::LampSlots() const {
  if (parse) return {kLampParseSlot, kLampParseSlot, kLampParseSlot, kLampParseSlot};
  std::array<std::optional<int>, kStatusLampCount> slots;
  // The reference and string scans share one colour slot, and the two finds share another.
  if (refer) slots[0] = kLampReferSlot;
  if (stringz) slots[1] = kLampReferSlot;
  if (find1) slots[2] = kLampFindSlot;
  if (find2) slots[3] = kLampFindSlot;
  return slots;
}

void StatusLamps::Clear() {
  parse = false;
  refer = false;
  find1 = false;
  find2 = false;
}

int StatusFindSlot(FileDocument& document, const Message& message) {
  FindState* finds = FindState::Of(document);
  if (finds == nullptr) return 1;
  for (int index = 0; index < 2; ++index) {
    // The message's lParam is matched by address against the document's two find results.
    if (ParamPointer<FindResult>(message.lParam) == &finds->Result(index)) return index + 1;
  }
  return 1;
}

}  // namespace kv
