// DizaTable: line starts and lengths, every line cut at the next record.
#include <algorithm>
#include <limits>

#include "document/file_document.h"
#include "listing/diza.h"

namespace kv {

namespace {

// The line length of a record's kind at lineStart before the cut (at least 1).
std::int64_t KindLength(FileDocument& document, const Diza& region, Address lineStart) {
  const std::uint32_t a = region.attributes;
  switch (DizaKind(a)) {
    case kDizaCode: {
      const BDecodeEngine* prototype = document.Decoder();
      if (prototype == nullptr) return 1;
      auto engine = prototype->Clone();
      return std::max<std::int32_t>(engine->DecodeAt(lineStart), 1);
    }
    case kDizaData: {
      const std::int64_t perLine = std::max<std::uint32_t>(a & kDizaPerLine, 1);
      return perLine << ((a & kDizaElementMask) >> kDizaElementShift);
    }
    case kDizaDump:
      if ((a & kDizaBytesPerLine) != 0) return a & kDizaBytesPerLine;
      return std::max<std::int32_t>(document.GetOptions().File.DumpLineBytes.Value(), 1);
    case kDizaString: {
      const std::int64_t unit = (a & kDizaStringTypeMask) == kDizaUnicode ? 2 : 1;
      return std::max<std::int64_t>(a & kDizaStringLength, 1) * unit;
    }
    default:
      return 1;
  }
}

}  // namespace

Address DizaTable::LineStart(Address address) {
  const std::int32_t i = IndexOfRegion(address);
  if (i < 0) return kNoAddress;
  const Diza region = table_.At(i);
  if (IsDizaEnd(region.attributes)) return kNoAddress;
  const std::uint32_t kind = DizaKind(region.attributes);
  if (kind == kDizaCode) {
    const BDecodeEngine* prototype = document_.Decoder();
    if (prototype == nullptr) return address;
    auto engine = prototype->Clone();
    return engine->SyncToInstruction(region.address, address);
  }
  const std::int64_t length = KindLength(document_, region, region.address);
  if (kind == kDizaString) {
    // One line per string; addresses past the string's length (left by an
    // outside change of the record) form lines of their own.
    return address - region.address < length ? region.address : address;
  }
  return address - (address - region.address) % length;
}

std::int64_t DizaTable::LineLength(Address lineStart) {
  const std::int32_t i = IndexOfRegion(lineStart);
  if (i < 0) return 0;
  const Diza region = table_.At(i);
  if (IsDizaEnd(region.attributes)) return 0;
  const std::int64_t length = KindLength(document_, region, lineStart);
  const Address next = i + 1 < table_.Count() ? table_.At(i + 1).address : std::numeric_limits<Address>::max();
  return std::min(length, next - lineStart);
}

bool DizaTable::IsLineStart(Address address) {
  if (table_.Find(address) >= 0) return true;
  return LineStart(address) == address;
}

}  // namespace kv
