#pragma once

#include <webkit2/webkit2.h>

#include "host/resources/table.h"

namespace nubo::window {

// Answers every request of the app's own scheme from the embedded resource table.
void serveResources(WebKitWebContext* context, const resources::Table& table);

}  // namespace nubo::window
