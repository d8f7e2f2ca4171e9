#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include <glib.h>

namespace nubo::desktop {

// Tells when no input has come for `threshold`, and when input comes again, each with the
// moment of the last input (epoch milliseconds), from the X server's screen saver extension,
// which counts the time since the last key or pointer event. It asks the server only when the
// threshold can next be reached and, while idle, twice a second. Without an X11 display or
// the extension nothing is ever reported.
class IdleWatch {
 public:
  using Report = std::function<void(bool idle, std::int64_t lastInput)>;
  IdleWatch(std::chrono::milliseconds threshold, Report report);
  ~IdleWatch();
  IdleWatch(const IdleWatch&) = delete;
  IdleWatch& operator=(const IdleWatch&) = delete;

 private:
  static gboolean onCheck(gpointer self);
  void check();
  void checkAfter(std::chrono::milliseconds delay);

  std::chrono::milliseconds threshold_;
  Report report_;
  void* display_ = nullptr;  // the X display GDK opened, when it is one
  bool idle_ = false;
  guint source_ = 0;
};

}  // namespace nubo::desktop
