/*
 * Runs a server program as a child process and treats it as ready once a TCP connection to its
 * port succeeds. Arguments, log and port are kept, so a test can call kill() and then start() to
 * bring the same server back on the same port.
 */
#include "loopback_process.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nubo::sync::testing {
namespace {

bool accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

}  // namespace

// Binding to port 0 lets the kernel choose a free port, and getsockname() tells which one it was.
// The socket is closed again so that the server can bind it.
int freeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("no free port on 127.0.0.1");
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

// The port is only used for probing; the arguments must already tell the server to listen on it.
LoopbackProcess::LoopbackProcess(std::vector<std::string> arguments, std::filesystem::path log, int port)
    : arguments_(std::move(arguments)), log_(std::move(log)), port_(port) {
  // A client that gives up mid-answer must not take the test process down.
  ::signal(SIGPIPE, SIG_IGN);
  // A proxy from the environment would not reach a server on our own loopback address.
  ::setenv("no_proxy", "127.0.0.1,localhost", 1);
  start();
}

LoopbackProcess::~LoopbackProcess() { kill(); }

// Call kill() before starting again, since pid_ is overwritten. The argument list is built before
// the fork, leaving the child only system calls to make.
void LoopbackProcess::start() {
  std::vector<char*> argv;
  for (std::string& argument : arguments_) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // Appending keeps the output from before a restart. The descriptor itself closes on exec, while
  // its copies on 1 and 2 stay open.
  const int log = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  pid_ = ::fork();
  if (pid_ == 0) {
    // The server dies with the test process, even when a sanitizer ends that process at once.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::dup2(log, 1);
    ::dup2(log, 2);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(log);
  if (pid_ < 0) throw std::runtime_error("cannot start " + arguments_[0]);
  // About ten seconds in all. A program that could not be executed also ends up here, as a port
  // that never opens.
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (accepts(port_)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Needed before the throw: when the constructor fails, the destructor does not run.
  kill();
  throw std::runtime_error(arguments_[0] + " did not open port " + std::to_string(port_) + "; see " + log_.string());
}

void LoopbackProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  // Makes a second call harmless, such as the destructor's after a test's own kill().
  pid_ = -1;
}

}  // namespace nubo::sync::testing
