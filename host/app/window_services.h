#pragma once

#include "bridge/router.h"
#include "host/window/main_window.h"

namespace nubo::app {

// The main window's operations, reachable once the window exists: "window" "holdCloseRequests"
// {hold} and "destroy", and "app" "version".
class WindowServices {
 public:
  void attach(window::MainWindow* window) { window_ = window; }
  void registerOn(bridge::Router& router);

 private:
  window::MainWindow* window_ = nullptr;
};

}  // namespace nubo::app
