#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bridge/router.h"
#include "host/desktop/presence/idle_watch.h"
#include "host/desktop/presence/lock_watch.h"
#include "host/desktop/presence/presence_state.h"

namespace nubo::desktop {

// Service "presence": "watch" {lock, idleSeconds} follows the screen lock when `lock` is true
// and the time without input when `idleSeconds` is a number, and answers {away, since}. Each
// change goes to the page as "presence:away" {since} or "presence:back" {at}.
class PresenceService {
 public:
  using Emit = std::function<void(const std::string& channel, const bridge::Json& payload)>;
  explicit PresenceService(Emit emit) : emit_(std::move(emit)) {}
  void registerOn(bridge::Router& router);

 private:
  void watch(bool lock, std::optional<std::int64_t> idleSeconds);
  void tell(std::optional<PresenceChange> change);

  Emit emit_;
  PresenceState state_;
  std::unique_ptr<LockWatch> lock_;
  std::unique_ptr<IdleWatch> idle_;
  std::optional<std::int64_t> idleSeconds_;
};

}  // namespace nubo::desktop
