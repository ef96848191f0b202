// MakerCode: the instruction walk and the code record.
#include "listing/maker_code.h"

#include <algorithm>
#include <limits>

#include "document/file_document.h"
#include "listing/diza.h"

namespace kv {

void MakerCode::ComputeEnd() {
  const BDecodeEngine* prototype = document_.Decoder();
  // Without a decoder the make throws kMakerNoDecoder before anything changes.
  if (prototype == nullptr) throw EMaker(kMakerNoDecoder);
  std::unique_ptr<BDecodeEngine> engine = prototype->Clone();

  Address limit;
  std::int64_t budget;
  // Without a count, the limit is the region's end and the budget is 2^shift - 1, with the shift
  // clamped to 0..62 so it stays inside int64. A shift of 0 gives a budget of 0, and the do-while
  // still makes one instruction.
  if (count_ == -1) {
    limit = regionEnd_ != kNoAddress ? regionEnd_ : start_;
    const std::int32_t shift = std::clamp(document_.GetOptions().File.CodeMakeShift.Value(), 0, 62);
    budget = (std::int64_t{1} << shift) - 1;
  } else {
    limit = start_ + count_;
    budget = std::numeric_limits<std::int64_t>::max();
  }
  end_ = start_;
  std::int64_t total = 0;
  do {
    // A length below 1 counts as 1, so each pass moves end_ forward.
    const std::int64_t length = std::max<std::int32_t>(engine->DecodeAt(end_), 1);
    if (length > limit - end_) break;
    end_ += length;
    total += length;
  } while (total < budget);
}

void MakerCode::WriteRecord() { table_->Put(start_, table_->CodeRecord()); }

}  // namespace kv
