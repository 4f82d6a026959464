#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tornivex::ipc {

// Threads that run the asynchronous commands' work. A job never waits behind
// another: when every thread is busy, one more is started, and it stays for
// later jobs.
class WorkerPool {
 public:
  // Starts `threads` threads at once.
  explicit WorkerPool(unsigned threads = 4);
  // Runs what was posted, then stops the threads.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void post(std::function<void()> job);

 private:
  void start_thread();
  void work();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  unsigned idle_ = 0;  // threads waiting for a job
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tornivex::ipc
