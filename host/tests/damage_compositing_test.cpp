#include <string_view>

#include <gtest/gtest.h>

#include "host/window/damage_compositing.h"

namespace nubo::window {
namespace {

// The features are found by name: a WebKit that renamed or dropped one would leave the window
// compositing all of it every frame, with nothing else to tell.
TEST(DamageCompositing, ChoosesFeaturesThisWebKitHas) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (const FeatureChoice& choice : kDamageCompositing) {
    bool found = false;
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i)
      found = found || choice.id == webkit_feature_get_identifier(webkit_feature_list_get(features, i));
    EXPECT_TRUE(found) << choice.id;
  }
  webkit_feature_list_unref(features);
}

}  // namespace
}  // namespace nubo::window
