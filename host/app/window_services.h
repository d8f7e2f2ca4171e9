#pragma once

#include <string>
#include <utility>

#include "bridge/router.h"
#include "host/window/main_window.h"

namespace nubo::app {

// The main window's operations, reachable once the window exists: "window" "holdCloseRequests"
// {hold} and "destroy", and "app" "version".
class WindowServices {
 public:
  // `version` is what "app" "version" answers: the version this program runs as.
  explicit WindowServices(std::string version) : version_(std::move(version)) {}

  void attach(window::MainWindow* window) { window_ = window; }
  void registerOn(bridge::Router& router);

 private:
  const std::string version_;
  window::MainWindow* window_ = nullptr;
};

}  // namespace nubo::app
