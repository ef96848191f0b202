/*
 * Hands out anonymous mappings. Small requests come straight from mmap. Larger ones are mapped one
 * alignment too big, trimmed to a 2 MiB boundary and advised for huge pages. Growth goes through
 * mremap, which may move the block.
 */
#include "platform/large_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace kv {

namespace {

void AdviseHugePages(void* block, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  if (bytes >= kLargeBlockAlignment) madvise(block, bytes, MADV_HUGEPAGE);  // a hint: failure is harmless
#else
  (void)block;
  (void)bytes;
#endif
}

}  // namespace

void* AllocateLargeBlock(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  if (bytes < kLargeBlockAlignment) {
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
  }
  // Map one alignment more than asked and give back the unaligned ends.
  const std::size_t mapped = bytes + kLargeBlockAlignment;
  // Catches the sum wrapping for sizes near the top of size_t.
  if (mapped < bytes) return nullptr;
  void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  // Example: 5 MiB mapped at …100000 gives a 7 MiB mapping. Aligning to …200000 frees a 1 MiB
  // head, keeps 5 MiB and frees a 1 MiB tail.
  const std::uintptr_t aligned = (start + kLargeBlockAlignment - 1) & ~(kLargeBlockAlignment - 1);
  const std::size_t head = aligned - start;
  const std::size_t pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Rounding to whole pages makes the tail start on a page boundary.
  const std::size_t kept = (bytes + pageSize - 1) / pageSize * pageSize;
  if (head != 0) munmap(raw, head);
  const std::size_t tail = mapped - head - kept;
  if (tail != 0) munmap(reinterpret_cast<void*>(aligned + kept), tail);
  void* block = reinterpret_cast<void*>(aligned);
  AdviseHugePages(block, kept);
  return block;
}

void FreeLargeBlock(void* block, std::size_t bytes) {
  if (block != nullptr && bytes != 0) munmap(block, bytes);
}

void* GrowLargeBlock(void* block, std::size_t bytes, std::size_t newBytes) {
  if (block == nullptr || bytes == 0) return AllocateLargeBlock(newBytes);
  // A smaller or equal size leaves the block unchanged.
  if (newBytes <= bytes) return block;
  void* grown = mremap(block, bytes, newBytes, MREMAP_MAYMOVE);
  // On failure the old mapping stays valid and still belongs to the caller.
  if (grown == MAP_FAILED) return nullptr;
  AdviseHugePages(grown, newBytes);
  return grown;
}

}  // namespace kv
