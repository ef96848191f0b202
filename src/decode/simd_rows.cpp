// The compiled vector-instruction tables and the row lookup.
//
// The tables are built at compile time in this one translation unit; the rest
// of the decoder sees them through simd_rows.h. A lookup scans the few rows of
// one (encoding, map, opcode) key in source order.
#include "decode/simd_rows.h"

#include "decode/simd_rows_build.h"

namespace kv::opcode {

const VectorMethod* const kVectorMethodTable = kVectorMethods;
const int kVectorMethodTableCount = kVectorMethodCount;
const SimdRow* const kSimdRowTable = kSimdRows.data();
const int kSimdRowTableCount = kSimdRowCount;

namespace {

bool Matches(const SimdRow& row, const SimdQuery& q) {
  if (!(row.prefixes & (1u << q.prefix))) return false;
  const int w = (row.flags & kRowWIsGprSize) && !q.is64 ? 0 : q.w;
  if (row.w != 0 && row.w != 1 + w) return false;
  if (row.l != 0 && row.l != 1 + q.length) return false;
  const int mod = q.modrm >> 6;
  if (row.mod == 1 && mod == 3) return false;
  if (row.mod == 2 && mod != 3) return false;
  if (row.reg != 0 && row.reg != 1 + ((q.modrm >> 3) & 7)) return false;
  if (row.rm != 0 && row.rm != 1 + (q.modrm & 7)) return false;
  return true;
}

}  // namespace

int FindSimdRow(const SimdQuery& q) {
  if (q.family < 0 || q.family >= kFamilyCount || q.map < 0 || q.map >= kSimdMapCount) return -1;
  const int key = SimdKey(q.family, q.map, q.opcode & 0xFF);
  for (int i = kSimdKeyStart[key]; i < kSimdKeyStart[key + 1]; ++i) {
    const int row = kSimdRowOrder[i];
    if (Matches(kSimdRows[row], q)) return row;
  }
  return -1;
}

std::uint32_t SimdEntry(int row_number, int family) { return MakeSimdEntry(row_number, family); }

}  // namespace kv::opcode
