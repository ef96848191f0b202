// A worker that notifies the window while the interface thread lets the
// window go and destroys it: once Close or the document's destruction has let
// the window go, no worker call may still be inside it (AddressSanitizer
// reports a use after free otherwise).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "document/file_document.h"
#include "document/headless_window.h"
#include "document/messages.h"

namespace kv {
namespace {

TEST(WindowRelease, NoWorkerReachesAWindowThatWasLetGo) {
  for (int round = 0; round < 40; ++round) {
    auto window = std::make_unique<HeadlessWindow>();
    std::unique_ptr<FileDocument> document = FileDocument::Create(window.get());
    std::atomic<bool> started{false};
    std::atomic<bool> stop{false};
    std::thread worker([&] {
      while (!stop.load()) {
        document->Notify(kMsgReferScan, 1, 0);
        started.store(true);
      }
    });
    while (!started.load()) std::this_thread::yield();
    document->Close();
    window.reset();  // the window goes right after it was let go
    for (int i = 0; i < 50; ++i) std::this_thread::yield();
    stop.store(true);
    worker.join();
  }
}

}  // namespace
}  // namespace kv
