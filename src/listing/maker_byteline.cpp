// MakerByteline: whole lines, the byte-line record and its report line.
#include "listing/maker_byteline.h"

#include "document/file_document.h"
#include "listing/diza.h"

namespace kv {

// Cuts the range down to whole lines: a count of 100 at 16 bytes per line gives 100 / 16 * 16 = 96
// bytes. A width of 0 or above 65535, or a negative count, leaves an empty range.
void MakerByteline::ComputeEnd() {
  if (bytesPerLine_ == 0 || bytesPerLine_ > kMaxBytesPerLine || count_ < 0) {
    end_ = start_;
    return;
  }
  end_ = start_ + count_ / bytesPerLine_ * bytesPerLine_;
}

void MakerByteline::WriteRecord() {
  table_->Put(start_, DizaBytelineRecord(bytesPerLine_));
  // Only a range longer than one line gets a collapse.
  if (end_ - start_ > static_cast<std::int64_t>(bytesPerLine_)) collapse_ = true;
}

bool MakerByteline::ReportDone() {
  document_.Log(u"%s one line length: %u", name_.c_str(), bytesPerLine_);
  return true;
}

}  // namespace kv
