#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nubo::update::windows {

// Splits a command line the way a Windows program's C runtime does: arguments end at spaces
// and tabs outside quotation marks; 2n backslashes before a quotation mark give n and the mark
// opens or closes a quoted part; 2n + 1 give n and a literal mark; "" inside a quoted part is a
// literal mark; other backslashes stay as they are. Installers started here receive their
// arguments as they would on Windows.
std::vector<std::string> splitWindowsCommandLine(std::string_view commandLine);

}  // namespace nubo::update::windows
