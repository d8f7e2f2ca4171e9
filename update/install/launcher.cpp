#include "launcher.h"

#include <fstream>
#include <iterator>

#include <sys/wait.h>
#include <unistd.h>

namespace nubo::update {

void startDetached(const std::string& program, const std::vector<std::string>& arguments) {
  // Everything exec needs is built before forking: a process with threads may not allocate
  // between fork and exec.
  std::vector<std::string> args = arguments;
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& argument : args) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t child = fork();
  if (child == 0) {
    // The middle process starts a new session, forks the installer and leaves at once, so
    // the installer is adopted by init and never waits on us as a zombie.
    setsid();
    if (fork() == 0) {
      close_range(3, ~0U, 0);  // our database and socket descriptors are none of its business
      execv(argv[0], argv.data());
      _exit(127);
    }
    _exit(0);
  }
  if (child > 0) waitpid(child, nullptr, 0);
}

const std::filesystem::path& runningProgram() {
  static const std::filesystem::path program = [] {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
  }();
  return program;
}

std::vector<std::string> processArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  for (std::size_t start = 0; start < all.size();) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.emplace_back(all, start, end - start);
    start = end + 1;
  }
  if (!args.empty()) args.erase(args.begin());
  return args;
}

}  // namespace nubo::update
