#include "platform/thread_priority.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace kv {
namespace {

// setpriority on a thread id sets that one thread's nice value on Linux.
id_t ThisThreadId() { return static_cast<id_t>(syscall(SYS_gettid)); }

}  // namespace

int ThisThreadNice() {
  errno = 0;
  return getpriority(PRIO_PROCESS, ThisThreadId());
}

bool ThisThreadIsBatch() { return sched_getscheduler(0) == SCHED_BATCH; }

bool LowerThisThreadToBackground() {
  bool done = true;
  // Only from the normal class: a thread the user runs at real-time or idle
  // priority stays there.
  if (sched_getscheduler(0) == SCHED_OTHER) {
    const sched_param normal{};
    done = sched_setscheduler(0, SCHED_BATCH, &normal) == 0;
  }
  if (ThisThreadNice() < kBackgroundNice) done = setpriority(PRIO_PROCESS, ThisThreadId(), kBackgroundNice) == 0 && done;
  sched_yield();
  return done;
}

}  // namespace kv
