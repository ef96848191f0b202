#include "state/state_parts.h"

#include <cstring>

#include "state/state_hash.h"

namespace kv {
namespace {

class PartWriter {
 public:
  PartWriter(PartKind kind, const PartSink& sink) : kind_(kind), sink_(sink) { buffer_.reserve(kPartBytes + 4096); }
  void BeginRecord() {
    if (buffer_.size() >= kPartBytes) Flush();
  }
  void Put(const void* data, std::size_t size) { buffer_.append(static_cast<const char*>(data), size); }
  void I64(std::int64_t v) { Put(&v, 8); }
  void U32(std::uint32_t v) { Put(&v, 4); }
  void Text(const std::u16string& text) {
    U32(static_cast<std::uint32_t>(text.size()));
    Put(text.data(), text.size() * 2);
  }
  void Flush() {
    if (buffer_.empty()) return;
    const std::uint64_t hash = HashBytes(buffer_.data(), buffer_.size());
    Put(&hash, 8);
    sink_(kind_, index_++, buffer_);
    buffer_.clear();
  }

 private:
  PartKind kind_;
  const PartSink& sink_;
  std::string buffer_;
  std::int32_t index_ = 0;
};

class PartReader {
 public:
  explicit PartReader(std::string_view part) {
    if (part.size() < 8) throw StateDamage("a part of the state is cut short");
    std::uint64_t hash;
    std::memcpy(&hash, part.data() + part.size() - 8, 8);
    data_ = part.substr(0, part.size() - 8);
    if (HashBytes(data_.data(), data_.size()) != hash) throw StateDamage("a part of the state does not hold what was written");
  }
  bool AtEnd() const { return at_ == data_.size(); }
  void Get(void* out, std::size_t size) {
    if (data_.size() - at_ < size) throw StateDamage("a record of the state runs past its part");
    std::memcpy(out, data_.data() + at_, size);
    at_ += size;
  }
  std::int64_t I64() {
    std::int64_t v;
    Get(&v, 8);
    return v;
  }
  std::uint32_t U32() {
    std::uint32_t v;
    Get(&v, 4);
    return v;
  }
  std::u16string Text() {
    const std::uint32_t units = U32();
    if ((data_.size() - at_) / 2 < units) throw StateDamage("a text of the state runs past its part");
    std::u16string text(units, u'\0');
    Get(text.data(), static_cast<std::size_t>(units) * 2);
    return text;
  }

 private:
  std::string_view data_;
  std::size_t at_ = 0;
};

void WriteRecords(PartKind kind, const std::vector<SavedRecord>& records, const PartSink& sink) {
  PartWriter writer(kind, sink);
  for (const SavedRecord& r : records) {
    writer.BeginRecord();
    writer.I64(r.address);
    writer.U32(r.value);
  }
  writer.Flush();
}

void WriteRanges(PartKind kind, const std::vector<SavedRange>& ranges, const PartSink& sink) {
  PartWriter writer(kind, sink);
  for (const SavedRange& r : ranges) {
    writer.BeginRecord();
    writer.I64(r.start);
    writer.I64(r.end);
    writer.U32(r.value);
  }
  writer.Flush();
}

void WriteTexts(PartKind kind, const std::vector<SavedText>& texts, const PartSink& sink) {
  PartWriter writer(kind, sink);
  for (const SavedText& t : texts) {
    writer.BeginRecord();
    writer.I64(t.address);
    writer.U32(t.value);
    writer.Text(t.text);
  }
  writer.Flush();
}

}  // namespace

void EncodeParts(const MarkupSnapshot& snapshot, const PartSink& sink) {
  WriteRecords(PartKind::kRegions, snapshot.regions, sink);
  WriteTexts(PartKind::kNames, snapshot.names, sink);
  WriteTexts(PartKind::kLineComments, snapshot.lineComments, sink);
  WriteTexts(PartKind::kOnlineComments, snapshot.onlineComments, sink);
  WriteTexts(PartKind::kBookmarks, snapshot.bookmarks, sink);
  WriteRanges(PartKind::kCollapses, snapshot.collapses, sink);
  WriteRecords(PartKind::kStrings, snapshot.strings, sink);
  WriteRanges(PartKind::kReferences, snapshot.references, sink);
  WriteRecords(PartKind::kHistory, snapshot.history, sink);
}

void DecodePart(PartKind kind, std::string_view part, MarkupSnapshot& snapshot) {
  PartReader reader(part);
  auto records = [&](std::vector<SavedRecord>& out) {
    while (!reader.AtEnd()) {
      const Address address = reader.I64();
      out.push_back({address, reader.U32()});
    }
  };
  auto ranges = [&](std::vector<SavedRange>& out) {
    while (!reader.AtEnd()) {
      const Address start = reader.I64();
      const Address end = reader.I64();
      out.push_back({start, end, reader.U32()});
    }
  };
  auto texts = [&](std::vector<SavedText>& out) {
    while (!reader.AtEnd()) {
      const Address address = reader.I64();
      const std::uint32_t value = reader.U32();
      out.push_back({address, value, reader.Text()});
    }
  };
  switch (kind) {
    case PartKind::kRegions: records(snapshot.regions); return;
    case PartKind::kNames: texts(snapshot.names); return;
    case PartKind::kLineComments: texts(snapshot.lineComments); return;
    case PartKind::kOnlineComments: texts(snapshot.onlineComments); return;
    case PartKind::kBookmarks: texts(snapshot.bookmarks); return;
    case PartKind::kCollapses: ranges(snapshot.collapses); return;
    case PartKind::kStrings: records(snapshot.strings); return;
    case PartKind::kReferences: ranges(snapshot.references); return;
    case PartKind::kHistory: records(snapshot.history); return;
  }
  throw StateDamage("the state holds a part of an unknown kind");
}

}  // namespace kv
