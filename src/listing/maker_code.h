// MakerCode: makes a range into code of the document's code size.
//
// The range ends on an instruction boundary: instructions are decoded one
// after another from start, and one that would cross the limit is left out.
// With a count the limit is start + count; without one it is the end of the
// region that holds start, and the byte budget 2^CodeMakeShift - 1 ends the
// run after the instruction that reaches it, so the default budget of 0 makes
// exactly one instruction. A document opened as data has no decoder and
// refuses every code make.
#pragma once

#include "listing/b_maker.h"

namespace kv {

class MakerCode : public BMaker {
 public:
  explicit MakerCode(FileDocument& document) : BMaker(document, u"Code") {}

 protected:
  void ComputeEnd() override;
  void WriteRecord() override;
};

}  // namespace kv
