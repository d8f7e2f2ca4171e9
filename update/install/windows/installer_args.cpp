/*
 * Builds the argument lists for the two kinds of Windows installer and joins them into one command
 * line. The program's current arguments are escaped here by the rule of the installer that will
 * pass them on, while the configured ones are added exactly as given. Quoting happens before
 * joining, because joinArgs adds nothing but spaces.
 */
#include "installer_args.h"

namespace nubo::update::windows {
namespace {

std::vector<std::string> modeSwitchesForExecutable(InstallMode mode) {
  switch (mode) {
    case InstallMode::basicUi: return {};
    case InstallMode::quiet: return {"/S", "/R"};
    case InstallMode::passive: return {"/P", "/R"};
  }
  return {};
}

std::string modeSwitchForPackage(InstallMode mode) {
  switch (mode) {
    case InstallMode::basicUi: return "/qb+";
    case InstallMode::quiet: return "/quiet";
    case InstallMode::passive: return "/passive";
  }
  return {};
}

}  // namespace

std::string quoteForExecutable(std::string_view argument) {
  bool enclose = argument.empty() || argument.find_first_of(" \t/") != std::string_view::npos;
  std::string out = enclose ? "\"" : "";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
    } else {
      // The backslashes before the mark are already in `out` once, so adding their count plus one
      // gives 2n + 1: a\"b becomes a\\\"b.
      if (c == '"') out.append(backslashes + 1, '\\');
      backslashes = 0;
    }
    out += c;
  }
  if (enclose) {
    out.append(backslashes, '\\');
    out += '"';
  }
  return out;
}

std::string escapeForPackage(std::string_view argument) {
  if (argument.empty()) return "\"\"\"\"";
  if (argument.find_first_of(" \"") == std::string_view::npos) return std::string(argument);
  std::string escaped;
  for (char c : argument) escaped += c == '"' ? std::string("\"\"\"\"") : std::string(1, c);
  // For an option with a value only the value is enclosed, split at the first equals sign:
  // --name=a b becomes --name=""a b"". A plain a b becomes ""a b"".
  if (std::size_t equals = escaped.find('='); escaped.starts_with('-') && equals != std::string::npos) {
    return escaped.substr(0, equals + 1) + "\"\"" + escaped.substr(equals + 1) + "\"\"";
  }
  return "\"\"" + escaped + "\"\"";
}

std::vector<std::string> executableInstallerArgs(const WindowsConfig& windows, const std::vector<std::string>& currentArgs) {
  std::vector<std::string> args = modeSwitchesForExecutable(windows.installMode);
  // The current arguments must directly follow "/ARGS".
  args.insert(args.end(), {"/UPDATE", "/ARGS"});
  for (const std::string& argument : currentArgs) args.push_back(quoteForExecutable(argument));
  args.insert(args.end(), windows.installerArgs.begin(), windows.installerArgs.end());
  return args;
}

std::vector<std::string> packageInstallerArgs(const WindowsConfig& windows, std::string_view packagePath,
                                              const std::vector<std::string>& currentArgs) {
  std::vector<std::string> args = {"/i", "\"" + std::string(packagePath) + "\"", modeSwitchForPackage(windows.installMode),
                                   "/promptrestart"};
  args.insert(args.end(), windows.installerArgs.begin(), windows.installerArgs.end());
  args.push_back("AUTOLAUNCHAPP=True");
  std::vector<std::string> escaped;
  for (const std::string& argument : currentArgs) escaped.push_back(escapeForPackage(argument));
  // One element with its own enclosing marks, since the joined value may hold spaces. The
  // arguments "a b" and "c" give LAUNCHAPPARGS="""a b"" c", which splits back into one argument
  // with the value "a b" c, marks included.
  args.push_back("LAUNCHAPPARGS=\"" + joinArgs(escaped) + "\"");
  return args;
}

// An empty list gives an empty string, and there is no space at either end unless an element
// brings it.
std::string joinArgs(const std::vector<std::string>& args) {
  std::string joined;
  for (std::size_t i = 0; i < args.size(); ++i) joined += (i == 0 ? "" : " ") + args[i];
  return joined;
}

std::string packageInstallerProgram(std::optional<std::string_view> systemRoot) {
  return systemRoot ? std::string(*systemRoot) + "\\System32\\msiexec.exe" : "msiexec.exe";
}

}  // namespace nubo::update::windows
