#include "window_services.h"

#include "identity/identity.h"

namespace nubo::app {

void WindowServices::registerOn(bridge::Router& router) {
  router.add("app", "version", [](const bridge::Call&) -> bridge::Reply { return identity::kVersion; });
  router.add(
      "window", "holdCloseRequests",
      [this](const bridge::Call& call) -> bridge::Reply {
        if (window_) window_->holdCloseRequests(call.args.value("hold", true));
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
