/*
 * Puts the window operations on the router as lambdas that hold `this`, so this object must
 * outlive their use. Those touching the window run on the main thread.
 */
#include "window_services.h"

#include "bridge/arguments.h"

namespace nubo::app {

void WindowServices::registerOn(bridge::Router& router) {
  router.add("app", "version", [this](const bridge::Call&) -> bridge::Reply { return version_; });
  router.add(
      "window", "holdCloseRequests",
      [this](const bridge::Call& call) -> bridge::Reply {
        auto hold = bridge::optionalBool(call.args, "hold");
        if (!hold) return std::unexpected(std::move(hold.error()));
        // Without a value, `hold` means true. Before a window is attached the call does nothing
        // and still succeeds.
        if (window_) window_->holdCloseRequests(hold->value_or(true));
        return nullptr;
      },
      bridge::Runs::onMainThread);
  router.add(
      "window", "destroy",
      [this](const bridge::Call&) -> bridge::Reply {
        if (window_) window_->destroy();
        return nullptr;
      },
      bridge::Runs::onMainThread);
}

}  // namespace nubo::app
