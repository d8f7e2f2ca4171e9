#pragma once

#include <chrono>
#include <memory>

#include "host/desktop/presence/idle_report.h"
#include "host/desktop/presence/mutter_idle_watch.h"
#include "host/desktop/presence/x_idle_watch.h"

namespace nubo::desktop {

// The time without input from the best source the desktop has: GNOME's idle monitor where it
// runs (it alone sees the input of a Wayland session), else the X server's screen saver
// extension. Nothing is reported where neither exists.
class IdleWatch {
 public:
  IdleWatch(std::chrono::milliseconds threshold, IdleReport report);

 private:
  std::unique_ptr<XIdleWatch> x_;
  // Declared last, so it goes first: a call back from it cannot meet a half-destroyed watch.
  std::unique_ptr<MutterIdleWatch> mutter_;
};

}  // namespace nubo::desktop
