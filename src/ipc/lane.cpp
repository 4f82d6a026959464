#include "ipc/lane.h"

#include <system_error>

namespace tornivex::ipc {

Lane::Lane(unsigned threads, bool grows) : grows_(grows) {
  std::lock_guard lock(mutex_);
  for (unsigned i = 0; i < threads; ++i) start_thread();
}

Lane::~Lane() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (auto& t : threads_) t.join();
}

void Lane::post(std::function<void()> job, Access access) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(job), access});
    if (grows_ && jobs_.size() > idle_) start_thread();
  }
  changed_.notify_all();
}

void Lane::abandon_pending() {
  std::deque<Job> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(jobs_);
  }
  // `dropped` ends here, outside the lock: a capture's destructor may post.
}

// Called with the mutex held.
bool Lane::can_start(const Job& job) const {
  switch (job.access) {
    case Access::Free:
      return true;
    case Access::Read:
      return !writing_;
    case Access::Write:
      return running_ == 0;
  }
  return false;
}

// Called with the mutex held.
void Lane::start_thread() {
  try {
    threads_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    // No thread to spare: the job waits for a busy one to finish.
  }
}

void Lane::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    changed_.wait(lock, [this] { return (stopping_ && jobs_.empty()) || (!jobs_.empty() && can_start(jobs_.front())); });
    --idle_;
    if (jobs_.empty()) return;  // stopping, and nothing left to run
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    ++running_;
    if (job.access == Access::Write) writing_ = true;
    // The next job may be able to start beside this one.
    if (!jobs_.empty()) changed_.notify_all();
    lock.unlock();
    job.run();
    job.run = nullptr;  // its captures end before the next job may start
    lock.lock();
    --running_;
    if (job.access == Access::Write) writing_ = false;
    changed_.notify_all();
  }
}

}  // namespace tornivex::ipc
