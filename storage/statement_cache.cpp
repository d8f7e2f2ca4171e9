/*
 * Keeps prepared queries in a list ordered by use, with an index from SQL text to list position.
 */
#include "storage/statement_cache.h"

#include <string>

namespace nubo::storage {

StatementCache::StatementCache(sqlite3* db, std::size_t capacity) : db_(db), capacity_(capacity) {}

PreparedQuery& StatementCache::get(std::string_view sql) {
  if (auto found = index_.find(sql); found != index_.end()) {
    entries_.splice(entries_.begin(), entries_, found->second);
    return *entries_.front();
  }
  if (entries_.size() >= capacity_) {
    // The index key views the text owned by the last entry, so it must go before that entry.
    index_.erase(entries_.back()->sql());
    entries_.pop_back();
  }
  entries_.push_front(std::make_unique<PreparedQuery>(db_, std::string(sql)));
  index_.emplace(entries_.front()->sql(), entries_.begin());
  return *entries_.front();
}

}  // namespace nubo::storage
