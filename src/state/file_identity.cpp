/*
 * Builds and compares file fingerprints: IdentifyFile reads the size, the stat modification time
 * and a size-seeded hash over either the whole file or its two 1 MiB edges plus 64 evenly spaced 4
 * KiB blocks, while ContentHash hashes every byte and can be stopped. MatchIdentity checks size,
 * samples and time in that order and turns to a caller-made content hash only when
 * NeedsContentHash holds.
 */
#include "state/file_identity.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "document/file_io.h"
#include "state/state_hash.h"

namespace kv {
namespace {

constexpr std::int64_t kEdgeBytes = 1 << 20;
constexpr std::int64_t kSampleBytes = 4096;
constexpr int kSamples = 64;

void AddRange(StateHasher& hasher, const BFileIO& file, std::int64_t offset, std::int64_t count,
              std::vector<std::uint8_t>& buffer, const std::atomic<bool>* stop = nullptr) {
  while (count > 0) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return;
    const std::int64_t step = std::min<std::int64_t>(count, static_cast<std::int64_t>(buffer.size()));
    const std::int64_t got = file.Read(offset, buffer.data(), step);
    // A short or failed read ends the range early, so the hash covers fewer bytes; a set stop flag
    // ends it between chunks.
    if (got <= 0) return;
    hasher.Add(buffer.data(), static_cast<std::size_t>(got));
    offset += got;
    count -= got;
  }
}

}  // namespace

FileIdentity IdentifyFile(const BFileIO& file, const std::string& path) {
  FileIdentity identity;
  identity.size = file.Size();
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    identity.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  }
  std::vector<std::uint8_t> buffer(1 << 16);
  StateHasher hasher(static_cast<std::uint64_t>(identity.size));
  const std::int64_t size = std::max<std::int64_t>(identity.size, 0);
  // Files up to 2 MiB + 256 KiB (2,359,296 bytes) are hashed whole; above that the edges and the
  // sample blocks cannot overlap.
  if (size <= 2 * kEdgeBytes + kSamples * kSampleBytes) {
    AddRange(hasher, file, 0, size, buffer);
  } else {
    AddRange(hasher, file, 0, kEdgeBytes, buffer);
    const std::int64_t middle = size - 2 * kEdgeBytes - kSampleBytes;
    for (int i = 0; i < kSamples; ++i) {
      // Blocks start at kEdgeBytes + i * (middle / 63), so block 0 follows the first edge and
      // block 63 ends at or before size - kEdgeBytes; e.g. size 4 MiB gives middle 2,093,056 and a
      // step of 33,223 bytes.
      AddRange(hasher, file, kEdgeBytes + middle / (kSamples - 1) * i, kSampleBytes, buffer);
    }
    AddRange(hasher, file, size - kEdgeBytes, kEdgeBytes, buffer);
  }
  identity.sampleHash = hasher.Digest();
  return identity;
}

std::uint64_t ContentHash(const BFileIO& file, const std::atomic<bool>* stop) {
  std::vector<std::uint8_t> buffer(1 << 20);
  StateHasher hasher(1);
  AddRange(hasher, file, 0, std::max<std::int64_t>(file.Size(), 0), buffer, stop);
  // A stopped hash returns 0, which FileIdentity reads as not made; a finished hash of 0 is moved
  // to 1 so the two never meet.
  if (stop != nullptr && stop->load()) return 0;
  const std::uint64_t hash = hasher.Digest();
  return hash != 0 ? hash : 1;
}

bool NeedsContentHash(const FileIdentity& saved, const FileIdentity& now) {
  return saved.size == now.size && saved.sampleHash == now.sampleHash && saved.modifiedNs != now.modifiedNs &&
         saved.contentHash != 0;
}

IdentityMatch MatchIdentity(const FileIdentity& saved, const FileIdentity& now, std::uint64_t contentHash,
                            std::string* why) {
  if (saved.size != now.size) {
    *why = "its size changed from " + std::to_string(saved.size) + " to " + std::to_string(now.size) + " bytes";
    return IdentityMatch::kChanged;
  }
  if (saved.sampleHash != now.sampleHash) {
    *why = "its content changed";
    return IdentityMatch::kChanged;
  }
  if (saved.modifiedNs == now.modifiedNs) return IdentityMatch::kSame;
  if (NeedsContentHash(saved, now) && saved.contentHash == contentHash) return IdentityMatch::kSame;
  *why = "it was modified after the state was saved";
  return IdentityMatch::kChanged;
}

}  // namespace kv
