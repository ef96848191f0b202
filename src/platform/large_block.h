// Large blocks: memory for tables of many megabytes (reference lists, their
// pending pairs), taken from the kernel directly.
//
// A table that grows to hundreds of megabytes spends much of its time in
// page faults when every 4 KiB page is touched for the first time. Blocks of
// 2 MiB or more are aligned to 2 MiB and marked for transparent huge pages,
// so one fault brings in 512 pages' worth where the kernel allows it (the
// usual "madvise" setting); elsewhere they behave as plain anonymous memory.
// Growing a block remaps its pages instead of copying them.
//
// The contents of a new block, and of the part a resize adds, are zero.
// Failures return null and leave a block as it was; sizes are the ones the
// block was made or last resized with.
#pragma once

#include <cstddef>

namespace kv {

inline constexpr std::size_t kLargeBlockAlignment = std::size_t{2} << 20;

void* AllocateLargeBlock(std::size_t bytes);
void FreeLargeBlock(void* block, std::size_t bytes);
// The block moved or grown to newBytes (>= bytes), or null.
void* GrowLargeBlock(void* block, std::size_t bytes, std::size_t newBytes);

}  // namespace kv
