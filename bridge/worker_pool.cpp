/*
 * Passes posted jobs through one locked queue to threads that take them in order and run them
 * unlocked, so a job may itself post.
 */
#include "bridge/worker_pool.h"

namespace nubo::bridge {

WorkerPool::WorkerPool(std::size_t maxThreads) : maxThreads_(maxThreads) {}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  threads_.clear();  // joins; queued jobs still run so that no request goes unanswered
}

void WorkerPool::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    // A notified thread counts as idle until it wakes, so idle_ is compared with the queue length:
    // one idle thread and two jobs start another.
    if (idle_ < jobs_.size() && threads_.size() < maxThreads_) threads_.emplace_back([this] { work(); });
  }
  wake_.notify_one();
}

void WorkerPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    --idle_;
    if (jobs_.empty()) return;  // stopping and drained
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}

}  // namespace nubo::bridge
