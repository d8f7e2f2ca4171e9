/*
 * Starts the Mutter watch first and creates the X one only when that reports itself unavailable.
 */
#include "idle_watch.h"

namespace nubo::desktop {

IdleWatch::IdleWatch(std::chrono::milliseconds threshold, IdleReport report) {
  mutter_ = std::make_unique<MutterIdleWatch>(threshold, report, [this, threshold, report] {
    x_ = std::make_unique<XIdleWatch>(threshold, report);
  });
}

}  // namespace nubo::desktop
