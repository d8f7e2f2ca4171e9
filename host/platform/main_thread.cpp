#include "main_thread.h"

#include <glib.h>

namespace nubo::platform {

void MainThreadQueue::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  if (!scheduled_) {
    scheduled_ = true;
    g_main_context_invoke(nullptr, &MainThreadQueue::drain, this);
  }
}

int MainThreadQueue::drain(void* self) {
  auto& queue = *static_cast<MainThreadQueue*>(self);
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(queue.mutex_);
    batch.swap(queue.tasks_);
    queue.scheduled_ = false;
  }
  for (auto& task : batch) task();
  return G_SOURCE_REMOVE;
}

}  // namespace nubo::platform
