// The scheduling priority of background work.
//
// The activities (parse run, scans, finds) run while the user works in the
// window, on a machine that may have fewer cores than running activities. At
// the same priority the interface thread waits its turn behind them, a time
// slice at a time; with the activities at a lower priority (a higher nice
// value, Linux keeps one per thread) the interface thread takes a core as soon
// as it has something to do, and the activities still get every cycle it
// leaves. They are also marked as batch work (SCHED_BATCH): a batch thread
// that wakes up (a parked thread handed a find) never pre-empts a running
// thread, the one that woke it included; it takes an idle core or waits for
// the scheduler's next turn. A nice value, not the idle class: idle threads
// would stop whenever any other program on the machine is busy. A thread only
// ever lowers its own priority: it never takes back a lower one the process
// was started with.
#pragma once

namespace kv {

// The nice value of an activity thread.
inline constexpr int kBackgroundNice = 10;

// Gives the calling thread at least kBackgroundNice, makes it batch work
// (from the normal class only), and lets the thread that was running before
// have the core back: a new thread starts at its creator's priority, and the
// scheduler may have run it in place of its creator (the interface thread
// starting an activity). False when the system refused.
bool LowerThisThreadToBackground();

// The nice value of the calling thread.
int ThisThreadNice();
// The calling thread is batch work.
bool ThisThreadIsBatch();

}  // namespace kv
