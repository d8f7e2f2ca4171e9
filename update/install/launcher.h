#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace nubo::update {

// Starts `program` with `arguments` and does not wait for it. Whether it started is not looked
// at: the program ends right after in any case.
using StartProgram = std::function<void(const std::string& program, const std::vector<std::string>& arguments)>;

// This machine's way: the program runs detached in a session of its own, so it outlives us.
void startDetached(const std::string& program, const std::vector<std::string>& arguments);

// Where the running program was started from, read once at start-up: a package update or a
// self-replacement puts the new version at this path, while the kernel's own link to the old
// file then reads "(deleted)".
const std::filesystem::path& runningProgram();

// The running program's command-line arguments without its own path.
std::vector<std::string> processArguments();

}  // namespace nubo::update
