#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "host/platform/gobject_ptr.h"

namespace nubo::app {

// Nubo runs once per user: two windows on one database would overwrite each other's changes.
// The first start owns the application's name on the session bus; a later start asks that one
// to bring its window to the front and ends. Without a session bus every start runs alone.
class SingleInstance {
 public:
  // `perConfigFolder` scopes the name to the user's configuration folder, so that programs
  // given folders of their own (as the end-to-end tests give each test) do not meet.
  explicit SingleInstance(bool perConfigFolder);
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when another start owns the name and has been asked to show its window.
  bool handedOver() const { return handedOver_; }

  // The window a later start brings to the front. Only that one: the program has other
  // toplevels (the status icon's stand-in window, menus) that must never take the focus.
  void presentOnRequest(GtkWindow* window) { window_ = window; }

  // Gives the name up and waits until the bus has taken it back, so that a new version started
  // in this one's place owns it instead of handing over to a program that is ending.
  void release();

 private:
  static void presentWindow(GApplication*, gpointer self);

  platform::GObjectPtr<GApplication> application_;
  GtkWindow* window_ = nullptr;
  bool handedOver_ = false;
};

}  // namespace nubo::app
