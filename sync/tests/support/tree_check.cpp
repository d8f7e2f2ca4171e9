/*
 * Checks a task tree held as a map, following each task's parents upwards, and describes each
 * broken rule in a line of text so that a failing test can show them together.
 */
#include "sync/tests/support/tree_check.h"

#include <set>

namespace nubo::sync::testing {

bool isValidOrderKey(const std::string& key) {
  if (key.empty()) return false;
  char head = key[0];
  // The first letter fixes the length of the integer part, itself included: 'a' and 'Z' give 2,
  // 'b' and 'Y' give 3. So "a0" passes and "b0" is too short.
  std::size_t integerLength = 0;
  if (head >= 'a' && head <= 'z') integerLength = static_cast<std::size_t>(head - 'a' + 2);
  else if (head >= 'A' && head <= 'Z') integerLength = static_cast<std::size_t>('Z' - head + 2);
  else return false;
  if (key.size() < integerLength) return false;
  for (std::size_t i = 1; i < key.size(); ++i) {
    char c = key[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  // The lowest possible key: no valid key could sort before it.
  if (key == "A" + std::string(26, '0')) return false;
  // Nothing fits between "a0V" and "a0V0", so a fraction may not end in '0'.
  return key.size() == integerLength || key.back() != '0';
}

std::vector<std::string> treeProblems(const std::map<std::string, std::pair<std::string, std::string>>& tasks) {
  std::vector<std::string> problems;
  std::set<std::pair<std::string, std::string>> keys;  // (parent, key)
  for (const auto& [id, place] : tasks) {
    const auto& [parent, key] = place;
    if (!parent.empty() && !tasks.contains(parent)) problems.push_back(id + ": parent " + parent + " does not exist");
    if (!isValidOrderKey(key)) problems.push_back(id + ": invalid key " + key);
    if (!keys.emplace(parent, key).second) problems.push_back(id + ": key " + key + " taken by a sibling");
    std::set<std::string> seen{id};
    for (std::string at = parent; !at.empty();) {
      // Without this check a loop of parents would never end.
      if (!seen.insert(at).second) {
        problems.push_back(id + ": is its own ancestor");
        break;
      }
      auto up = tasks.find(at);
      if (up == tasks.end()) break;
      at = up->second.first;
    }
  }
  return problems;
}

}  // namespace nubo::sync::testing
