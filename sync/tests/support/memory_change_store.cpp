/*
 * Keeps a device's outgoing batches and the batches applied from others in memory, with the strict
 * numbering a sync pass has to respect. Both directions move one number at a time, and a skipped
 * number is an error, so a pass that works out of order fails the test.
 */
#include "memory_change_store.h"

namespace nubo::sync::testing {

// Numbers start at 1, so batch n sits at index n - 1.
std::uint64_t MemoryChangeStore::addLocal(const std::string& content) {
  const std::uint64_t number = local_.size() + 1;
  local_.push_back(OutgoingBatch{number, std::vector<std::uint8_t>(content.begin(), content.end())});
  return number;
}

// forgetPublished(3) leaves 2 as published, so batch 3 and those after it go out again. The number
// must be at least 1.
void MemoryChangeStore::forgetPublished(std::uint64_t number) { publishedUpTo_ = number - 1; }

std::expected<std::optional<OutgoingBatch>, StoreError> MemoryChangeStore::nextOutgoing() {
  if (publishedUpTo_ >= local_.size()) return std::optional<OutgoingBatch>();
  return std::optional<OutgoingBatch>(local_[publishedUpTo_]);
}

std::expected<void, StoreError> MemoryChangeStore::markPublished(std::uint64_t number) {
  if (number != publishedUpTo_ + 1) return std::unexpected(StoreError{"published out of order"});
  publishedUpTo_ = number;
  return {};
}

std::expected<std::map<std::string, std::uint64_t>, StoreError> MemoryChangeStore::appliedUpTo() { return appliedUpTo_; }

std::expected<void, StoreError> MemoryChangeStore::applyRemote(const std::string& device, std::uint64_t number,
                                                               std::span<const std::uint8_t> bytes) {
  // A device not seen before gets 0 here, so its first batch must be number 1.
  std::uint64_t& upTo = appliedUpTo_[device];
  // A batch delivered again counts as success and is not recorded twice.
  if (number <= upTo) return {};
  if (number != upTo + 1) return std::unexpected(StoreError{"applied out of order"});
  const std::string content(bytes.begin(), bytes.end());
  // Returns before upTo moves, so the same number can be offered again.
  if (content.starts_with("malformed")) return std::unexpected(StoreError{"the batch cannot be read"});
  upTo = number;
  applied_.push_back({device, number, content});
  return {};
}

}  // namespace nubo::sync::testing
