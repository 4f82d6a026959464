#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tornivex::ipc {

// How a job shares its lane with the others.
enum class Access {
  Free,   // never in the way of another job
  Read,   // runs beside other reads, never beside a write
  Write,  // runs alone
};

// Threads that run jobs off the window's thread. Jobs start in the order
// they were posted: a read posted after a write starts once the write has
// ended, so it sees what the write did. A growing lane starts one more thread
// whenever every thread is busy, so a job never waits behind another.
class Lane {
 public:
  Lane(unsigned threads, bool grows);
  // Runs what is still queued, then joins the threads.
  ~Lane();
  Lane(const Lane&) = delete;
  Lane& operator=(const Lane&) = delete;

  void post(std::function<void()> job, Access access = Access::Free);
  // Drops the jobs not yet started (their captures are released here); the
  // running ones end as they would.
  void abandon_pending();

 private:
  struct Job {
    std::function<void()> run;
    Access access;
  };
  bool can_start(const Job& job) const;
  void start_thread();
  void work();

  const bool grows_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  unsigned idle_ = 0;      // threads waiting for a job
  std::size_t running_ = 0;
  bool writing_ = false;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tornivex::ipc
