#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads that run jobs beside the caller's. The caller counts as one of them: it works on
// what it waits for itself (see OrderedRing), so a pool of one starts no thread at all. A run
// has one, sized by poolThreads: its document's parse, the deflating of its jars and their
// flush all work on it, one after the other. It must outlive every ring that uses it.
class ThreadPool {
 public:
  // Works on up to threads - 1 workers, each started when a job comes that no idle worker
  // takes, and kept until the pool ends. Out of threads or of memory for them, the pool goes on
  // with those it has: fewer only make the work slower, as the caller works too.
  explicit ThreadPool(unsigned threads);
  // Lets the workers run the jobs queued, then joins them.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // The threads that may work, the caller's included.
  unsigned threads() const { return size_; }
  // Queues job for a worker. Returns false when there is none, or no memory to queue it: the
  // job is then the caller's to do.
  bool post(std::function<void()> job) noexcept;

 private:
  void startWorker() noexcept;
  void work();

  const unsigned size_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::function<void()>> jobs_;
  unsigned idle_ = 0;  // workers waiting for a job
  bool stop_ = false;
  std::vector<std::thread> workers_;
};
