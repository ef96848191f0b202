// The checks of CheckStureText over the set and its report.
#include "sture_text_check.h"

#include <string>

#include "foundation/chunk.h"
#include "parsers/sture_definitions.h"

namespace kv {

namespace {

// Walks the report one "\r\n"-ended line at a time. An entry line may be followed by one caret
// line, and the "(aborted)" entry takes none.
std::string CheckReport(const StureDefinitions& set) {
  const std::u16string_view report = set.ErrorReport();
  if ((set.ErrorCount() == 0) != report.empty()) return "report and error count disagree";
  std::int32_t entries = 0;
  std::int32_t aborted = 0;
  // npos means no entry is waiting for its caret line.
  std::size_t previousWidth = std::u16string_view::npos;  // text width of the last entry line
  std::size_t pos = 0;
  while (pos < report.size()) {
    const std::size_t end = report.find(u"\r\n", pos);
    if (end == std::u16string_view::npos) return "report line without \\r\\n";
    const std::u16string_view line = report.substr(pos, end - pos);
    pos = end + 2;
    if (line.starts_with(u"Line ")) {
      // An "(aborted)" entry must be the report's last entry line.
      if (aborted > 0) return "an entry after the (aborted) entry";
      if (line.ends_with(u":(aborted)")) {
        ++aborted;
        previousWidth = std::u16string_view::npos;
      } else {
        ++entries;
        previousWidth = line.size();
      }
      continue;
    }
    // A caret line must be spaces, then a run of carets to its end, such as "   ^^".
    const std::size_t carets = line.find(u'^');
    if (previousWidth == std::u16string_view::npos || carets == std::u16string_view::npos) {
      return "a caret line without its entry";
    }
    if (line.find_first_not_of(u' ') != carets || line.find_first_not_of(u'^', carets) != std::u16string_view::npos) {
      return "a caret line that is not spaces and carets";
    }
    // A line end token stands one unit behind the line's text.
    if (line.size() > previousWidth + 1) return "carets beyond the line";
    // Clearing the width allows at most one caret line per entry.
    previousWidth = std::u16string_view::npos;
  }
  // Only entries without "(aborted)" count as errors.
  if (entries != set.ErrorCount()) return "entries and error count disagree";
  if (aborted > 1) return "more than one (aborted) entry";
  return {};
}

// Checks the stored structures in their stored order and returns the first broken rule.
std::string CheckStructures(const StureDefinitions& set) {
  for (std::int32_t s = 0; s < set.StructCount(); ++s) {
    const Struct& structure = set.StructAt(s);
    if (structure.name.empty()) return "a structure without a name";
    // A strictly rising name order also rules out a name stored twice.
    if (s > 0 && CompareUnits(set.StructAt(s - 1).name.c_str(), structure.name.c_str()) >= 0) {
      return "structures out of order or twice";
    }
    if (structure.inUse) return "a structure left in use";
    if (structure.fields.Count() == 0) return "a structure without fields";
    for (int i = 0; i < structure.fields.Count(); ++i) {
      const _SRecord& field = structure.fields.At(i);
      if (field.name == nullptr || field.typeName == nullptr || field.comment == nullptr) return "a null text";
      if (field.count > kStureCountLimit) return "a count above the limit";
      // A structure field's type name must be a stored structure or a forward-declared name.
      if (field.type == kStureKindStruct) {
        if (field.typeName[0] == 0) return "a structure field without its type name";
        if (set.FindStruct(field.typeName) == nullptr && !set.IsForwardName(field.typeName)) {
          return "a structure field of an unknown structure";
        }
      } else {
        // A word field needs one of the four sizes; besides the size, only the decimal, signed and
        // pointer bits may be set, and it has no type name.
        const std::uint32_t kind = field.type & kStureKindMask;
        const bool knownKind = kind == kStureKindByte || kind == kStureKindWord || kind == kStureKindDword ||
                               kind == kStureKindQword;
        if (!knownKind || (field.type & ~(kStureKindMask | kStureDecimal | kStureSigned | kSturePointer)) != 0) {
          return "an unknown type word";
        }
        if (field.typeName[0] != 0) return "a type name on a word field";
      }
      // Count 0 is either a count source over field 0 or a dimension [0].
      if (field.count < 0) {
        // A negative count is minus the index of its source field, which must come earlier. For
        // example, field 3 with count -1 reads field 1.
        if (-field.count >= i) return "a count source over a later field";
        if (!IsStureNumericKind(structure.fields.At(-field.count).type)) return "a count source over a non-number";
      }
    }
  }
  return {};
}

}  // namespace

// Decodes the bytes as a definitions file is decoded and parses them into a fresh set; the
// structures are checked only when the report passes.
std::string CheckStureText(std::string_view bytes) {
  StureDefinitions set;
  const std::u16string text = StureDefinitions::DecodeFileText(bytes);
  set.ParseText(text);
  std::string failure = CheckReport(set);
  if (failure.empty()) failure = CheckStructures(set);
  return failure;
}

}  // namespace kv
