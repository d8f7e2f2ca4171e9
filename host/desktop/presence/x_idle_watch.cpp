/*
 * Polls the X server for the time since the last input and reports when it crosses the threshold
 * in either direction. The constructor checks at once, so a report can come before it returns.
 * Each completed check arms one timer for the next, and the destructor removes the pending one by
 * its id.
 */
#include "x_idle_watch.h"

#include <algorithm>

#include <X11/extensions/scrnsaver.h>
#include <gdk/gdkx.h>

#include "host/platform/epoch_ms.h"

namespace nubo::desktop {

namespace {

// How soon a return is noticed while idle.
constexpr std::chrono::milliseconds kWhileIdle{500};
// A check never comes sooner than this, however near the threshold is.
constexpr std::chrono::milliseconds kShortest{50};

}  // namespace

XIdleWatch::XIdleWatch(std::chrono::milliseconds threshold, IdleReport report)
    : threshold_(threshold), report_(std::move(report)) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return;
  Display* x = gdk_x11_display_get_xdisplay(display);
  int event = 0;
  int error = 0;
  if (!XScreenSaverQueryExtension(x, &event, &error)) return;
  display_ = x;
  check();
}

XIdleWatch::~XIdleWatch() {
  if (source_) g_source_remove(source_);
}

gboolean XIdleWatch::onCheck(gpointer data) {
  auto* self = static_cast<XIdleWatch*>(data);
  // This timer ends with the return value below, so its id is dropped first; check() then stores
  // the id of the next one.
  self->source_ = 0;
  self->check();
  return G_SOURCE_REMOVE;
}

void XIdleWatch::checkAfter(std::chrono::milliseconds delay) {
  source_ = g_timeout_add(static_cast<guint>(std::max(delay, kShortest).count()), onCheck, this);
}

void XIdleWatch::check() {
  auto* x = static_cast<Display*>(display_);
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  if (!info) return;
  XScreenSaverQueryInfo(x, DefaultRootWindow(x), info);
  const std::chrono::milliseconds idleFor{info->idle};
  XFree(info);
  const auto lastInput = platform::epochMs() - idleFor.count();
  const bool idle = idleFor >= threshold_;
  if (idle != idle_) {
    idle_ = idle;
    report_(idle, lastInput);
  }
  // With a threshold of 300000 and 120000 idle, the next check comes after 180000 ms, the earliest
  // that idle can be reached. Input in between only makes that check arm another wait.
  checkAfter(idle ? kWhileIdle : threshold_ - idleFor);
}

}  // namespace nubo::desktop
