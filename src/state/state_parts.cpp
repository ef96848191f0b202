/*
 * Turns a markup snapshot into hashed parts and back. EncodeParts gives each kind its own
 * PartWriter, which collects records into a buffer, cuts it into a part once it reaches
 * kPartBytes, appends the part's hash and hands it to the sink with an index counted from 0 within
 * the kind. DecodePart wraps one stored part in a PartReader, which checks the trailing hash
 * before any field is read, then checks every field against what is left and throws StateDamage on
 * the first mismatch.
 */
#include "state/state_parts.h"

#include <cstring>

#include "state/state_hash.h"

namespace kv {
namespace {

// Fixed record sizes without padding: an address and a value, or a start, an end and a value.
// ReserveRecords divides by these.
constexpr std::size_t kRecordBytes = 8 + 4;
constexpr std::size_t kRangeBytes = 8 + 8 + 4;

class PartWriter {
 public:
  PartWriter(PartKind kind, const PartSink& sink) : kind_(kind), sink_(sink) { buffer_.reserve(kPartBytes + 4096); }
  // Called before each record, so a part is cut only between records. A part therefore holds at
  // least kPartBytes unless it is the kind's last, and may pass that size by one record.
  void BeginRecord() {
    if (buffer_.size() >= kPartBytes) Flush();
  }
  void Put(const void* data, std::size_t size) { buffer_.append(static_cast<const char*>(data), size); }
  void I64(std::int64_t v) { Put(&v, 8); }
  void U32(std::uint32_t v) { Put(&v, 4); }
  // The length is stored in UTF-16 units, not bytes; the units follow as raw 2-byte values.
  void Text(const std::u16string& text) {
    U32(static_cast<std::uint32_t>(text.size()));
    Put(text.data(), text.size() * 2);
  }
  // An empty buffer makes no part, so a kind with no records never reaches the sink.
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
    // Eight bytes is the least a part can hold: the hash alone, with no records before it.
    if (part.size() < 8) throw StateDamage("a part of the state is cut short");
    std::uint64_t hash;
    std::memcpy(&hash, part.data() + part.size() - 8, 8);
    data_ = part.substr(0, part.size() - 8);
    if (HashBytes(data_.data(), data_.size()) != hash) throw StateDamage("a part of the state does not hold what was written");
  }
  bool AtEnd() const { return at_ == data_.size(); }
  void Get(void* out, std::size_t size) {
    // Compares the remaining bytes against size, so at_ plus size cannot overflow.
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
    // Checked before the string is allocated, so a damaged length cannot ask for a huge buffer.
    // Dividing the remaining bytes also avoids overflowing units times 2.
    if ((data_.size() - at_) / 2 < units) throw StateDamage("a text of the state runs past its part");
    std::u16string text(units, u'\0');
    Get(text.data(), static_cast<std::size_t>(units) * 2);
    return text;
  }

 private:
  std::string_view data_;
  std::size_t at_ = 0;
};

// One record of each shape, written and read field by field in the order
// of the header's table.
void Put(PartWriter& writer, const SavedRecord& r) {
  writer.I64(r.address);
  writer.U32(r.value);
}
void Put(PartWriter& writer, const SavedRange& r) {
  writer.I64(r.start);
  writer.I64(r.end);
  writer.U32(r.value);
}
void Put(PartWriter& writer, const SavedText& t) {
  writer.I64(t.address);
  writer.U32(t.value);
  writer.Text(t.text);
}

void Get(PartReader& reader, SavedRecord& r) {
  r.address = reader.I64();
  r.value = reader.U32();
}
void Get(PartReader& reader, SavedRange& r) {
  r.start = reader.I64();
  r.end = reader.I64();
  r.value = reader.U32();
}
void Get(PartReader& reader, SavedText& t) {
  t.address = reader.I64();
  t.value = reader.U32();
  t.text = reader.Text();
}

template <class Record>
void WriteAll(PartKind kind, const std::vector<Record>& records, const PartSink& sink) {
  PartWriter writer(kind, sink);
  for (const Record& record : records) {
    writer.BeginRecord();
    Put(writer, record);
  }
  writer.Flush();
}

template <class Record>
void ReadAll(PartReader& reader, std::vector<Record>& out) {
  // A part holds whole records, so reading stops exactly at its end; a record cut short throws
  // from Get.
  while (!reader.AtEnd()) {
    Get(reader, out.emplace_back());
  }
}

}  // namespace

void EncodeParts(const MarkupSnapshot& snapshot, const PartSink& sink) {
  WriteAll(PartKind::kRegions, snapshot.regions, sink);
  WriteAll(PartKind::kNames, snapshot.names, sink);
  WriteAll(PartKind::kLineComments, snapshot.lineComments, sink);
  WriteAll(PartKind::kOnlineComments, snapshot.onlineComments, sink);
  WriteAll(PartKind::kBookmarks, snapshot.bookmarks, sink);
  WriteAll(PartKind::kCollapses, snapshot.collapses, sink);
  WriteAll(PartKind::kStrings, snapshot.strings, sink);
  WriteAll(PartKind::kReferences, snapshot.references, sink);
  WriteAll(PartKind::kHistory, snapshot.history, sink);
}

// Example: 4194304 bytes of region records make room for 349525 records of 12 bytes. Kinds holding
// texts have no fixed size and are not reserved.
void ReserveRecords(PartKind kind, std::int64_t bytes, MarkupSnapshot& snapshot) {
  if (bytes <= 0) return;
  const auto size = static_cast<std::size_t>(bytes);
  switch (kind) {
    case PartKind::kRegions: snapshot.regions.reserve(size / kRecordBytes); return;
    case PartKind::kStrings: snapshot.strings.reserve(size / kRecordBytes); return;
    case PartKind::kHistory: snapshot.history.reserve(size / kRecordBytes); return;
    case PartKind::kCollapses: snapshot.collapses.reserve(size / kRangeBytes); return;
    case PartKind::kReferences: snapshot.references.reserve(size / kRangeBytes); return;
    default: return;
  }
}

void DecodePart(PartKind kind, std::string_view part, MarkupSnapshot& snapshot) {
  PartReader reader(part);
  switch (kind) {
    case PartKind::kRegions: ReadAll(reader, snapshot.regions); return;
    case PartKind::kNames: ReadAll(reader, snapshot.names); return;
    case PartKind::kLineComments: ReadAll(reader, snapshot.lineComments); return;
    case PartKind::kOnlineComments: ReadAll(reader, snapshot.onlineComments); return;
    case PartKind::kBookmarks: ReadAll(reader, snapshot.bookmarks); return;
    case PartKind::kCollapses: ReadAll(reader, snapshot.collapses); return;
    case PartKind::kStrings: ReadAll(reader, snapshot.strings); return;
    case PartKind::kReferences: ReadAll(reader, snapshot.references); return;
    case PartKind::kHistory: ReadAll(reader, snapshot.history); return;
  }
  // Reached only when the stored kind number matches no case, since every case returns.
  throw StateDamage("the state holds a part of an unknown kind");
}

}  // namespace kv
