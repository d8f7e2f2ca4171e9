#pragma once

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "sync/change_store.h"

namespace nubo::sync::testing {

// A change store in memory, standing in for the SQLite change log: it hands out the batches a
// test queues and records every batch applied, in the order applied. A batch whose bytes
// begin with "malformed" is refused, as the real store refuses a batch it cannot decode.
class MemoryChangeStore final : public ChangeStore {
 public:
  explicit MemoryChangeStore(std::string deviceId) : deviceId_(std::move(deviceId)) {}

  // Queues a local batch with the next number.
  std::uint64_t addLocal(const std::string& content);
  // Forgets that `number` was published, as if the program stopped between upload and note.
  void forgetPublished(std::uint64_t number);

  std::string deviceId() const override { return deviceId_; }
  std::expected<std::optional<OutgoingBatch>, StoreError> nextOutgoing() override;
  std::expected<void, StoreError> markPublished(std::uint64_t number) override;
  std::expected<std::map<std::string, std::uint64_t>, StoreError> appliedUpTo() override;
  std::expected<void, StoreError> applyRemote(const std::string& device, std::uint64_t number,
                                              std::span<const std::uint8_t> bytes) override;

  struct Applied {
    std::string device;
    std::uint64_t number;
    std::string content;
    bool operator==(const Applied&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Applied& a) {
      return out << a.device << "#" << a.number << " '" << a.content << "'";
    }
  };
  const std::vector<Applied>& applied() const { return applied_; }

 private:
  std::string deviceId_;
  std::vector<OutgoingBatch> local_;
  std::uint64_t publishedUpTo_ = 0;
  std::map<std::string, std::uint64_t> appliedUpTo_;
  std::vector<Applied> applied_;
};

}  // namespace nubo::sync::testing
