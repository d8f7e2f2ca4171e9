#include "download.h"

#include <charconv>
#include <fmt/format.h>

#include "progress_pacer.h"
#include "signature/verify.h"

namespace nubo::update {
namespace {

// An announced length is reserved up front so the file is not copied as it grows, but a
// wrong header must not make us take more memory than any release could need.
constexpr std::uint64_t kLargestReservation = std::uint64_t{1} << 30;

}  // namespace

std::optional<std::uint64_t> parseContentLength(std::string_view value) {
  if (value.starts_with('+')) value.remove_prefix(1);
  std::uint64_t length = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
  if (value.empty() || error != std::errc{} || end != value.data() + value.size()) return std::nullopt;
  return length;
}

std::expected<signature::Bytes, std::string> downloadUpdate(const UpdaterConfig& config, const Update& update,
                                                            const OnProgress& onProgress) {
  // Without a key nothing could ever be verified: refuse before fetching anything.
  if (config.pubkey.empty()) return std::unexpected(std::string(kNoPublicKey));

  signature::Bytes file;
  bool started = false;
  ProgressPacer progress([&](std::uint64_t bytes) {
    onProgress({{"event", "Progress"}, {"data", {{"chunkLength", bytes}}}});
  });
  auto head = http::get(update.download.url, "application/octet-stream", transportPolicy(config),
                        [&](const http::ResponseHead& head, std::string_view piece) {
                          if (head.status < 200 || head.status >= 300) return false;
                          if (!started) {
                            started = true;
                            const std::string* header = head.header("content-length");
                            auto length = header ? parseContentLength(*header) : std::nullopt;
                            nlohmann::ordered_json total;  // null unless the server announced the length
                            if (length) total = *length;
                            if (length && *length <= kLargestReservation) file.reserve(*length);
                            onProgress({{"event", "Started"}, {"data", {{"contentLength", total}}}});
                          }
                          progress.add(piece.size());
                          auto bytes = signature::asBytes(piece);
                          file.insert(file.end(), bytes.begin(), bytes.end());
                          return true;
                        });
  progress.flush();
  if (!head) return std::unexpected(head.error());
  if (head->status < 200 || head->status >= 300) {
    return std::unexpected(fmt::format("`Download request failed with status: {}`", http::statusText(head->status)));
  }
  onProgress({{"event", "Finished"}});
  if (auto verified = signature::verifyBase64(file, config.pubkey, update.download.signature); !verified) {
    return std::unexpected(verified.error());
  }
  return file;
}

}  // namespace nubo::update
