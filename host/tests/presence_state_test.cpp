/*
 * Feeds PresenceState sequences of begin and end calls and compares what each call returns. The
 * table covers overlapping, repeated and unmatched causes, while the last test reads away() and
 * since() between the calls. Times are plain numbers passed in, so no clock is involved.
 */
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "host/desktop/presence/presence_state.h"

namespace nubo::desktop {
namespace {

struct Event {
  bool begins;
  AbsenceCause cause;
  std::int64_t at;
};

// Holds one expected change per event, in the same order; none marks an event that must report
// nothing.
struct Case {
  const char* name;
  std::vector<Event> events;
  std::vector<std::optional<PresenceChange>> changes;
};

constexpr auto lock = AbsenceCause::lock;
constexpr auto idle = AbsenceCause::idle;
constexpr std::nullopt_t none = std::nullopt;
PresenceChange away(std::int64_t at) { return {.away = true, .at = at}; }
PresenceChange back(std::int64_t at) { return {.away = false, .at = at}; }

// googletest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const Case& value, std::ostream* out) { *out << value.name; }

class PresenceStateTest : public testing::TestWithParam<Case> {};

TEST_P(PresenceStateTest, ReportsOneAbsenceFromItsFirstCauseToItsLast) {
  PresenceState state;
  std::vector<std::optional<PresenceChange>> seen;
  for (const auto& event : GetParam().events)
    seen.push_back(event.begins ? state.begin(event.cause, event.at) : state.end(event.cause, event.at));
  EXPECT_EQ(seen, GetParam().changes);
}

// In LockThenEarlierIdleKeepsTheReportedStart, lock at 10 reports away(10). Idle then begins with
// the earlier time 3, but the start is already reported, so nothing follows. Unlocking at 40
// leaves idle active, and only its end at 45 reports back(45).
INSTANTIATE_TEST_SUITE_P(
    Causes, PresenceStateTest,
    testing::Values(
        Case{"LockAndUnlock", {{true, lock, 10}, {false, lock, 50}}, {away(10), back(50)}},
        Case{"SignalRepeated", {{true, lock, 10}, {true, lock, 20}, {false, lock, 50}, {false, lock, 60}},
             {away(10), none, back(50), none}},
        Case{"IdleThenLockEndsWithTheLast",
             {{true, idle, 5}, {true, lock, 10}, {false, idle, 30}, {false, lock, 50}},
             {away(5), none, none, back(50)}},
        Case{"LockThenEarlierIdleKeepsTheReportedStart",
             {{true, lock, 10}, {true, idle, 3}, {false, lock, 40}, {false, idle, 45}},
             {away(10), none, none, back(45)}},
        Case{"ReturnWithoutAbsence", {{false, idle, 10}}, {none}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The start stays 7 when lock joins at 9, and is cleared once both causes have ended.
TEST(PresenceState, KnowsSinceWhenWhileAway) {
  PresenceState state;
  state.begin(idle, 7);
  state.begin(lock, 9);
  EXPECT_TRUE(state.away());
  EXPECT_EQ(state.since(), 7);
  state.end(idle, 10);
  state.end(lock, 11);
  EXPECT_FALSE(state.away());
  EXPECT_EQ(state.since(), std::nullopt);
}

}  // namespace
}  // namespace nubo::desktop
