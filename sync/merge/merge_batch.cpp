/*
 * Each field write takes the same path: the clock advances, the version its writer replaced is
 * marked superseded, and the incoming version is compared with the register held. A write that
 * wins replaces the register and puts its row in the result. The first register call that fails
 * ends the merge, and nothing here undoes the writes already made.
 */
#include "sync/merge/merge_batch.h"

namespace nubo::sync {

std::expected<std::set<RowRef>, db::Error> mergeBatch(Registers& registers, SyncState& state, const std::string& device,
                                                      const Batch& batch) {
  std::set<RowRef> touched;
  for (const auto& row : batch.rows) {
    for (const auto& write : row.fields) {
      if (write.hlc > state.clock) state.clock = write.hlc;
      FieldKey key{row.kind, row.id, write.field};
      Version incoming{write.hlc, device};
      // Marking comes before the comparison, so it also happens for a write that then loses or
      // turns out to be a repeat.
      if (write.base) {
        if (auto marked = registers.markSuperseded(key, *write.base); !marked) return std::unexpected(marked.error());
      }
      auto current = registers.get(key);
      if (!current) return std::unexpected(current.error());
      if (*current && (*current)->version == incoming) continue;  // delivered before
      if (*current && (*current)->version > incoming) {
        if (auto kept = registers.recordLoser(key, write.value, incoming); !kept) return std::unexpected(kept.error());
        continue;
      }
      if (*current) {
        if (auto kept = registers.recordLoser(key, (*current)->value, (*current)->version); !kept) {
          return std::unexpected(kept.error());
        }
      }
      Register next{write.value, incoming, write.base, write.previous};
      if (auto put = registers.put(key, next); !put) return std::unexpected(put.error());
      touched.emplace(row.kind, row.id);
    }
  }
  return touched;
}

}  // namespace nubo::sync
