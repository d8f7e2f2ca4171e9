/*
 * Checks the pacing of progress reports with a clock the test moves by hand. Each case is a
 * timetable of byte counts fed to a pacer. The reports are compared once before flush() and once
 * after it, and their sum must equal the bytes fed in.
 */
#include <cctype>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "update/progress_pacer.h"

namespace nubo::update {
namespace {

using std::chrono::milliseconds;

struct Piece {
  int atMs;
  std::uint64_t bytes;
};

struct Case {
  const char* name;
  std::vector<Piece> pieces;
  // Reports made while the pieces arrive, then the one flush() adds (0 when nothing was left).
  std::vector<std::uint64_t> reports;
  std::uint64_t flushed;
};

class ProgressPacerTest : public testing::TestWithParam<Case> {};

TEST_P(ProgressPacerTest, ReportsAtMostOncePerFrameAndLosesNoByte) {
  const Case& c = GetParam();
  std::chrono::steady_clock::time_point now{};
  std::vector<std::uint64_t> reports;
  // The clock is passed in as a function reading `now`, so moving `now` is all it takes to let
  // time pass; nothing sleeps and the outcome does not depend on the machine.
  ProgressPacer pacer([&](std::uint64_t bytes) { reports.push_back(bytes); }, ProgressPacer::kFrame,
                      [&] { return now; });
  for (const Piece& piece : c.pieces) {
    // atMs counts from the start of the case, not from the previous piece, and the clock must be
    // set before add(). In the burst case 15 ms after a report is still too early, while in the
    // next case 16 ms is enough.
    now = std::chrono::steady_clock::time_point{} + milliseconds(piece.atMs);
    pacer.add(piece.bytes);
  }
  // Compared before flush(), so that a report which came too late cannot be mistaken for the
  // flushed rest.
  EXPECT_EQ(reports, c.reports);
  pacer.flush();
  std::vector<std::uint64_t> expected = c.reports;
  if (c.flushed != 0) expected.push_back(c.flushed);
  EXPECT_EQ(reports, expected);

  std::uint64_t sent = 0;
  for (const Piece& piece : c.pieces) sent += piece.bytes;
  EXPECT_EQ(std::accumulate(reports.begin(), reports.end(), std::uint64_t{0}), sent);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, ProgressPacerTest,
    testing::Values(
        Case{"nothing", {}, {}, 0},
        Case{"one piece is reported at once", {{0, 500}}, {500}, 0},
        Case{"a burst within a frame waits for the flush", {{0, 1}, {1, 2}, {5, 3}, {15, 4}}, {1}, 9},
        Case{"a piece a frame later reports everything since", {{0, 1}, {10, 2}, {16, 3}, {20, 4}}, {1, 5}, 4},
        Case{"slow pieces are each reported", {{0, 7}, {100, 8}, {200, 9}}, {7, 8, 9}, 0},
        Case{"the frame counts from the last report, not the last piece",
             {{0, 1}, {15, 1}, {17, 1}, {30, 1}, {33, 1}},
             {1, 2, 2},
             0},
        Case{"empty pieces report nothing", {{0, 0}, {50, 0}}, {}, 0}),
    [](const testing::TestParamInfo<Case>& info) {
      // GoogleTest accepts only letters, digits and underscores here, and names must stay unique
      // after the replacement.
      std::string name;
      for (const char* c = info.param.name; *c != '\0'; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

}  // namespace
}  // namespace nubo::update
