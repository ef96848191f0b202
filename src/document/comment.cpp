#include "document/comment.h"

#include <algorithm>

namespace kv {

namespace {
constexpr std::size_t kPoolBytesPerComment = 64;
}  // namespace

BComment::BComment(std::int32_t chunkSize, MarkupKind kind)
    : table_(chunkSize),
      pool_(kPoolBytesPerComment * static_cast<std::size_t>(std::max(chunkSize, 1))),
      kind_(kind) {}

void BComment::SetComment(Address address, const char16_t* text) {
  const int found = table_.Find(address);
  if (text == nullptr || *text == 0) {
    if (found < 0) return;
    table_.Erase(found, 1);
    journal_.Report({kind_, MarkupOp::kRemove, address});
    return;
  }
  const char16_t* stored = pool_.Store(text);
  if (found >= 0) {
    table_.At(found).text = stored;
  } else {
    table_.Add(_COMMENT{address, stored});
  }
  if (MarkupJournal* journal = journal_.Listener()) {
    journal->OnMarkupChange({kind_, MarkupOp::kSet, address, kNoAddress, 0, stored, nullptr});
  }
}

void BComment::Clear() {
  table_.Reset();
  journal_.Report({kind_, MarkupOp::kClear});
}

const char16_t* BComment::TextAt(Address address) const {
  // Every line of a walk asks; most documents have few comments or none.
  if (table_.Count() == 0) return nullptr;
  const int found = table_.Find(address);
  return found >= 0 ? table_.At(found).text : nullptr;
}

StringW BComment::GetComment(Address address) const {
  const char16_t* text = TextAt(address);
  return text != nullptr ? StringW(text) : StringW();
}

StringW BComment::GetLine(Address address, std::int32_t i) const { return LineOf(TextAt(address), i); }

std::int32_t BComment::LineCount(Address address) const { return LinesIn(TextAt(address)); }

StringW BComment::LineOf(const char16_t* text, std::int32_t i) {
  StringW line;
  if (!line.GetField(text, i, u'\n')) return {};
  line.erase(std::remove(line.begin(), line.end(), u'\r'), line.end());
  return line;
}

std::int32_t BComment::LinesIn(const char16_t* text) {
  if (text == nullptr || *text == 0) return 0;
  std::int32_t lines = 1;
  for (const char16_t* p = text; *p != 0; ++p) {
    if (*p == u'\n' && p[1] != 0) ++lines;
  }
  return lines;
}

StringW CommentOnline::GetLine(Address address, std::int32_t i) const {
  if (i < 0) return {};
  return BComment::GetLine(address, i + 1);
}

std::int32_t CommentOnline::LineCount(Address address) const {
  const std::int32_t lines = BComment::LineCount(address);
  return lines > 0 ? lines - 1 : 0;
}

}  // namespace kv
