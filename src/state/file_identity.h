// FileIdentity: what tells that a file is still the one a state was made of.
//
// At open only what stays cheap for any size is read: the size, the
// modification time and a hash of samples (the first and the last MiB and 64
// blocks of 4 KiB spread evenly between them), a few MiB even for a file of
// gigabytes. The hash of the whole content is made once, when the state is
// written, and asked again only when the samples agree but the modification
// time does not (a file copied or touched): then the whole content decides.
// Same size, samples and time with a change between the samples is the one
// case not caught; a file rewritten in place keeps its time only on purpose.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace kv {

class BFileIO;

struct FileIdentity {
  std::int64_t size = -1;
  std::int64_t modifiedNs = 0;
  std::uint64_t sampleHash = 0;
  std::uint64_t contentHash = 0;  // 0: not made
};

// Size, time (of path; 0 when stat fails) and sample hash of an open file.
FileIdentity IdentifyFile(const BFileIO& file, const std::string& path);
// The hash of the whole content (never 0); 0 when stop was set on the way.
std::uint64_t ContentHash(const BFileIO& file, const std::atomic<bool>* stop = nullptr);

enum class IdentityMatch { kSame, kChanged };
// True when only the whole content can tell: the size and the samples
// agree, the times do not, and the saved identity has the content's hash.
bool NeedsContentHash(const FileIdentity& saved, const FileIdentity& now);
// Compares a saved identity with the file now; contentHash is the file's
// ContentHash, made by the caller when NeedsContentHash (ignored otherwise).
// why gets the reason of kChanged.
IdentityMatch MatchIdentity(const FileIdentity& saved, const FileIdentity& now, std::uint64_t contentHash,
                            std::string* why);

}  // namespace kv
