/*
 * Tests the parsing and ordering of versions. Pairs of texts are parsed and compared in both
 * directions, and further tests cover equality, the way back to text, and malformed input, which
 * must be refused with a message.
 */
#include <gtest/gtest.h>

#include "update/version.h"

namespace nubo::update {
namespace {

struct Precedence {
  const char* lower;
  const char* higher;
};

class VersionPrecedence : public ::testing::TestWithParam<Precedence> {};

TEST_P(VersionPrecedence, RanksTheFirstBelowTheSecond) {
  auto lower = parseVersion(GetParam().lower);
  auto higher = parseVersion(GetParam().higher);
  // The message is built only when the assertion fails, so one side is known to hold an error; if
  // the lower one parsed, it is the higher one's.
  ASSERT_TRUE(lower && higher) << (lower ? higher.error() : lower.error());
  EXPECT_LT(*lower, *higher);
  // The reverse is checked too, since an ordering that answered "less" both ways would pass the
  // first check alone.
  EXPECT_GT(*higher, *lower);
}

// The pairs step through the rules one at a time: core numbers, pre-release below release,
// identifiers within a pre-release, then build metadata. "beta.2" below "beta.11" and "+2" below
// "+10" would fail if digits were compared as text.
INSTANTIATE_TEST_SUITE_P(Versions, VersionPrecedence,
                         ::testing::Values(Precedence{"0.4.0", "0.4.1"}, Precedence{"0.4.9", "0.5.0"},
                                           Precedence{"9.0.0", "10.0.0"},  // numbers, not texts
                                           Precedence{"0.4.0-beta.1", "0.4.0"},
                                           Precedence{"0.4.0", "0.4.1-beta.1"},
                                           Precedence{"1.0.0-alpha", "1.0.0-alpha.1"},
                                           Precedence{"1.0.0-alpha.1", "1.0.0-alpha.beta"},
                                           Precedence{"1.0.0-alpha.beta", "1.0.0-beta"},
                                           Precedence{"1.0.0-beta.2", "1.0.0-beta.11"},
                                           Precedence{"1.0.0-beta.11", "1.0.0-rc.1"},
                                           Precedence{"1.0.0-rc.1", "1.0.0"},
                                           Precedence{"1.0.0-rc.1+build.9", "1.0.0"},  // pre-release before build
                                           Precedence{"1.0.0", "1.0.0+7"},             // build metadata breaks the tie
                                           Precedence{"1.0.0-rc.1", "1.0.0-rc.1+b"},
                                           Precedence{"1.0.0+2", "1.0.0+10"},
                                           Precedence{"1.0.0+99", "1.0.0+a"},
                                           Precedence{"1.0.0+a", "1.0.0+a.1"}),
                         [](const auto& info) {
                           // The first pair becomes "0_4_0_below_0_4_1". Since '.', '-' and '+'
                           // all turn into '_', two pairs differing only in those marks would
                           // clash.
                           std::string name = std::string(info.param.lower) + "_below_" + info.param.higher;
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST(Version, EqualVersionsIncludingBuildMetadata) {
  EXPECT_EQ(*parseVersion("1.2.3-rc.1+b.5"), *parseVersion("1.2.3-rc.1+b.5"));
  // Build metadata may have leading zeros, and text() must give back "05" rather than "5".
  EXPECT_EQ(parseVersion("1.2.3-rc.1+b.05")->text(), "1.2.3-rc.1+b.05");
}

TEST(Version, RefusesWhatIsNotASemanticVersion) {
  // The last entry is 2^64, one more than a 64-bit number can hold. In "1.0.0 " the space becomes
  // part of the patch number and is refused there.
  for (const char* text : {"", "1.0", "1.0.0.0", "01.0.0", "1.0.0-01", "1.0.0-", "1.0.0+", "1.0.0-a..b", "a.b.c",
                           "1.0.0 ", "v1.0.0", "1.0.0-a_b", "18446744073709551616.0.0"}) {
    auto version = parseVersion(text);
    // version->text() is evaluated only if the expectation fails, which is exactly when there is a
    // value to print.
    EXPECT_FALSE(version) << text << " parsed as " << version->text();
    if (!version) {
      EXPECT_FALSE(version.error().empty());
    }
  }
}

}  // namespace
}  // namespace nubo::update
