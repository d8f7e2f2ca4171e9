#pragma once

#include <cstdint>
#include <string>

// A hybrid logical clock: the wall-clock milliseconds of a write in the upper 48 bits and a
// counter in the lower 16. It never runs backwards, and after seeing another device's stamp it
// only hands out later ones, so a write made after seeing a change always orders after it, even
// when the two devices' clocks disagree.
namespace nubo::sync {

using Hlc = std::uint64_t;

inline constexpr Hlc hlcFromMillis(std::int64_t millis) {
  return millis <= 0 ? 0 : static_cast<Hlc>(millis) << 16;
}

// The stamp of a local write at wall-clock `millis`, given the clock's last stamp.
inline constexpr Hlc hlcTick(Hlc last, std::int64_t millis) {
  Hlc wall = hlcFromMillis(millis);
  return wall > last ? wall : last + 1;
}

// A version orders every write of a field: by clock, then by the writing device's id, so two
// writes with the same stamp on two devices still have one winner everywhere.
struct Version {
  Hlc hlc = 0;
  std::string device;

  friend bool operator==(const Version&, const Version&) = default;
  friend auto operator<=>(const Version& a, const Version& b) {
    if (auto byClock = a.hlc <=> b.hlc; byClock != 0) return byClock;
    return a.device.compare(b.device) <=> 0;
  }
};

}  // namespace nubo::sync
