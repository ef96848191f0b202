// BMakerData: whole elements, the elements per line and the data record.
#include "listing/b_maker_data.h"

#include <algorithm>
#include <bit>

#include "document/file_document.h"
#include "listing/diza.h"

namespace kv {

namespace {

// Builds the data format from the file options; a DataOrder index of 1 selects big-endian, and the
// decimal and signed options add their bits.
std::uint32_t OptionFormat(const FileDocument& document) {
  const OptionsFile& file = document.GetOptions().File;
  std::uint32_t format = 1;
  if (file.DataOrder.Index() == 1) format |= kRunFormatBigEndian;
  if (file.DataDecimal.Value()) format |= kRunFormatDecimal;
  if (file.DataSigned.Value()) format |= kRunFormatSigned;
  return format;
}

}  // namespace

BMakerData::BMakerData(FileDocument& document, const char16_t* name, std::uint32_t elementSize)
    : BMaker(document, name), elementSize_(elementSize), format_(OptionFormat(document)) {}

// A range of exactly one element is always one per line. Otherwise the requested count is clamped
// to at least 1 and at most (elementSize + 254) / elementSize: 255 for bytes, 64 for 4-byte
// elements.
std::uint32_t BMakerData::PerLine(std::uint32_t format, std::uint32_t elementSize, std::int64_t bytes) {
  if (bytes == static_cast<std::int64_t>(elementSize)) return 1;
  const std::uint32_t widest = (elementSize + 254) / elementSize;
  return std::clamp<std::uint32_t>(format & kRunFormatPerLine, 1, widest);
}

std::uint32_t BMakerData::Record(std::uint32_t format, std::uint32_t elementSize, std::int64_t bytes) {
  // The record stores the size as a shift; countr_zero of 4 is 2.
  const auto shift = static_cast<std::uint32_t>(std::countr_zero(elementSize));
  std::uint32_t record =
      DizaDataRecord(shift, PerLine(format, elementSize, bytes), (format & kRunFormatBigEndian) != 0);
  // Decimal and signed bits reach the record only for an explicit format, marked by
  // kDizaOwnFormat.
  if ((format & kRunFormatExplicit) != 0) {
    record |= kDizaOwnFormat;
    if ((format & kRunFormatDecimal) != 0) record |= kDizaDecimal;
    if ((format & kRunFormatSigned) != 0) record |= kDizaSigned;
  }
  return record;
}

void BMakerData::ComputeEnd() {
  const auto size = static_cast<std::int64_t>(elementSize_);
  // count is cut down to whole elements: count 10 with size 4 ends at start + 8; count 3 gives end
  // == start, which MakeSteps refuses as no space; count -1 takes one element.
  end_ = count_ == -1 ? start_ + size : start_ + count_ / size * size;
}

// end_ - start_ lets PerLine see a one-element range.
void BMakerData::WriteRecord() { table_->Put(start_, Record(format_, elementSize_, end_ - start_)); }

}  // namespace kv
