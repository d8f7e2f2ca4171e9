/*
 * Checks how task placements become a proper tree: keyJustAfter makes an order key between two
 * neighbours, and repairTree takes each task's wanted parent and key and returns where the living
 * ones end up. The cases cover deleted, unknown and circular parents, and siblings with equal
 * keys.
 */
#include <gtest/gtest.h>

#include "sync/merge/order_key_gap.h"
#include "sync/merge/tree_repair.h"
#include "sync/tests/support/tree_check.h"

namespace nubo::sync {
namespace {

TEST(KeyJustAfter, GivesAValidKeyStrictlyBetween) {
  const std::pair<const char*, const char*> cases[] = {
      {"a0", nullptr}, {"a0", "a1"}, {"a0", "a0V"}, {"a0", "a01"}, {"a0", "a001"}, {"a0", "a00001"},
      {"a0V", "a0W"}, {"a0V", "a0V1"}, {"Zz", "a0"}, {"a0z", nullptr}, {"b00", "b001"}, {"a0", "a0G"},
  };
  // Keys compare as plain strings, so a tight gap needs a longer key: between "a0" and "a00001",
  // "a00000V" would fit. A null upper bound means there is no next key, so only the lower one is
  // checked.
  for (const auto& [lower, upper] : cases) {
    std::optional<std::string> high = upper ? std::optional<std::string>(upper) : std::nullopt;
    std::string key = keyJustAfter(lower, high);
    EXPECT_TRUE(testing::isValidOrderKey(key)) << lower << " .. " << (upper ? upper : "open") << ": " << key;
    EXPECT_GT(key, lower);
    if (high) {
      EXPECT_LT(key, *high) << lower << " .. " << *high;
    }
  }
}

// The two layers of before differ: an empty outer value means no earlier place is known, an empty
// inner one means the top level. The writer is the same everywhere, so moved alone decides which
// move is latest.
TaskPlacement alive(std::optional<std::string> parent, std::string key, Hlc moved = 1,
                    std::optional<std::optional<std::string>> before = std::nullopt) {
  return TaskPlacement{true, std::move(parent), Version{moved, "aa"}, std::move(before), std::move(key)};
}

TaskPlacement deleted(std::optional<std::string> parent) {
  TaskPlacement task = alive(std::move(parent), "a0");
  task.alive = false;
  return task;
}

TEST(RepairTree, ClimbsPastEveryDeletedAncestor) {
  auto placed = repairTree({
      {"root", alive(std::nullopt, "a0")},
      {"gone1", deleted("root")},
      {"gone2", deleted("gone1")},
      {"orphan", alive("gone2", "a3")},
      {"unknown", alive("never-seen", "a1")},
      {"loop", deleted("loop2")},
      {"loop2", deleted("loop")},
      {"underLoop", alive("loop", "a2")},
  });
  // The climb goes from gone2 over gone1 to root, and the key stays a3.
  EXPECT_EQ(placed.at("orphan"), (Placed{"root", "a3"}));
  EXPECT_EQ(placed.at("unknown"), (Placed{std::nullopt, "a1"}));
  EXPECT_EQ(placed.at("underLoop"), (Placed{std::nullopt, "a2"}));
  EXPECT_FALSE(placed.contains("gone1"));
}

TEST(RepairTree, ACycleOfThreeLetsTheLatestMoveGiveWayToWhereItWas) {
  auto placed = repairTree({
      {"x", alive("y", "a0", 10, std::optional<std::string>{})},
      {"y", alive("z", "a0", 30, std::optional<std::string>("x"))},  // its old place is in the cycle too
      {"z", alive("x", "a0", 20, std::optional<std::string>{})},
  });
  // y moved last; going back under x closes the cycle again, so it goes to the top level.
  EXPECT_EQ(placed.at("y").parent, std::nullopt);
  // With y at the top, x stays under y and z under x: one move gives way, not three.
  EXPECT_EQ(placed.at("z").parent, "x");
  EXPECT_EQ(placed.at("x").parent, "y");
}

TEST(RepairTree, EqualKeysFollowIdOrderAndStayBelowTheNextKey) {
  auto placed = repairTree({
      {"c", alive(std::nullopt, "a1")},
      {"a", alive(std::nullopt, "a1")},
      {"b", alive(std::nullopt, "a1")},
      {"d", alive(std::nullopt, "a1G")},
  });
  // The lowest id keeps a1; b and c must fit between a1 and a1G, so d need not change.
  EXPECT_EQ(placed.at("a").position, "a1");
  EXPECT_LT(placed.at("a").position, placed.at("b").position);
  EXPECT_LT(placed.at("b").position, placed.at("c").position);
  EXPECT_LT(placed.at("c").position, placed.at("d").position);
  EXPECT_EQ(placed.at("d").position, "a1G");
}

}  // namespace
}  // namespace nubo::sync
