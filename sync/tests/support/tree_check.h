#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

// The task list's invariants as the page relies on them, checked on stored rows: every parent
// exists, no task is its own ancestor, every key is a valid order key and the keys of one
// parent's children are all different (so they strictly increase in the order shown).
namespace nubo::sync::testing {

// Tasks as id -> (parent id or "", key). Answers the broken invariants, none when all hold.
std::vector<std::string> treeProblems(const std::map<std::string, std::pair<std::string, std::string>>& tasks);

bool isValidOrderKey(const std::string& key);

}  // namespace nubo::sync::testing
