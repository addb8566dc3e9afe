#include "base/cores.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace {

TEST(AvailableCores, FollowsTheAffinityMask) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  unsigned cores = availableCores();
  // On one core a document is parsed on the caller's thread, and deflated on a thread more.
  unsigned parse = runThreads(0), pool = poolThreads(0);
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(cores, 1u) << "taskset -c 0 must give one worker";
  EXPECT_EQ(parse, 1u);
  EXPECT_EQ(pool, 2u);
  EXPECT_EQ(poolThreads(3), 3u) << "a count given is taken as it is";
  EXPECT_EQ(availableCores(), static_cast<unsigned>(CPU_COUNT(&saved)));
}

}  // namespace
