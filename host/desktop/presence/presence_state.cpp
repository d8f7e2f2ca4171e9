/*
 * Keeps a start time for each cause and returns a change only when the first cause begins or the
 * last one ends.
 */
#include "presence_state.h"

namespace nubo::desktop {

std::optional<PresenceChange> PresenceState::begin(AbsenceCause cause, std::int64_t at) {
  auto& since = slot(cause);
  if (since) return std::nullopt;  // the same absence, told again
  const bool wasAway = away();
  since = at;
  // With idle since 1000 and a lock at 5000, the lock returns nothing and since() stays 1000, even
  // if idle ends first.
  if (wasAway) return std::nullopt;
  reportedSince_ = at;
  return PresenceChange{.away = true, .at = at};
}

std::optional<PresenceChange> PresenceState::end(AbsenceCause cause, std::int64_t at) {
  auto& since = slot(cause);
  if (!since) return std::nullopt;
  since.reset();
  if (away()) return std::nullopt;
  reportedSince_.reset();
  return PresenceChange{.away = false, .at = at};
}

}  // namespace nubo::desktop
