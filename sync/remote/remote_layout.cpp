/*
 * Builds the relative paths the stores take and recognises the names found in listings. The two
 * directions must agree: changeNumber reads back the names changePath writes, and isTemporaryName
 * accepts the ones temporaryPathFor gives, so a change to one side needs the same change to the
 * other.
 */
#include "remote_layout.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "sync/crypto/random_bytes.h"

namespace nubo::sync::remote {
namespace {

constexpr std::string_view kChangeSuffix = ".nubo-change";
constexpr std::size_t kNumberDigits = 16;
constexpr std::size_t kTemporaryDigits = 16;

}  // namespace

std::string accountPath() { return std::string(kSyncFolder) + "/account"; }

std::string deviceFolder(const std::string& deviceId) { return std::string(kSyncFolder) + "/" + deviceId; }

std::string changePath(const std::string& deviceId, std::uint64_t number) {
  // Number 42 gives "0000000000000042.nubo-change". The 16 is a minimum width: a number of 17
  // digits would make a longer name, which changeNumber refuses.
  return fmt::format("{}/{:0{}}{}", deviceFolder(deviceId), number, kNumberDigits, kChangeSuffix);
}

std::string temporaryPathFor(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + "." + crypto::randomHex(kTemporaryDigits / 2) + ".part";
}

bool isTemporaryName(std::string_view fileName) {
  // "." name "." 16 hex digits ".part", with a name of at least one character.
  constexpr std::string_view kSuffix = ".part";
  // 1 + 16 + 5 = 22 characters, counted from the dot before the digits.
  constexpr std::size_t kTail = 1 + kTemporaryDigits + kSuffix.size();
  // The length is tested before the subtraction below, which would wrap round on a shorter name.
  if (fileName.size() < 2 + kTail || !fileName.starts_with('.') || !fileName.ends_with(kSuffix)) return false;
  const std::string_view tail = fileName.substr(fileName.size() - kTail, kTail - kSuffix.size());
  return tail.front() == '.' && std::ranges::all_of(tail.substr(1), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool isDeviceId(std::string_view name) {
  return name.size() >= 16 && name.size() <= 64 &&
         std::ranges::all_of(name, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<std::uint64_t> changeNumber(std::string_view fileName) {
  if (fileName.size() != kNumberDigits + kChangeSuffix.size() || !fileName.ends_with(kChangeSuffix)) return std::nullopt;
  const std::string_view digits = fileName.substr(0, kNumberDigits);
  if (!std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::uint64_t number = 0;
  // Sixteen decimal digits fit in 64 bits, so the value cannot overflow. Zero is refused because
  // batches count from 1; callers use 0 for a device with nothing applied yet.
  if (std::from_chars(digits.data(), digits.data() + digits.size(), number).ec != std::errc{} || number == 0) return std::nullopt;
  return number;
}

}  // namespace nubo::sync::remote
