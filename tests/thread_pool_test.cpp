// The pool and its ordered ring: tasks taken in the order pushed whichever thread finished
// first, the first fault in that order thrown, a fixed number of slots in hand, and a caller
// that works rather than waits.
#include "base/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/ordered_ring.h"

namespace {

struct Fault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Task i takes longer the smaller i % 4 is, so that the threads finish out of order.
void dawdle(size_t i) { std::this_thread::sleep_for(std::chrono::microseconds((4 - i % 4) * 200)); }

TEST(OrderedRing, TakesTheTasksInTheOrderPushedInSlotsOfItsOwn) {
  for (unsigned threads : {0u, 1u, 2u, 8u}) {
    SCOPED_TRACE(threads);
    ThreadPool pool(threads);
    EXPECT_EQ(pool.threads(), std::max(1u, threads));
    constexpr size_t kSlots = 3;
    std::mutex mutex;
    std::set<const size_t*> slots;
    OrderedRing<size_t> ring(pool, kSlots, [&](size_t i, size_t& slot) {
      dawdle(i);
      slot = i * 10;
      std::lock_guard lock(mutex);
      slots.insert(&slot);
    });
    std::vector<size_t> taken;
    for (size_t i = 0; i < 40; ++i) {
      if (ring.full()) ring.take([&](size_t& slot) { taken.push_back(slot); });
      ring.push();
    }
    EXPECT_TRUE(ring.full());
    while (ring.taken() < ring.pushed()) ring.take([&](size_t& slot) { taken.push_back(slot); });
    ASSERT_EQ(taken.size(), 40u);
    for (size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], i * 10);
    EXPECT_EQ(slots.size(), kSlots) << "the tasks live in the ring's slots and nowhere else";
  }
}

// Task 5 fails after the tasks behind it have failed: its fault is the one seen, after the
// tasks before it, and is seen again by any later take.
TEST(OrderedRing, ThrowsTheFirstFaultInOrder) {
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    ThreadPool pool(threads);
    OrderedRing<size_t> ring(pool, 8, [](size_t i, size_t& slot) {
      if (i == 5) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (i >= 5) throw Fault("задача " + std::to_string(i));
      slot = i;
    });
    for (size_t i = 0; i < 8; ++i) ring.push();
    for (size_t i = 0; i < 5; ++i) {
      size_t got = 99;
      ring.take([&](size_t& slot) { got = slot; });
      EXPECT_EQ(got, i);
    }
    for (int again = 0; again < 2; ++again) {
      try {
        ring.take([](size_t&) { ADD_FAILURE() << "a failed task taken"; });
        ADD_FAILURE() << "nothing thrown";
      } catch (const Fault& fault) {
        EXPECT_STREQ(fault.what(), "задача 5");
      }
    }
  }
}

// With no thread beside the caller's, each task is worked on the caller's thread as it is
// taken, none before.
TEST(OrderedRing, OneThreadWorksEachTaskWhenItIsTaken) {
  ThreadPool pool(1);
  EXPECT_FALSE(pool.post([] {}));
  const std::thread::id caller = std::this_thread::get_id();
  size_t taken = 0;
  OrderedRing<size_t> ring(pool, 4, [&](size_t i, size_t& slot) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    EXPECT_EQ(i, taken);
    slot = i;
  });
  for (size_t i = 0; i < 4; ++i) ring.push();
  for (; taken < 4; ++taken) ring.take([&](size_t& slot) { EXPECT_EQ(slot, taken); });
}

// The pool's only worker is held by another job: the caller works every task itself instead
// of waiting for it.
TEST(OrderedRing, TheCallerWorksWhileThePoolIsBusy) {
  ThreadPool pool(2);
  std::promise<void> release;
  ASSERT_TRUE(pool.post([held = release.get_future().share()] { held.wait(); }));
  const std::thread::id caller = std::this_thread::get_id();
  {
    OrderedRing<std::thread::id> ring(
        pool, 4, [](size_t, std::thread::id& slot) { slot = std::this_thread::get_id(); });
    for (size_t i = 0; i < 4; ++i) ring.push();
    for (size_t i = 0; i < 4; ++i)
      ring.take([&](const std::thread::id& worker) { EXPECT_EQ(worker, caller); });
    release.set_value();
  }
}

// A ring let go before its tasks are taken waits for those being worked, and begins no more.
TEST(OrderedRing, EndsWithTasksUntaken) {
  ThreadPool pool(4);
  std::atomic<size_t> worked{0};
  {
    OrderedRing<int> ring(pool, 16, [&](size_t, int&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      ++worked;
    });
    for (size_t i = 0; i < 16; ++i) ring.push();
    ring.take([](int&) {});
  }
  const size_t seen = worked;
  EXPECT_GE(seen, 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(worked, seen) << "a task was begun after the ring ended";
}

// A ring works on no more of the pool's threads at once than it asks for, the caller's among
// them, however many the pool has.
TEST(OrderedRing, WorksOnAsManyThreadsAsItAsksFor) {
  ThreadPool pool(6);
  for (unsigned threads : {1u, 2u, 3u}) {
    SCOPED_TRACE(threads);
    std::atomic<unsigned> working{0}, most{0};
    OrderedRing<int> ring(
        pool, 12,
        [&](size_t, int&) {
          const unsigned now = ++working;
          for (unsigned seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          --working;
        },
        threads);
    for (size_t i = 0; i < 60; ++i) {
      if (ring.full()) ring.take([](int&) {});
      ring.push();
    }
    while (ring.taken() < ring.pushed()) ring.take([](int&) {});
    EXPECT_LE(most, threads);
    EXPECT_GE(most, 1u);
  }
}

// A ring whose task failed ends only once the pool's jobs for it have left it, even those still
// queued behind another job; the pool then serves the next ring.
TEST(OrderedRing, RingsOneAfterAnotherShareAPool) {
  ThreadPool pool(3);
  std::promise<void> release;
  const std::shared_future<void> held = release.get_future().share();
  for (int worker = 0; worker < 2; ++worker) ASSERT_TRUE(pool.post([held] { held.wait(); }));
  {
    auto ring = std::make_unique<OrderedRing<int>>(pool, 4, [](size_t i, int&) {
      if (i == 1) throw Fault("задача 1");
    });
    for (size_t i = 0; i < 4; ++i) ring->push();
    ring->take([](int&) {});
    EXPECT_THROW(ring->take([](int&) {}), Fault);
    // The ring's end waits for its helpers, queued behind the held jobs.
    std::thread releaser([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      release.set_value();
    });
    ring.reset();
    releaser.join();
  }
  OrderedRing<size_t> next(pool, 8, [&](size_t i, size_t& slot) {
    dawdle(i);
    slot = i;
  });
  for (size_t i = 0; i < 8; ++i) next.push();
  for (size_t i = 0; i < 8; ++i) next.take([&](size_t& slot) { EXPECT_EQ(slot, i); });
}

TEST(ThreadPool, RunsEveryJobQueuedOnItsWorkersBeforeItEnds) {
  std::atomic<int> ran{0};
  std::atomic<int> onCaller{0};
  const std::thread::id caller = std::this_thread::get_id();
  {
    ThreadPool pool(3);
    EXPECT_EQ(pool.threads(), 3u);
    for (int i = 0; i < 200; ++i)
      ASSERT_TRUE(pool.post([&] {
        if (std::this_thread::get_id() == caller) ++onCaller;
        ++ran;
      }));
  }
  EXPECT_EQ(ran, 200);
  EXPECT_EQ(onCaller, 0);
}

}  // namespace
