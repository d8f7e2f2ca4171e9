#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "windows_config.h"

// The command lines that installers receive, in Windows' conventions.
namespace nubo::update::windows {

// An argument for an executable installer's command line: enclosed in double quotation marks
// when empty or holding a space, a tab or "/", with quotation marks and the backslashes
// before them escaped so the installer reads the argument back unchanged.
std::string quoteForExecutable(std::string_view argument);

// An argument inside LAUNCHAPPARGS="..." of a Windows Installer command line, where a
// quotation mark is written as four.
std::string escapeForPackage(std::string_view argument);

// Mode switches, "/UPDATE", "/ARGS", the quoted current arguments, the configured arguments.
std::vector<std::string> executableInstallerArgs(const WindowsConfig& windows, const std::vector<std::string>& currentArgs);

// "/i", the quoted package path, the mode switch, "/promptrestart", the configured arguments,
// "AUTOLAUNCHAPP=True" and LAUNCHAPPARGS with the escaped current arguments.
std::vector<std::string> packageInstallerArgs(const WindowsConfig& windows, std::string_view packagePath,
                                              const std::vector<std::string>& currentArgs);

std::string joinArgs(const std::vector<std::string>& args);

// The Windows Installer program: under SYSTEMROOT when that is set, else found on the path.
std::string packageInstallerProgram(std::optional<std::string_view> systemRoot);

}  // namespace nubo::update::windows
