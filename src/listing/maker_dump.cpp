// MakerDump: the end of a dump and its record.
#include "listing/maker_dump.h"

#include "document/file_document.h"
#include "listing/diza.h"

namespace kv {

void MakerDump::ComputeEnd() { end_ = count_ == -1 ? regionEnd_ : start_ + count_; }

void MakerDump::WriteRecord() {
  table_->Put(start_, kDizaDumpRecord);
  if (end_ - start_ > document_.GetOptions().File.DumpLineBytes.Value()) collapse_ = true;
}

}  // namespace kv
