#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "bridge/router.h"

namespace nubo::desktop {

// The argument the autostart entry starts the program with, so that a start at login does not
// take the focus from what the user is already doing.
inline constexpr std::string_view kAutostartArgument = "--autostart";

// One argument of a desktop entry's Exec key, quoted when it holds a reserved character and
// escaped for the key's string value; a control character cannot be written at all.
std::expected<std::string, std::string> execArgument(std::string_view argument);

// The entry that starts `program` (an absolute path) at login.
std::expected<std::string, std::string> autostartEntry(std::string_view program);

// Service "autostart": "isEnabled" → whether `<config>/autostart/<application id>.desktop`
// exists; "set" {enabled} writes it (starting this very program) or removes it.
class Autostart {
 public:
  Autostart();  // the entry's place and this program's path, from the environment
  Autostart(std::string entryPath, std::string program);
  void registerOn(bridge::Router& router);

  bool isEnabled() const;
  std::expected<void, std::string> set(bool enabled) const;

 private:
  std::string entryPath_;
  std::string program_;
};

}  // namespace nubo::desktop
