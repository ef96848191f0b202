// The alternate signal stack of a thread.
//
// A fault handler must have a stack to run on even when the fault is a stack
// overflow, so every thread that runs guarded code or that should produce a
// crash report for a stack overflow gets an alternate stack. The stack is made
// once per thread, lazily, and removed when the thread ends. When the thread
// already has an alternate stack of a sufficient size (for example the one a
// sanitizer runtime installs), that one is kept.
#pragma once

namespace kv {

// Makes sure the calling thread has an alternate signal stack. False only when
// none could be made (out of memory); handlers then run on the thread's own
// stack, which works for every fault but a stack overflow.
bool EnsureAltSignalStack();

}  // namespace kv
