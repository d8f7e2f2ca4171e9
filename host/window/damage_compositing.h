#pragma once

#include <array>
#include <string_view>

#include <webkit2/webkit2.h>

namespace nubo::window {

struct FeatureChoice {
  std::string_view id;
  bool enabled;
};

// Each frame composited only where it changed, and rect by rect rather than as one box around all
// of them (for two far-apart changes, the task time and the dial, a box covers most of the window).
inline constexpr std::array<FeatureChoice, 2> kDamageCompositing{{
    {"UseDamagingInformationForCompositing", true},
    {"UnifyDamagedRegions", false},
}};

// Has the web view composite each frame only where it changed, not the whole window: a counting
// timer changes a few hundred pixels a second, and this WebKit series otherwise composites the
// entire view for every frame (later series do this by default).
void compositeOnlyWhatChanged(WebKitSettings* settings);

}  // namespace nubo::window
