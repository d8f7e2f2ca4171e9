#pragma once

#include <chrono>

#include <glib.h>

#include "host/desktop/presence/idle_report.h"

namespace nubo::desktop {

// Tells when no input has come for `threshold`, and when input comes again, each with the
// moment of the last input (epoch milliseconds), from the X server's screen saver extension,
// which counts the time since the last key or pointer event. It asks the server only when the
// threshold can next be reached and, while idle, twice a second. Without an X11 display or
// the extension nothing is ever reported.
class XIdleWatch {
 public:
  XIdleWatch(std::chrono::milliseconds threshold, IdleReport report);
  ~XIdleWatch();
  XIdleWatch(const XIdleWatch&) = delete;
  XIdleWatch& operator=(const XIdleWatch&) = delete;

 private:
  static gboolean onCheck(gpointer self);
  void check();
  void checkAfter(std::chrono::milliseconds delay);

  std::chrono::milliseconds threshold_;
  IdleReport report_;
  void* display_ = nullptr;  // the X display GDK opened, when it is one
  bool idle_ = false;
  guint source_ = 0;
};

}  // namespace nubo::desktop
