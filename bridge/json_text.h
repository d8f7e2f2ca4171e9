#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Writers of JSON text, for answers written straight from their source instead of being built
// as a tree first. They write what nlohmann's dump writes for the same value (ill-formed UTF-8
// replaced), so an answer reads the same whichever way it was written.
namespace nubo::bridge {

void appendJsonNull(std::string& out);
void appendJsonInteger(std::string& out, std::int64_t number);
// Non-finite numbers have no JSON form and are written as null.
void appendJsonNumber(std::string& out, double number);
// Ill-formed UTF-8 is written as U+FFFD, one for each maximal subpart.
void appendJsonString(std::string& out, std::string_view utf8);
// Writes nothing and answers false when `utf8` is not well-formed UTF-8.
bool appendJsonStringIfWellFormed(std::string& out, std::string_view utf8);

}  // namespace nubo::bridge
