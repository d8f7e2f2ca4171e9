#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace nubo::platform {

// Hands work from any thread to the GLib main loop, in the order it was posted: a download's
// progress events must reach the page before the reply that follows them.
class MainThreadQueue {
 public:
  void post(std::function<void()> task);

 private:
  static int drain(void* self);

  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool scheduled_ = false;
};

}  // namespace nubo::platform
