#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "storage/prepared_query.h"

namespace nubo::storage {

// The prepared statements of one connection, keyed by their SQL text, so that a text sent
// again runs without being parsed again. Holds at most `capacity` texts; the one used least
// recently is finalized to make room.
class StatementCache {
 public:
  static constexpr std::size_t kDefaultCapacity = 100;

  explicit StatementCache(sqlite3* db, std::size_t capacity = kDefaultCapacity);

  PreparedQuery& get(std::string_view sql);
  std::size_t size() const { return entries_.size(); }

 private:
  using Entries = std::list<std::unique_ptr<PreparedQuery>>;

  sqlite3* db_;
  std::size_t capacity_;
  Entries entries_;                                                // most recently used first
  std::unordered_map<std::string_view, Entries::iterator> index_;  // keys view the entries' own texts
};

}  // namespace nubo::storage
