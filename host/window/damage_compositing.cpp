/*
 * Walks the features the running WebKit reports and sets those named in kDamageCompositing to the
 * value chosen there. A name that WebKit lacks matches nothing and changes no setting.
 */
#include "host/window/damage_compositing.h"

namespace nubo::window {

void compositeOnlyWhatChanged(WebKitSettings* settings) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    const std::string_view id = webkit_feature_get_identifier(feature);
    for (const FeatureChoice& choice : kDamageCompositing) {
      if (id == choice.id) webkit_settings_set_feature_enabled(settings, feature, choice.enabled ? TRUE : FALSE);
    }
  }
  webkit_feature_list_unref(features);
}

}  // namespace nubo::window
