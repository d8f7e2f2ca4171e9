#pragma once

#include <functional>
#include <string>
#include <vector>

namespace nubo::update {

// Starts `program` with one Windows-style argument string and does not wait for it. Whether
// it started is not looked at: the program ends right after in any case.
using StartProgram = std::function<void(const std::string& program, const std::string& arguments)>;

// This machine's way: the program runs detached in a session of its own (so it outlives us),
// with the argument string split as a Windows program would split it.
void startDetached(const std::string& program, const std::string& arguments);

// The running program's command-line arguments without its own path.
std::vector<std::string> processArguments();

}  // namespace nubo::update
