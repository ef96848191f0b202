#include "cli/cli_output.h"

namespace kv::cli {

OutputBuffer::OutputBuffer(std::FILE* out) : out_(out) { buffer_.reserve(kCapacity + 4096); }

OutputBuffer::~OutputBuffer() { Flush(); }

void OutputBuffer::Flush() {
  if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) failed_ = true;
  buffer_.clear();
  if (std::fflush(out_) != 0) failed_ = true;
}

}  // namespace kv::cli
