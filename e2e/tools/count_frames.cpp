// Counts the frames that reach the X screen over a number of seconds: every time something is
// drawn into the screen after the last count, the X server reports damage once. What the test
// measures is what a user's machine pays for, a frame drawn, whatever inside the web view made it.
// Usage: nubo-count-frames <seconds>; prints the count.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <seconds>\n", argv[0]);
    return 2;
  }
  const double seconds = std::atof(argv[1]);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  int eventBase = 0, errorBase = 0;
  if (!XDamageQueryExtension(display, &eventBase, &errorBase)) {
    std::fprintf(stderr, "the display has no damage extension\n");
    return 1;
  }
  // The root window's damage covers every window drawn on the screen.
  Damage damage = XDamageCreate(display, DefaultRootWindow(display), XDamageReportNonEmpty);
  XSync(display, False);

  long frames = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != eventBase + XDamageNotify) continue;
      ++frames;
      // Emptying the damage makes the next drawing report again.
      XDamageSubtract(display, damage, None, None);
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    poll(&connection, 1, static_cast<int>(left.count()));
  }
  std::printf("%ld\n", frames);
  XDamageDestroy(display, damage);
  XCloseDisplay(display);
  return 0;
}
