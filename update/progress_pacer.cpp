/*
 * Sums byte counts and passes them on when the interval has elapsed or flush() is called.
 */
#include "progress_pacer.h"

#include <utility>

namespace nubo::update {

ProgressPacer::ProgressPacer(Report report, std::chrono::steady_clock::duration interval, Clock now)
    : report_(std::move(report)), interval_(interval), now_(std::move(now)) {}

void ProgressPacer::add(std::uint64_t bytes) {
  pending_ += bytes;
  auto now = now_();
  if (reported_ && now - lastReport_ < interval_) return;
  reported_ = true;
  lastReport_ = now;
  flush();
}

void ProgressPacer::flush() {
  if (pending_ == 0) return;
  // The sum is zeroed before the callback runs, so a re-entrant call cannot report the same bytes
  // twice.
  report_(std::exchange(pending_, 0));
}

}  // namespace nubo::update
