// Laying structures over a document's bytes: MakeStructAt, LayStruct and the
// field step. The document's markup lock is taken before the set's lock; both
// are re-entrant, so a structure field lays its structure from inside the
// laying of the outer one.
#include <cstdint>

#include "document/file_document.h"
#include "parsers/make_data_at_run.h"
#include "parsers/sture_definitions.h"
#include "platform/lock.h"

namespace kv {

namespace {

// Clears a structure's in-use flag however its laying ends (a maker may throw).
class InUseMark {
 public:
  explicit InUseMark(bool& flag) : flag_(flag) { flag_ = true; }
  ~InUseMark() { flag_ = false; }
  InUseMark(const InUseMark&) = delete;
  InUseMark& operator=(const InUseMark&) = delete;

 private:
  bool& flag_;
};

}  // namespace

bool StureDefinitions::MakeStructAt(FileDocument& document, const char16_t* name) {
  LockGuard markup(document.MarkupLock());
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const Address start = document.RunAddress();
  Struct* structure = FindStruct(name);
  if (structure == nullptr) {
    document.LogError(u"Structure %s not found", name != nullptr ? name : u"");
    return false;
  }
  if (!structure->LayStruct(document)) return false;
  // Computed without overflow; a run address that never moved gives size 0,
  // which AddCollapse refuses with its own line.
  const auto size = static_cast<std::int64_t>(static_cast<std::uint64_t>(document.RunAddress()) -
                                               static_cast<std::uint64_t>(start));
  (void)document.AddCollapse(start, size, false);
  return true;
}

bool Struct::LayStruct(FileDocument& document) {
  if (inUse) {
    document.GetLog().CountError();
    document.Log(u"Recursive call struct %s", name.c_str());
    return false;
  }
  InUseMark mark(inUse);
  for (int i = 0; i < fields.Count(); ++i) {
    if (!LayField(document, fields.At(i))) break;
  }
  return true;
}

bool Struct::LayField(FileDocument& document, _SRecord& field) {
  field.document = &document;
  field.structure = this;
  field.address = document.RunAddress();
  if (field.type == kStureKindStruct) return definitions->MakeStructAt(document, field.typeName);

  const char16_t* comment = field.comment[0] != 0 ? field.comment : field.name;
  if (comment[0] != 0) document.OnlineComments().SetComment(field.address, comment);

  if (!IsStureNumericKind(field.type)) return false;
  std::uint32_t format = document.RunFormat() | kRunFormatExplicit;
  format = (field.type & kStureDecimal) != 0 ? format | kRunFormatDecimal : format & ~kRunFormatDecimal;
  format = (field.type & kStureSigned) != 0 ? format | kRunFormatSigned : format & ~kRunFormatSigned;
  document.SetRunFormat(format);
  if (field.count <= 0) return false;
  return MakeDataAtRun(document, StureElementSize(field.type), field.count);
}

}  // namespace kv
