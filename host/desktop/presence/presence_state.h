#pragma once

#include <cstdint>
#include <optional>

namespace nubo::desktop {

// Why the user counts as away from the desk.
enum class AbsenceCause { lock, idle };

// A change of the user's presence: away since `at`, or back at `at` (epoch milliseconds).
struct PresenceChange {
  bool away;
  std::int64_t at;
  bool operator==(const PresenceChange&) const = default;
};

// Joins the causes of absence into one: the user is away while any cause holds, from the
// moment the first one began, and back when the last one has ended.
class PresenceState {
 public:
  std::optional<PresenceChange> begin(AbsenceCause cause, std::int64_t at);
  std::optional<PresenceChange> end(AbsenceCause cause, std::int64_t at);

  bool away() const { return lockSince_ || idleSince_; }
  // The start of the absence that was reported, while away.
  std::optional<std::int64_t> since() const { return reportedSince_; }

 private:
  std::optional<std::int64_t>& slot(AbsenceCause cause) { return cause == AbsenceCause::lock ? lockSince_ : idleSince_; }

  std::optional<std::int64_t> lockSince_;
  std::optional<std::int64_t> idleSince_;
  std::optional<std::int64_t> reportedSince_;
};

}  // namespace nubo::desktop
