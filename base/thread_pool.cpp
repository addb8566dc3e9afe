#include "base/thread_pool.h"

ThreadPool::ThreadPool(unsigned threads) {
  // Started here, all of them: a thread that starts the others is itself slow to get a core
  // while the caller goes on, and the first jobs then wait 1-3 ms for any worker.
  if (threads < 2) return;
  try {
    workers_.reserve(threads - 1);
    for (unsigned i = 1; i < threads; ++i) workers_.emplace_back(&ThreadPool::work, this);
  } catch (...) {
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
  if (workers_.empty()) return false;
  try {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  } catch (...) {
    return false;
  }
  queued_.notify_one();
  return true;
}

void ThreadPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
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
