#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform.h"
#include "version.h"

// URL handling of the update check, through libcurl's URL parser.
namespace nubo::update {

// The URL in its normalised text form, or the parser's message.
std::expected<std::string, std::string> normaliseUrl(std::string_view text);

// The lower-case scheme of a URL, or the parser's message.
std::expected<std::string, std::string> urlScheme(std::string_view text);

// Fills the placeholders {{current_version}}, {{target}}, {{arch}} and {{bundle_type}} of an
// endpoint, in their percent-encoded spelling first and then in the plain one, and parses
// the result.
std::expected<std::string, std::string> resolveEndpoint(std::string_view endpoint, const Version& current,
                                                        const Platform& platform);

// Percent-encodes control characters, DEL, every byte outside ASCII and "+".
std::string percentEncodeVersion(std::string_view text);

}  // namespace nubo::update
