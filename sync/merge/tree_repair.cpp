/*
 * Builds the tree in three passes: parent links skip tasks that are not alive, cycles are opened
 * one at a time, then each group of siblings is sorted and its keys made strictly increasing. The
 * parents map of the first pass holds alive tasks only, and each link in it is empty or names
 * another entry or itself, which is why the later steps can call at() without a check.
 */
#include "sync/merge/tree_repair.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "sync/merge/order_key_gap.h"

namespace nubo::sync {
namespace {

using Parent = std::optional<std::string>;

// The nearest alive task at or above `start` along the merged parents, skipping deleted ones.
Parent nearestAlive(const std::map<std::string, TaskPlacement>& tasks, Parent start) {
  // Tasks that are not alive can form a loop among themselves; meeting one a second time ends the
  // walk at the top level.
  std::set<std::string> seen;
  while (start) {
    auto found = tasks.find(*start);
    if (found == tasks.end()) return std::nullopt;
    if (found->second.alive) return start;
    if (!seen.insert(*start).second) return std::nullopt;
    start = found->second.parent;
  }
  return std::nullopt;
}

// The members of a cycle reached from `start` through `parents`, or none.
std::vector<std::string> cycleFrom(const std::map<std::string, Parent>& parents, const std::string& start,
                                   std::set<std::string>& cleared) {
  // For a -> b -> c -> b, onPath holds b at index 1, so the result is {b, c} without the tail a. A
  // path that ends without a loop goes into cleared, and later walks stop on reaching it.
  std::vector<std::string> path;
  std::map<std::string, std::size_t> onPath;
  Parent at = start;
  while (at && !cleared.contains(*at)) {
    if (auto loop = onPath.find(*at); loop != onPath.end()) {
      return {path.begin() + static_cast<std::ptrdiff_t>(loop->second), path.end()};
    }
    onPath.emplace(*at, path.size());
    path.push_back(*at);
    at = parents.at(*at);
  }
  cleared.insert(path.begin(), path.end());
  return {};
}

void breakCycles(const std::map<std::string, TaskPlacement>& tasks, std::map<std::string, Parent>& parents) {
  // A task goes back to its earlier parent once at most; if it is again the latest in a cycle it
  // moves to the top level. This bounds the loop.
  std::set<std::string> gaveWay;
  bool again = true;
  while (again) {
    again = false;
    std::set<std::string> cleared;
    for (const auto& [id, parent] : parents) {
      auto cycle = cycleFrom(parents, id, cleared);
      if (cycle.empty()) continue;
      const std::string& latest = *std::max_element(cycle.begin(), cycle.end(), [&](const auto& a, const auto& b) {
        return tasks.at(a).parentVersion < tasks.at(b).parentVersion;
      });
      const TaskPlacement& task = tasks.at(latest);
      if (task.parentBefore && gaveWay.insert(latest).second) {
        parents[latest] = nearestAlive(tasks, *task.parentBefore);
      } else {
        parents[latest] = std::nullopt;
      }
      again = true;
      break;
    }
  }
}

}  // namespace

std::map<std::string, Placed> repairTree(const std::map<std::string, TaskPlacement>& tasks) {
  std::map<std::string, Parent> parents;
  for (const auto& [id, task] : tasks) {
    if (task.alive) parents.emplace(id, nearestAlive(tasks, task.parent));
  }
  breakCycles(tasks, parents);

  std::map<Parent, std::vector<std::pair<std::string, std::string>>> children;  // parent -> (key, id)
  for (const auto& [id, parent] : parents) children[parent].emplace_back(tasks.at(id).position, id);

  std::map<std::string, Placed> placed;
  for (auto& [parent, siblings] : children) {
    std::sort(siblings.begin(), siblings.end());
    std::optional<std::string> previous;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
      std::string key = siblings[i].first;
      // The test is <= because the previous key may have been lengthened past this one. Keys a1,
      // a1, a1, a2 become a1, a1V, a1VV, a2; the search for upper skips the equal keys.
      if (previous && key <= *previous) {
        std::optional<std::string> upper;
        for (std::size_t j = i + 1; j < siblings.size(); ++j) {
          if (siblings[j].first > *previous) {
            upper = siblings[j].first;
            break;
          }
        }
        key = keyJustAfter(*previous, upper);
      }
      placed.emplace(siblings[i].second, Placed{parent, key});
      previous = key;
    }
  }
  return placed;
}

}  // namespace nubo::sync
