#include "main_thread.h"

#include <glib.h>

namespace nubo::platform {

void MainThreadQueue::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  if (!scheduled_) {
    scheduled_ = true;
    // Always through an idle source: g_main_context_invoke() would run the task right here
    // on the posting thread whenever it can acquire the context.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, &MainThreadQueue::drain, this, nullptr);
    g_source_attach(source, nullptr);
    g_source_unref(source);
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
