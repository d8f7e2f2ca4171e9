#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace nubo::update {

// Folds the download's pieces into at most one progress report per interval. The network
// hands over pieces of a few kilobytes, thousands a second on a fast link; each report becomes
// a script run in the page, so reporting every piece keeps the page busy for the whole download.
// A report carries every byte received since the one before, so the page's sum stays exact,
// and flush() hands over the rest before the download is declared finished.
class ProgressPacer {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Report = std::function<void(std::uint64_t bytes)>;

  // One frame of a 60 Hz display: the page cannot show progress more often than it draws.
  static constexpr std::chrono::milliseconds kFrame{16};

  ProgressPacer(Report report, std::chrono::steady_clock::duration interval = kFrame,
                Clock now = std::chrono::steady_clock::now);

  // The first piece is reported at once, so the figures move as soon as bytes arrive.
  void add(std::uint64_t bytes);
  void flush();

 private:
  Report report_;
  std::chrono::steady_clock::duration interval_;
  Clock now_;
  std::uint64_t pending_ = 0;
  bool reported_ = false;
  std::chrono::steady_clock::time_point lastReport_{};
};

}  // namespace nubo::update
