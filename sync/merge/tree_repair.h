#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sync/log/hlc.h"

// Where every task stands after a merge. Field values merge one by one, so together they can
// describe something that is not a tree; this turns them into one, the same way on every
// device, since it looks only at the merged values:
// - a task whose parent is deleted (or not yet known) goes to its nearest surviving ancestor,
//   or to the top level: a task moved or added under a branch deleted elsewhere stays visible;
// - where two moves made a task its own ancestor, the later move gives way: that task goes back
//   to the parent it had before the move (or to the top level if that closes a cycle again);
// - siblings are ordered by key, then by id; a key equal to the one before gets a key just
//   after it, so the keys of a parent's children strictly increase.
namespace nubo::sync {

struct TaskPlacement {
  bool alive = false;                         // exists and has every field a row needs
  std::optional<std::string> parent;          // merged parent_id
  Version parentVersion;                      // who wrote it, when
  std::optional<std::optional<std::string>> parentBefore;  // the parent that write replaced
  std::string position;                       // merged key
};

struct Placed {
  std::optional<std::string> parent;
  std::string position;
  friend bool operator==(const Placed&, const Placed&) = default;
};

// For every alive task of `tasks` (keyed by id), where it stands.
std::map<std::string, Placed> repairTree(const std::map<std::string, TaskPlacement>& tasks);

}  // namespace nubo::sync
