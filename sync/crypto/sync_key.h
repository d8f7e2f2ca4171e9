#pragma once

#include <array>
#include <cstdint>

namespace nubo::sync::crypto {

// The 256-bit key that encrypts every file of one account. Wiped when it goes out of use, so a
// key no longer needed does not linger in freed memory.
class SyncKey {
 public:
  static constexpr std::size_t kSize = 32;

  SyncKey() = default;
  explicit SyncKey(const std::array<std::uint8_t, kSize>& bytes) : bytes_(bytes) {}
  SyncKey(const SyncKey&) = default;
  SyncKey& operator=(const SyncKey&) = default;
  ~SyncKey();

  const std::uint8_t* data() const { return bytes_.data(); }
  std::uint8_t* data() { return bytes_.data(); }

 private:
  std::array<std::uint8_t, kSize> bytes_{};
};

}  // namespace nubo::sync::crypto
