/*
 * Turns the page's "watch" request into running watches, and their reports into events for the
 * page. The callbacks of the watches feed PresenceState, which joins the causes, and `tell` emits
 * only the changes it returns. The request is handled on the main thread, and the state it shares
 * with those callbacks has no lock.
 */
#include "presence_service.h"

#include <chrono>

#include "bridge/arguments.h"
#include "host/platform/epoch_ms.h"

namespace nubo::desktop {

namespace {

// Longer than a day without input is no setting anyone means; it also keeps the milliseconds
// far inside what the main loop's timers take.
constexpr std::int64_t kLongestIdleSeconds = 24 * 60 * 60;

}  // namespace

void PresenceService::registerOn(bridge::Router& router) {
  router.add(
      "presence", "watch",
      [this](const bridge::Call& call) -> bridge::Reply {
        auto lock = bridge::optionalBool(call.args, "lock");
        if (!lock) return std::unexpected(std::move(lock.error()));
        std::optional<std::int64_t> idleSeconds;
        // Absent and null both mean that idle time is not to be followed.
        if (call.args.is_object() && call.args.contains("idleSeconds") && !call.args["idleSeconds"].is_null()) {
          auto seconds = bridge::requireInteger(call.args, "idleSeconds");
          if (!seconds) return std::unexpected(std::move(seconds.error()));
          // Both ends are allowed: 1 and 86400 pass, 0 and 86401 are refused before any watch is
          // touched.
          if (*seconds < 1 || *seconds > kLongestIdleSeconds)
            return std::unexpected(bridge::Failure{bridge::FailureCode::invalidArgument,
                                                   "invalid arguments: `idleSeconds` must be from 1 to 86400",
                                                   std::nullopt});
          idleSeconds = *seconds;
        }
        // Applied before the answer is built, so a cause that is switched off here no longer
        // counts in `away`.
        watch(lock->value_or(false), idleSeconds);
        bridge::Json answer = {{"away", state_.away()}, {"since", nullptr}};
        if (auto since = state_.since()) answer["since"] = *since;
        return answer;
      },
      bridge::Runs::onMainThread);
}

// Repeating the same settings keeps the running watches and any absence under way. Switching a
// source off also ends its cause, because nobody would report that end later and the user would
// stay away for good.
void PresenceService::watch(bool lock, std::optional<std::int64_t> idleSeconds) {
  if (!lock) {
    lock_.reset();
    tell(state_.end(AbsenceCause::lock, platform::epochMs()));
  } else if (!lock_) {
    lock_ = std::make_unique<LockWatch>([this](bool locked) {
      tell(locked ? state_.begin(AbsenceCause::lock, platform::epochMs()) : state_.end(AbsenceCause::lock, platform::epochMs()));
    });
  }
  if (idleSeconds == idleSeconds_) return;
  idleSeconds_ = idleSeconds;
  // The old watch goes before its cause is ended, so it cannot begin it again. Going from 300 to
  // 600 seconds while idle thus emits "presence:back", unless the lock still holds, and the new
  // watch starts afresh.
  idle_.reset();
  tell(state_.end(AbsenceCause::idle, platform::epochMs()));
  if (!idleSeconds) return;
  idle_ = std::make_unique<IdleWatch>(std::chrono::seconds(*idleSeconds), [this](bool idle, std::int64_t lastInput) {
    tell(idle ? state_.begin(AbsenceCause::idle, lastInput) : state_.end(AbsenceCause::idle, lastInput));
  });
}

void PresenceService::tell(std::optional<PresenceChange> change) {
  if (!change) return;
  if (change->away)
    emit_("presence:away", {{"since", change->at}});
  else
    emit_("presence:back", {{"at", change->at}});
}

}  // namespace nubo::desktop
