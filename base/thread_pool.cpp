#include "base/thread_pool.h"

ThreadPool::ThreadPool(unsigned threads) : size_(threads < 2 ? 1 : threads) {
  try {
    workers_.reserve(size_ - 1);
  } catch (...) {
    // Each worker then grows the list, and one that cannot is not started.
  }
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  queued_.notify_all();
  for (std::thread& t : workers_) t.join();
}

bool ThreadPool::post(std::function<void()> job) noexcept {
  if (size_ < 2) return false;
  try {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    // A job that no idle worker takes starts one more, while the pool has fewer than its size:
    // a run that asks for few threads, a small book's, starts no more. Started by the caller
    // as it goes: a thread that starts the others is itself slow to get a core, and the first
    // jobs then wait 1-3 ms for any worker.
    if (jobs_.size() > idle_ && workers_.size() < size_ - 1) startWorker();
    if (workers_.empty()) {
      // None to do it: the job is the caller's.
      jobs_.pop_back();
      return false;
    }
  } catch (...) {
    return false;
  }
  queued_.notify_one();
  return true;
}

// Starts a worker, unless the system has no thread or memory for it: the pool goes on with
// those it has, as the caller works too. Called with the lock held.
void ThreadPool::startWorker() noexcept {
  try {
    workers_.emplace_back(&ThreadPool::work, this);
  } catch (...) {
  }
}

void ThreadPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    queued_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    --idle_;
    if (jobs_.empty()) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    // Let go of what the job holds before the lock is taken again.
    job = nullptr;
    lock.lock();
  }
}
