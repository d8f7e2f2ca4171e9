#pragma once

#include <webkit2/webkit2.h>

namespace nubo::window {

// Keeps the view on the app's own pages: no navigation of any frame to another origin (so no
// foreign page ever runs beside the bridge), no new windows. External links reach the
// user's programs through the link opener instead.
void confineToApp(WebKitWebView* view);

}  // namespace nubo::window
