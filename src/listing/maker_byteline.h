// MakerByteline: makes a range into lines of a fixed number of bytes.
//
// The range is cut down to whole lines. The record keeps the bytes per line
// in 16 bits, so a line of 0 or more than 65535 bytes cannot be made: such a
// make refuses with "no space" before any change. A range longer than one
// line gets a collapse of its own.
#pragma once

#include <cstdint>

#include "listing/b_maker.h"

namespace kv {

class MakerByteline : public BMaker {
 public:
  static constexpr std::uint32_t kMaxBytesPerLine = 0xFFFF;

  explicit MakerByteline(FileDocument& document, std::uint32_t bytesPerLine = 16)
      : BMaker(document, u"Byteline"), bytesPerLine_(bytesPerLine) {}

  std::uint32_t BytesPerLine() const { return bytesPerLine_; }
  void SetBytesPerLine(std::uint32_t bytesPerLine) { bytesPerLine_ = bytesPerLine; }

  bool RunFromPane(MakerPane& pane) override;

 protected:
  void ComputeEnd() override;
  void WriteRecord() override;
  bool ReportDone() override;

 private:
  std::uint32_t bytesPerLine_;
};

}  // namespace kv
