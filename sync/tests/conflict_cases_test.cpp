// The named conflicts between two devices, each with its outcome. Every case starts from the
// same list on both devices (P with child C, then X and Y at the top level, and a run R), lets
// each device write on its own with its own clock, then delivers both ways; both devices must
// end with the same rows and the outcome the case names.
#include <gtest/gtest.h>

#include <functional>

#include "sync/tests/support/replica.h"
#include "sync/tests/support/tree_check.h"

namespace nubo::sync::testing {
namespace {

// Field numbers as the batches carry them.
constexpr int kExists = 0, kParent = 1, kTitle = 3, kToday = 5;

// concurrent makes the edits while neither device has seen the other's; expect looks at one device
// after both deliveries.
struct Case {
  const char* name;
  std::function<void(Replica& a, Replica& b)> concurrent;
  std::function<void(Replica& r)> expect;
};

// Batches must come in number order, since a store refuses one whose predecessor is missing. The
// ASSERT therefore stops at the first refusal instead of reporting the ones that follow from it.
void deliverAll(Replica& from, Replica& to, const std::vector<Published>& batches) {
  for (const auto& batch : batches) {
    auto done = to.receive(batch);
    ASSERT_TRUE(done) << from.id() << " -> " << to.id() << ": " << done.error().text;
  }
}

// An empty text means the top level and nullopt means there is no such task, so comparing with ""
// also proves that the task survived.
std::optional<std::string> parentOf(Replica& r, const std::string& id) {
  auto tree = r.tree();
  auto at = tree.find(id);
  if (at == tree.end()) return std::nullopt;
  return at->second.first;
}

bool hasTask(Replica& r, const std::string& id) { return r.tree().contains(id); }

// The conflict records of one field of task `id`, as their values' SQL texts.
std::vector<std::string> conflictValues(Replica& r, const std::string& id, int field) {
  std::vector<std::string> out;
  for (const auto& line : r.conflicts()) {
    // For the line "0|X|3|'older'|..." the prefix is "0|X|3|", and the value runs from there to
    // the next bar. The bar that ends the prefix keeps field 1 from matching a field 10.
    std::string prefix = "0|" + id + "|" + std::to_string(field) + "|";
    if (line.starts_with(prefix)) out.push_back(line.substr(prefix.size(), line.find('|', prefix.size()) - prefix.size()));
  }
  return out;
}

const Case kCases[] = {
    {"edits of different fields of one task both survive",
     [](Replica& a, Replica& b) {
       // Each edit also states that the task exists, so both devices write field 0 as well; the
       // two agree, and that must not be offered as a conflict.
       a.retitle("X", "renamed on A");
       b.setToday("X", true);
     },
     [](Replica& r) {
       EXPECT_EQ(r.value("SELECT title || '/' || today FROM tasks WHERE id = 'X'"), "renamed on A/1");
       EXPECT_EQ(r.openConflicts(), std::vector<std::string>{}) << "both said the task exists: nothing to review";
     }},
    {"the same field on two devices: the later write wins and the other is kept",
     [](Replica& a, Replica& b) {
       // 6000 beats 5000 whichever batch arrives first. The losing title goes into the conflict
       // records, so no typed text disappears.
       a.setClock(5000);
       a.retitle("X", "older");
       b.setClock(6000);
       b.retitle("X", "newer");
     },
     [](Replica& r) {
       EXPECT_EQ(r.value("SELECT title FROM tasks WHERE id = 'X'"), "newer");
       EXPECT_EQ(conflictValues(r, "X", kTitle), std::vector<std::string>{"'older'"});
       EXPECT_EQ(r.openConflicts().size(), 1u) << "only the title is worth a look";
     }},
    {"a stale device's edit does not overwrite a newer one, whichever arrives first",
     [](Replica& a, Replica& b) {
       // A's 2000 still comes after the 1000 at which the shared list was made, so its edit is
       // valid and loses only to B's 9000.
       b.setClock(9000);
       b.retitle("X", "newer");
       a.setClock(2000);  // a device whose clock is behind, or that edited long ago offline
       a.retitle("X", "stale");
     },
     [](Replica& r) {
       EXPECT_EQ(r.value("SELECT title FROM tasks WHERE id = 'X'"), "newer");
       EXPECT_EQ(conflictValues(r, "X", kTitle), std::vector<std::string>{"'stale'"});
     }},
    {"the same clock on both devices: the higher device id wins",
     [](Replica& a, Replica& b) {
       // With equal clocks the device ids decide, "bb" over "aa". Both devices can work that out
       // alone; without such a rule each could keep its own title.
       a.setClock(7000);
       b.setClock(7000);
       a.retitle("X", "from aa");
       b.retitle("X", "from bb");
     },
     [](Replica& r) {
       EXPECT_EQ(r.value("SELECT title FROM tasks WHERE id = 'X'"), "from bb");
       EXPECT_EQ(conflictValues(r, "X", kTitle), std::vector<std::string>{"'from aa'"});
     }},
    {"a task moved under a branch that was deleted elsewhere stays visible",
     [](Replica& a, Replica& b) {
       // The two devices write different rows, so no field has two writers. The trouble appears
       // only in the combined tree, where X hangs under C and both C and P are gone.
       a.move("X", "C", "a0");
       b.deleteSubtree("P");
     },
     [](Replica& r) {
       EXPECT_FALSE(hasTask(r, "P"));
       EXPECT_FALSE(hasTask(r, "C"));
       EXPECT_EQ(parentOf(r, "X"), "") << "up to the nearest surviving ancestor: the top level";
       EXPECT_EQ(r.value("SELECT position FROM tasks WHERE id = 'X'"), "a0") << "its key is kept";
     }},
    {"a task added under a branch that was deleted elsewhere stays visible",
     [](Replica& a, Replica& b) {
       a.addTask("N", "C", "a0", "new under C");
       // Here P survives, so the climb from the deleted C stops one level up and N does not go to
       // the top.
       b.deleteSubtree("C");
     },
     [](Replica& r) {
       EXPECT_FALSE(hasTask(r, "C"));
       EXPECT_EQ(parentOf(r, "N"), "P");
     }},
    {"two moves that would make a task its own ancestor: the later one gives way",
     [](Replica& a, Replica& b) {
       // Each move is valid alone and they touch different rows, so picking the later write per
       // field would keep both and leave X and Y under each other, cut off from the top level.
       // Here the earlier move stands, the reverse of the rule for two writes to one field.
       a.setClock(5000);
       a.move("X", "Y", "a0");
       b.setClock(6000);
       b.move("Y", "X", "a0");
     },
     [](Replica& r) {
       EXPECT_EQ(parentOf(r, "X"), "Y");
       EXPECT_EQ(parentOf(r, "Y"), "") << "back where it stood before its move";
       // The stored row itself has a null parent, so the repair reaches the tasks table and not
       // just the tree the test reads.
       EXPECT_EQ(r.value("SELECT parent_id FROM tasks WHERE id = 'Y'"), "NULL");
     }},
    {"equal keys made on two devices sort by id",
     [](Replica& a, Replica& b) {
       a.addTask("k2", std::nullopt, "a5", "from A");
       b.addTask("k1", std::nullopt, "a5", "from B");
     },
     [](Replica& r) {
       auto top = r.children(std::nullopt);
       auto k1 = std::find(top.begin(), top.end(), "k1");
       ASSERT_NE(k1, top.end());
       // Makes sure there is a neighbour before the next line reads it.
       ASSERT_NE(k1 + 1, top.end());
       EXPECT_EQ(*(k1 + 1), "k2");
       // The tie is settled by the sort alone; the keys stay equal, and no device has to rewrite a
       // position.
       EXPECT_EQ(r.value("SELECT position FROM tasks WHERE id = 'k1'"), "a5");
     }},
    {"an edit made after the deletion elsewhere brings the task back; the deletion is kept",
     [](Replica& a, Replica& b) {
       // The retitle carries existence 1 at 6000, which beats the deletion's 0 at 5000. The losing
       // 0 is what the conflict record holds.
       a.setClock(5000);
       a.deleteSubtree("Y");
       b.setClock(6000);
       b.retitle("Y", "still needed");
     },
     [](Replica& r) {
       EXPECT_EQ(r.value("SELECT title FROM tasks WHERE id = 'Y'"), "still needed");
       EXPECT_EQ(conflictValues(r, "Y", kExists), std::vector<std::string>{"0"});
     }},
    {"an old edit from an offline device does not bring a deleted task back; the edit is kept",
     [](Replica& a, Replica& b) {
       // The reverse of the case before: existence 1 at 3000 loses to 0 at 8000.
       a.setClock(3000);
       a.retitle("Y", "edited offline");
       b.setClock(8000);
       b.deleteSubtree("Y");
     },
     [](Replica& r) {
       EXPECT_FALSE(hasTask(r, "Y"));
       EXPECT_EQ(conflictValues(r, "Y", kExists), std::vector<std::string>{"1"});
       // A deletion writes only field 0, so nothing competes with the new title. It wins its own
       // field in sync_fields although the task has no row.
       EXPECT_EQ(r.value("SELECT value FROM sync_fields WHERE kind = 0 AND row_id = 'Y' AND field = 3"), "edited offline")
           << "the edited title waits with the deleted task, for a restore";
     }},
    {"a task marked for today on one device and done on the other is both",
     [](Replica& a, Replica& b) {
       // The two marks are separate fields, so no clock is needed to decide between them.
       a.setToday("C", true);
       b.setDone("C", "2026-02-01T10:00:00.000Z");
     },
     [](Replica& r) {
       EXPECT_EQ(r.value("SELECT today || ' ' || done_at FROM tasks WHERE id = 'C'"), "1 2026-02-01T10:00:00.000Z");
     }},
    {"runs recorded on both devices are all kept",
     [](Replica& a, Replica& b) {
       // The new runs have different ids and so never compete; with R from the shared list that
       // makes three.
       a.addRun("RA", "X", 100);
       b.addRun("RB", "X", 200);
     },
     [](Replica& r) { EXPECT_EQ(r.runs().size(), 3u); }},
    {"a run corrected on one device while its task is deleted on the other keeps the correction",
     [](Replica& a, Replica& b) {
       // R belongs to C, which goes with P's subtree. A run must outlive its task, or recorded
       // time would vanish with it.
       a.correctRun("R", 42.25);
       b.deleteSubtree("P");
     },
     [](Replica& r) {
       EXPECT_EQ(r.value("SELECT elapsed_time FROM task_histories WHERE id = 'R'"), "42.25");
       EXPECT_FALSE(hasTask(r, "P"));
     }},
    {"a task moved on one device and retitled on the other keeps both",
     [](Replica& a, Replica& b) {
       a.move("C", "X", "a0");
       b.retitle("C", "child renamed");
     },
     [](Replica& r) {
       EXPECT_EQ(parentOf(r, "C"), "X");
       EXPECT_EQ(r.value("SELECT title FROM tasks WHERE id = 'C'"), "child renamed");
       // B's retitle sends the title and existence but not the parent, so A's move has no rival to
       // record.
       EXPECT_TRUE(conflictValues(r, "C", kParent).empty());
     }},
};

class ConflictCases : public ::testing::TestWithParam<Case> {};

TEST_P(ConflictCases, BothDevicesEndWithTheNamedOutcome) {
  // Fresh databases for each order: the outcome may not depend on whose batches are delivered
  // first.
  for (bool aFirst : {true, false}) {
    SCOPED_TRACE(std::string(GetParam().name) + (aFirst ? ", A's batches first" : ", B's batches first"));
    TempFolder folder;
    Replica a(folder.path(), "aa");
    Replica b(folder.path(), "bb");
    // Lower than the clocks the cases set, so their edits count as later than the shared list.
    a.setClock(1000);
    a.addTask("P", std::nullopt, "a0", "P");
    a.addTask("C", "P", "a0", "C");
    a.addTask("X", std::nullopt, "a1", "X");
    a.addTask("Y", std::nullopt, "a2", "Y");
    a.addRun("R", "C", 60);
    deliverAll(a, b, a.publish());
    // The edits are only comparable if both devices start from the same rows.
    ASSERT_EQ(b.tasks(), a.tasks());

    GetParam().concurrent(a, b);
    // Both devices publish before either receives anything. If B sealed its batch after reading
    // A's, its edits would follow A's instead of being concurrent with them.
    auto fromA = a.publish();
    auto fromB = b.publish();
    if (aFirst) {
      deliverAll(a, b, fromA);
      deliverAll(b, a, fromB);
    } else {
      deliverAll(b, a, fromB);
      deliverAll(a, b, fromA);
    }
    EXPECT_EQ(a.tasks(), b.tasks());
    EXPECT_EQ(a.runs(), b.runs());
    // The losing values must match too, or the two devices would offer different things to
    // restore.
    EXPECT_EQ(a.conflicts(), b.conflicts());
    EXPECT_EQ(treeProblems(a.tree()), std::vector<std::string>{});
    // Looking at A is enough, because the comparisons above already hold B to the same rows and
    // conflicts.
    GetParam().expect(a);
  }
}

INSTANTIATE_TEST_SUITE_P(Sync, ConflictCases, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  // googletest accepts only letters, digits and underscores in these names, so spaces and
  // punctuation become underscores. The cast keeps isalnum defined for negative chars.
  for (const char* c = info.param.name; *c != '\0'; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
});

}  // namespace
}  // namespace nubo::sync::testing
