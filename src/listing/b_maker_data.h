// BMakerData and its four sizes: makes a range into data elements.
//
// The format word (also the document's run format for the plug-in makers,
// kRunFormat* in document/file_document.h): bits 0-7 elements per line,
// bit 28 big-endian, bit 29 an explicit format was chosen, bit 30 decimal,
// bit 31 signed. A new maker starts with one
// element per line and the byte order, decimal and signed choices of the
// document's options, with no explicit format.
//
// The range is cut down to whole elements (one element without a count). A
// line holds at most 255 bytes' worth of elements (255 bytes, 128 words, 64
// dwords, 32 qwords) and at least one; a region of exactly one element has
// one per line.
#pragma once

#include <cstdint>

#include "listing/b_maker.h"

namespace kv {

class BMakerData : public BMaker {
 public:
  // elementSize: 1, 2, 4 or 8.
  BMakerData(FileDocument& document, const char16_t* name, std::uint32_t elementSize);

  std::uint32_t ElementSize() const { return elementSize_; }
  std::uint32_t Format() const { return format_; }
  void SetFormat(std::uint32_t format) { format_ = format; }

  bool RunFromPane(MakerPane& pane) override;

  // The elements per line that a region of bytes bytes gets from format.
  static std::uint32_t PerLine(std::uint32_t format, std::uint32_t elementSize, std::int64_t bytes);
  // The data record of a region of bytes bytes in format.
  static std::uint32_t Record(std::uint32_t format, std::uint32_t elementSize, std::int64_t bytes);

 protected:
  void ComputeEnd() override;
  void WriteRecord() override;

 private:
  std::uint32_t elementSize_;
  std::uint32_t format_;
};

class MakerByte : public BMakerData {
 public:
  explicit MakerByte(FileDocument& document) : BMakerData(document, u"Byte", 1) {}
};

class MakerWord : public BMakerData {
 public:
  explicit MakerWord(FileDocument& document) : BMakerData(document, u"Word", 2) {}
};

class MakerDword : public BMakerData {
 public:
  explicit MakerDword(FileDocument& document) : BMakerData(document, u"Dword", 4) {}
};

class MakerQword : public BMakerData {
 public:
  explicit MakerQword(FileDocument& document) : BMakerData(document, u"Qword", 8) {}
};

}  // namespace kv
