/*
 * Checks the order in which a Lane runs posted jobs on its own threads: reads may overlap, while a
 * write waits for earlier jobs and holds back later ones. Jobs report through promises and
 * atomics, and several tests close the lane's scope first, because its destructor waits for the
 * jobs still due.
 */
#include "ipc/lane.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace tornivex::ipc {
namespace {

// Bounded waits, so a lane that queues wrongly fails instead of hanging.
bool arrives(std::shared_future<void> event) {
  return event.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
}

// Two jobs that each wait for the other: both must run at once.
void expect_side_by_side(Lane& lane, Access first, Access second) {
  std::promise<void> a_ran, b_ran;
  std::promise<bool> a_saw_b, b_saw_a;
  std::shared_future<void> a_event = a_ran.get_future(), b_event = b_ran.get_future();
  // Each job announces itself before waiting. Run one after the other, the first would time out
  // and report false.
  lane.post([&] { a_ran.set_value(); a_saw_b.set_value(arrives(b_event)); }, first);
  lane.post([&] { b_ran.set_value(); b_saw_a.set_value(arrives(a_event)); }, second);
  EXPECT_TRUE(a_saw_b.get_future().get());
  EXPECT_TRUE(b_saw_a.get_future().get());
}

TEST(Lane, AGrowingLaneNeverQueuesAJobBehindABusyThread) {
  Lane lane(1, true);
  expect_side_by_side(lane, Access::Free, Access::Free);
}

TEST(Lane, ReadsRunSideBySide) {
  Lane lane(2, false);
  expect_side_by_side(lane, Access::Read, Access::Read);
}

TEST(Lane, JobsSeeEveryEarlierWrite) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future();
  std::atomic<int> step = 0;
  std::atomic<bool> read_after_write = false, write_after_read = false;
  {
    Lane lane(4, false);
    // step goes 0, 1, 2, one value per job, so each later job can tell whether its predecessor
    // finished.
    lane.post([&] { arrives(released); step = 1; }, Access::Write);
    lane.post([&] {
      read_after_write = step == 1;
      // Keeps the read unfinished for a while, so a write that did not wait would still find 1.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      step = 2;
    }, Access::Read);
    lane.post([&] { write_after_read = step == 2; }, Access::Write);
    // A lane that let the read or the second write start early shows it here.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    release.set_value();
  }
  EXPECT_TRUE(read_after_write);
  EXPECT_TRUE(write_after_read);
}

TEST(Lane, EveryPostedJobRunsBeforeTheLaneEnds) {
  std::atomic<int> ran = 0;
  {
    Lane lane(2, false);
    for (int i = 0; i < 100; ++i) lane.post([&ran] { ++ran; }, i % 10 ? Access::Read : Access::Write);
  }
  EXPECT_EQ(ran, 100);
}

TEST(Lane, AbandonedJobsNeverRun) {
  std::promise<void> started, release;
  std::shared_future<void> released = release.get_future();
  std::atomic<bool> second_ran = false;
  {
    Lane lane(1, false);
    lane.post([&] { started.set_value(); arrives(released); });
    lane.post([&] { second_ran = true; });
    // The first job must be running before the abandon, or it would be dropped as pending too.
    started.get_future().wait();
    lane.abandon_pending();
    // Released only after the abandon; earlier, the single thread could pick up the second job.
    release.set_value();
  }
  EXPECT_FALSE(second_ran);
}

}  // namespace
}  // namespace tornivex::ipc
