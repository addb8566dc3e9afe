#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "base/thread_pool.h"

// Tasks worked on a pool's threads and taken strictly in the order they were pushed, by the
// one thread that pushes and takes them, the caller. A ring of a fixed number of slots holds
// them, so what is in hand stays the same however many tasks pass. Task i lives in slot
// i % slots from its push until it is taken, and is begun only after every task before it:
// what a task waits for from those before it (see InTurn) is always being worked. While the
// caller waits for its task it works on the next one not begun rather than idle. The pool may
// be shared with other rings, one after the other: each asks it for only as many threads as
// it works on, and gives them back once it has no task to begin. No task makes a ring on its
// own pool: that ring's end could wait for a helper queued behind the task.
template <class Slot>
class OrderedRing {
 public:
  // Works on task index in its slot, on whatever thread: the caller's or a pool's. What it
  // throws is thrown again by take() for that task.
  using Work = std::function<void(size_t index, Slot& slot)>;

  // Works tasks on up to threads of the pool's threads at once, the caller's among them.
  OrderedRing(ThreadPool& pool, size_t slotCount, Work work, unsigned threads)
      : pool_(pool),
        helpers_(std::max(1u, std::min(threads, pool.threads())) - 1),
        work_(std::move(work)),
        entries_(slotCount) {}
  // Works tasks on every thread of the pool.
  OrderedRing(ThreadPool& pool, size_t slotCount, Work work)
      : OrderedRing(pool, slotCount, std::move(work), pool.threads()) {}
  // Begins no more tasks, and waits for those being worked: no job of the pool's touches the
  // ring once this returns. What was not taken is dropped.
  ~OrderedRing() {
    std::unique_lock lock(mutex_);
    stopped_ = true;
    done_.wait(lock, [this] { return working_ == 0 && helping_ == 0; });
  }
  OrderedRing(const OrderedRing&) = delete;
  OrderedRing& operator=(const OrderedRing&) = delete;

  size_t pushed() const { return pushed_; }
  size_t taken() const { return taken_; }
  // True when every slot holds a task not yet taken: take one before the next push.
  bool full() const { return pushed_ - taken_ == entries_.size(); }

  // Fills the next slot with fill(slot) on the caller's thread, and queues its task. The ring
  // must not be full.
  template <class Fill>
  void push(Fill&& fill) {
    // The slot is nobody else's until pushed_ counts it.
    fill(entries_[pushed_ % entries_.size()].slot);
    bool ask = false;
    {
      std::lock_guard lock(mutex_);
      ++pushed_;
      // A helper still about begins this task once it is done with its own.
      ask = helping_ < helpers_;
      if (ask) ++helping_;
    }
    if (ask && !pool_.post([this] { help(); })) {
      // None to do it: the caller works the task when it takes it.
      std::lock_guard lock(mutex_);
      --helping_;
    }
  }
  void push() {
    push([](Slot&) {});
  }

  // Waits for the oldest task not taken (there must be one), working on others meanwhile, then
  // passes its slot to use(slot) on the caller's thread and frees it. Throws what the task threw
  // instead; once one has, every later take() throws that again, as the tasks after it are left
  // undone.
  template <class Use>
  void take(Use&& use) {
    Entry& entry = entries_[taken_ % entries_.size()];
    {
      std::unique_lock lock(mutex_);
      while (!entry.done) {
        if (mayBegin())
          workNext(lock);
        else
          done_.wait(lock);
      }
    }
    // Freed whatever use does.
    struct Free {
      OrderedRing& ring;
      Entry& entry;
      ~Free() {
        std::lock_guard lock(ring.mutex_);
        entry.done = false;
        entry.error = nullptr;
        ++ring.taken_;
      }
    };
    // Left in its slot, the fault is met again by the next take.
    if (entry.error) std::rethrow_exception(entry.error);
    Free free{*this, entry};
    use(entry.slot);
  }

  // Begins no more tasks: those being worked end, and take() must not be called again.
  void stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }

 private:
  struct Entry {
    Slot slot;
    std::exception_ptr error;
    bool done = false;  // worked, waiting to be taken
  };

  // A task failed stops the rest: nothing after it is taken.
  bool mayBegin() const { return !stopped_ && !failed_ && begun_ < pushed_; }

  // A pool's thread works the tasks not begun, one after the other, until there is none.
  void help() {
    std::unique_lock lock(mutex_);
    while (mayBegin()) workNext(lock);
    // Under the lock that push() takes: a task pushed from now on asks for a helper again.
    --helping_;
    if (stopped_ && helping_ == 0) done_.notify_all();  // the destructor may be waiting for this
  }

  // Works the next task not begun with the lock released. Called and returns with it held.
  void workNext(std::unique_lock<std::mutex>& lock) {
    const size_t index = begun_++;
    ++working_;
    Entry& entry = entries_[index % entries_.size()];
    lock.unlock();
    std::exception_ptr error;
    try {
      work_(index, entry.slot);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    --working_;
    entry.error = error;
    entry.done = true;
    if (error) failed_ = true;
    done_.notify_all();
  }

  ThreadPool& pool_;
  const unsigned helpers_;  // the pool's threads the ring works on, beside the caller
  Work work_;
  std::vector<Entry> entries_;  // a ring: task i lives in entry i % size
  size_t pushed_ = 0;           // tasks pushed; changed by the caller, under the lock
  size_t begun_ = 0;            // tasks a thread has begun
  size_t taken_ = 0;            // tasks taken; changed by the caller, under the lock
  unsigned helping_ = 0;        // helpers posted to the pool and not yet done
  size_t working_ = 0;          // tasks being worked
  bool failed_ = false;         // a task has thrown
  bool stopped_ = false;
  std::mutex mutex_;
  std::condition_variable done_;  // the caller waits here for a task, or for the last job
};
