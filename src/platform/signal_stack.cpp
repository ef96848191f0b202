/*
 * Gives each thread one alternate signal stack through a thread_local ThreadSignalStack. Ensure
 * either adopts an enabled stack that is already installed and has at least kMinimumUsable bytes,
 * or maps its own stack below a guard page and installs it. The destructor runs at thread exit and
 * uninstalls and unmaps only a stack it mapped itself.
 */
#include "platform/signal_stack.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>

namespace kv {
namespace {

constexpr std::size_t kMinimumUsable = 16 * 1024;
constexpr std::size_t kOwnStackSize = 64 * 1024;

class ThreadSignalStack {
 public:
  ThreadSignalStack() = default;
  ThreadSignalStack(const ThreadSignalStack&) = delete;
  ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

  ~ThreadSignalStack() {
    if (mapping_ == nullptr) return;
    stack_t current{};
    // The stack is disabled only while it is still the installed one; a stack installed later by
    // other code stays in place.
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == usable_) {
      stack_t off{};
      off.ss_flags = SS_DISABLE;
      sigaltstack(&off, nullptr);
    }
    munmap(mapping_, mapping_size_);
    mapping_ = nullptr;
    ready_ = false;
  }

  bool Ensure() {
    if (ready_) return true;
    stack_t current{};
    // An adopted stack leaves mapping_ null, so the destructor never touches it.
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0 &&
        current.ss_size >= kMinimumUsable) {
      ready_ = true;
      return true;
    }
    const long page_size_value = sysconf(_SC_PAGESIZE);
    const std::size_t page = page_size_value > 0 ? static_cast<std::size_t>(page_size_value) : 4096;
    std::size_t size = kOwnStackSize;
    const long minimum = sysconf(_SC_MINSIGSTKSZ);
    // Four times the system minimum, rounded up to whole pages, when that is above 64 KiB: a
    // minimum of 20000 with 4096-byte pages gives 80000, then 81920.
    if (minimum > 0 && static_cast<std::size_t>(minimum) * 4 > size)
      size = (static_cast<std::size_t>(minimum) * 4 + page - 1) / page * page;
    // One inaccessible page below the stack turns an overflow of the handler
    // itself into a clean fault instead of silent corruption.
    void* mapping = mmap(nullptr, size + page, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED) return false;
    mprotect(mapping, page, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(mapping) + page;
    stack.ss_size = size;
    if (sigaltstack(&stack, nullptr) != 0) {
      munmap(mapping, size + page);
      return false;
    }
    mapping_ = mapping;
    mapping_size_ = size + page;
    usable_ = stack.ss_sp;
    ready_ = true;
    return true;
  }

 private:
  void* mapping_ = nullptr;
  std::size_t mapping_size_ = 0;
  void* usable_ = nullptr;
  bool ready_ = false;
};

thread_local ThreadSignalStack t_signal_stack;

}  // namespace

bool EnsureAltSignalStack() { return t_signal_stack.Ensure(); }

}  // namespace kv
