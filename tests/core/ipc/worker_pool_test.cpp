#include "ipc/worker_pool.h"

#include <chrono>
#include <future>

#include <gtest/gtest.h>

namespace tornivex::ipc {
namespace {

TEST(WorkerPool, AJobNeverWaitsBehindABusyThread) {
  std::promise<void> second_ran;
  std::promise<bool> first_saw_second;
  {
    WorkerPool pool(1);
    pool.post([&] {
      // Bounded wait, so a pool that queued the second job fails instead of hanging.
      auto ran = second_ran.get_future();
      first_saw_second.set_value(ran.wait_for(std::chrono::seconds(30)) == std::future_status::ready);
    });
    pool.post([&second_ran] { second_ran.set_value(); });
  }
  EXPECT_TRUE(first_saw_second.get_future().get());
}

TEST(WorkerPool, EveryPostedJobRunsBeforeThePoolEnds) {
  std::atomic<int> ran = 0;
  {
    WorkerPool pool(2);
    for (int i = 0; i < 100; ++i) pool.post([&ran] { ++ran; });
  }
  EXPECT_EQ(ran, 100);
}

}  // namespace
}  // namespace tornivex::ipc
