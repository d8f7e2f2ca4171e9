#pragma once

#include <string_view>

#include "bridge/router.h"

namespace nubo::desktop {

// True for the only addresses handed to the user's default programs: http, https, mailto, tel.
bool isAllowedLink(std::string_view url);

// Service "opener", operation "openUrl" {url}.
void registerLinkOpener(bridge::Router& router);

}  // namespace nubo::desktop
