// MakerDump: makes a range into a hex dump.
//
// Without a count the dump runs to the end of the region that holds start. A
// dump longer than one dump line gets a collapse of its own (open unless the
// caller asked for it closed).
#pragma once

#include "listing/b_maker.h"

namespace kv {

class MakerDump : public BMaker {
 public:
  explicit MakerDump(FileDocument& document) : BMaker(document, u"Dump") {}

  bool RunFromPane(MakerPane& pane) override;

 protected:
  void ComputeEnd() override;
  void WriteRecord() override;
};

}  // namespace kv
