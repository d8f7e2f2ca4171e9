// Three devices write at random, with clocks that disagree, and exchange batches in random
// order, late, twice, or before the batches they follow. Once everything has been delivered,
// every device must hold the same rows and the same conflict records, the tree must be whole,
// and every published value that lost without its writer's successor having seen it must be
// among the conflict records (and nothing else).
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>

#include "sync/log/batch.h"
#include "sync/merge/order_key_gap.h"
#include "sync/tests/support/replica.h"
#include "sync/tests/support/tree_check.h"

namespace nubo::sync::testing {
namespace {

constexpr int kSeeds = 40;
constexpr int kStepsPerSeed = 120;

class World {
 public:
  World(const std::filesystem::path& folder, unsigned seed) : random_(seed) {
    for (const char* id : {"aa", "bb", "cc"}) {
      replicas_.push_back(std::make_unique<Replica>(folder, id));
      skew_.push_back(pick(-4000, 4000));
    }
  }

  void step() {
    now_ += pick(1, 400);
    std::size_t who = static_cast<std::size_t>(pick(0, 2));
    Replica& r = *replicas_[who];
    r.setClock(now_ + skew_[who]);
    auto tree = r.tree();
    std::vector<std::string> ids;
    for (const auto& [id, place] : tree) ids.push_back(id);
    // Half the picks go to the first few tasks, so that devices often write the same ones
    // (the same fields, moves into each other's blocks) before they have heard of each other.
    auto anyTask = [&]() {
      int last = static_cast<int>(ids.size()) - 1;
      return ids[static_cast<std::size_t>(pick(0, pick(0, 1) == 0 ? std::min(last, 4) : last))];
    };

    switch (pick(0, 14)) {
      case 0:
      case 1: {
        std::optional<std::string> parent;
        if (!ids.empty() && pick(0, 2) > 0) parent = anyTask();
        r.addTask("t" + std::to_string(next_++), parent, keyAtEnd(r, parent), "new");
        break;
      }
      case 2:
        if (!ids.empty()) r.retitle(anyTask(), "title " + std::to_string(next_++));
        break;
      case 3:
        if (!ids.empty()) r.setToday(anyTask(), pick(0, 1) == 1);
        break;
      case 4:
        if (!ids.empty()) r.setDone(anyTask(), pick(0, 1) == 1 ? std::optional<std::string>("2026-03-0" + std::to_string(pick(1, 9)) + "T00:00:00.000Z") : std::nullopt);
        break;
      case 5:
      case 10:
      case 11: {  // move, indent or outdent: to another parent outside its own block, at the end
        if (ids.empty()) break;
        std::string task = anyTask();
        std::optional<std::string> parent;
        if (pick(0, 2) > 0) {
          std::string candidate = anyTask();
          if (!inBlock(tree, task, candidate)) parent = candidate;
        }
        r.move(task, parent, keyAtEnd(r, parent));
        break;
      }
      case 6:
        if (!ids.empty() && pick(0, 2) == 0) r.deleteSubtree(anyTask());
        break;
      case 7:
        r.addRun("r" + std::to_string(next_++), ids.empty() ? std::nullopt : std::optional(anyTask()), pick(1, 3000) / 7.0);
        break;
      case 8: {
        auto runs = r.runs();
        if (runs.empty()) break;
        std::string line = runs[static_cast<std::size_t>(pick(0, static_cast<int>(runs.size()) - 1))];
        std::string id = line.substr(1, line.find('\'', 1) - 1);
        if (pick(0, 3) == 0) r.deleteRun(id);
        else r.correctRun(id, pick(1, 3000) / 3.0);
        break;
      }
      case 9:
        publish(who);
        break;
      default:
        deliverOne();
        break;
    }
  }

  // Everything published, then everything delivered everywhere in order.
  void settle() {
    for (std::size_t i = 0; i < replicas_.size(); ++i) publish(i);
    for (auto& receiver : replicas_) {
      for (const auto& batch : network_) {
        if (batch.device == receiver->id()) continue;
        auto done = receiver->receive(batch);
        ASSERT_TRUE(done) << done.error().text;
      }
    }
  }

  void check() {
    const Replica& first = *replicas_[0];
    for (const auto& other : replicas_) {
      EXPECT_EQ(other->tasks(), first.tasks()) << other->id();
      EXPECT_EQ(other->runs(), first.runs()) << other->id();
      EXPECT_EQ(other->conflicts(), first.conflicts()) << other->id();
      EXPECT_EQ(treeProblems(other->tree()), std::vector<std::string>{}) << other->id();
      EXPECT_TRUE(other->publish().empty()) << "applying wrote nothing of its own";
    }
    EXPECT_EQ(conflictKeys(first), expectedConflicts());
  }

  std::size_t published() const { return network_.size(); }

 private:
  using EntryKey = std::tuple<int, std::string, int, Hlc, std::string>;  // kind, row, field, clock, device

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  static bool inBlock(const std::map<std::string, std::pair<std::string, std::string>>& tree, const std::string& root,
                      std::string at) {
    for (int guard = 0; guard < 10000 && !at.empty(); ++guard) {
      if (at == root) return true;
      at = tree.at(at).first;
    }
    return false;
  }

  static std::string keyAtEnd(Replica& r, const std::optional<std::string>& parent) {
    auto children = r.children(parent);
    if (children.empty()) return "a0";
    return keyJustAfter(r.tree().at(children.back()).second, std::nullopt);
  }

  void publish(std::size_t who) {
    for (auto& batch : replicas_[who]->publish()) network_.push_back(std::move(batch));
  }

  // A random published batch to a random other device: maybe again, maybe too early.
  void deliverOne() {
    if (network_.empty()) return;
    const Published& batch = network_[static_cast<std::size_t>(pick(0, static_cast<int>(network_.size()) - 1))];
    Replica& receiver = *replicas_[static_cast<std::size_t>(pick(0, 2))];
    if (batch.device == receiver.id()) return;
    auto done = receiver.receive(batch);
    if (!done) {
      EXPECT_NE(done.error().text.find("arrived before"), std::string::npos) << done.error().text;
    }
  }

  static std::set<EntryKey> conflictKeys(const Replica& r) {
    std::set<EntryKey> out;
    for (const auto& line : r.conflicts()) {
      // kind|row|field|value|hlc|device, where only the value may hold "|".
      auto p1 = line.find('|'), p2 = line.find('|', p1 + 1), p3 = line.find('|', p2 + 1);
      auto p5 = line.rfind('|'), p4 = line.rfind('|', p5 - 1);
      out.emplace(std::stoi(line.substr(0, p1)), line.substr(p1 + 1, p2 - p1 - 1), std::stoi(line.substr(p2 + 1, p3 - p2 - 1)),
                  std::stoull(line.substr(p4 + 1, p5 - p4 - 1)), line.substr(p5 + 1));
    }
    return out;
  }

  // From every published batch: each field's writes; all but the winner, less those a later
  // writer saw and replaced.
  std::set<EntryKey> expectedConflicts() const {
    std::map<std::tuple<int, std::string, int>, std::vector<Version>> writes;
    std::set<EntryKey> seenAndReplaced;
    for (const auto& published : network_) {
      auto batch = decode(published.bytes);
      EXPECT_TRUE(batch);
      if (!batch) continue;
      for (const auto& row : batch->rows) {
        for (const auto& write : row.fields) {
          auto field = std::make_tuple(static_cast<int>(row.kind), row.id, write.field);
          writes[field].push_back(Version{write.hlc, published.device});
          if (write.base) {
            seenAndReplaced.emplace(static_cast<int>(row.kind), row.id, write.field, write.base->hlc, write.base->device);
          }
        }
      }
    }
    std::set<EntryKey> expected;
    for (const auto& [field, versions] : writes) {
      const Version& winner = *std::max_element(versions.begin(), versions.end());
      for (const auto& version : versions) {
        EntryKey key{std::get<0>(field), std::get<1>(field), std::get<2>(field), version.hlc, version.device};
        if (version != winner && !seenAndReplaced.contains(key)) expected.insert(key);
      }
    }
    return expected;
  }

  std::mt19937 random_;
  std::vector<std::unique_ptr<Replica>> replicas_;
  std::vector<int> skew_;
  std::vector<Published> network_;
  std::int64_t now_ = 100000;
  int next_ = 0;
};

TEST(ThreeReplicas, ConvergeKeepTheTreeAndLoseNoConcurrentValue) {
  std::size_t batches = 0;
  for (unsigned seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TempFolder folder;
    World world(folder.path(), seed);
    for (int i = 0; i < kStepsPerSeed; ++i) world.step();
    world.settle();
    world.check();
    batches += world.published();
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(batches, static_cast<std::size_t>(kSeeds)) << "the runs exchanged batches";
}

}  // namespace
}  // namespace nubo::sync::testing
