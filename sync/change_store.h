#pragma once
// The seam between the change log (which knows the database) and a sync pass (which moves
// opaque encrypted files): plaintext batches of this device's changes go out, other devices'
// batches come in.
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace nubo::sync {

struct OutgoingBatch {
    std::uint64_t number;            // 1, 2, 3 ... per device, never reused
    std::vector<std::uint8_t> bytes; // plaintext encoding of the batch
};

struct StoreError {
    std::string text; // for people; the sync pass reports it
};

class ChangeStore {
public:
    virtual ~ChangeStore() = default;
    // This device's id: random at first use, stable afterwards, lower-case hex.
    virtual std::string deviceId() const = 0;
    // The next batch of local changes not yet published (the same batch again until
    // markPublished), or nullopt when nothing is pending.
    virtual std::expected<std::optional<OutgoingBatch>, StoreError> nextOutgoing() = 0;
    virtual std::expected<void, StoreError> markPublished(std::uint64_t number) = 0;
    // For each other device, the highest batch number applied so far (all below it applied too).
    virtual std::expected<std::map<std::string, std::uint64_t>, StoreError> appliedUpTo() = 0;
    // Applies another device's batch; a batch already applied is a no-op; a malformed batch
    // is refused and changes nothing.
    virtual std::expected<void, StoreError> applyRemote(const std::string& device, std::uint64_t number,
                                                        std::span<const std::uint8_t> bytes) = 0;
};

} // namespace nubo::sync
