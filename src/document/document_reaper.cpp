#include "document/document_reaper.h"

#include <condition_variable>
#include <iterator>
#include <list>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/thread_priority.h"

namespace kv {
namespace {

class Reaper {
 public:
  ~Reaper() { WaitForAll(); }

  void Release(std::function<void()> destroy) {
    std::lock_guard<std::mutex> lock(mutex_);
    JoinEnded();
    ++pending_;
    running_.emplace_back();
    auto self = std::prev(running_.end());
    *self = std::thread([this, destroy = std::move(destroy)] {
      // Freeing a large document is background work like the activities
      // that built it: the interface thread keeps its core.
      LowerThisThreadToBackground();
      destroy();
      std::lock_guard<std::mutex> done(mutex_);
      --pending_;
      ended_.push_back(std::this_thread::get_id());
      idle_.notify_all();
    });
  }

  void WaitForAll() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return pending_ == 0; });
    JoinEnded();
  }

 private:
  // Joins the threads whose destruction has ended (they only return from
  // here on, so the join is short). Called with mutex_ held.
  void JoinEnded() {
    for (auto it = running_.begin(); it != running_.end();) {
      bool ended = false;
      for (auto id = ended_.begin(); id != ended_.end(); ++id) {
        if (*id == it->get_id()) {
          ended_.erase(id);
          ended = true;
          break;
        }
      }
      if (ended) {
        it->join();
        it = running_.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable idle_;
  std::list<std::thread> running_;
  std::list<std::thread::id> ended_;
  int pending_ = 0;
};

Reaper& TheReaper() {
  static Reaper reaper;
  return reaper;
}

}  // namespace

void ReleaseLater(std::function<void()> destroy) { TheReaper().Release(std::move(destroy)); }

void WaitForReleased() { TheReaper().WaitForAll(); }

}  // namespace kv
