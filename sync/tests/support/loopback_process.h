#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace nubo::sync::testing {

// A free TCP port on 127.0.0.1 at the moment of asking.
int freeLoopbackPort();

// A server program run by a test: started with its output going to a log file, ready once its
// port accepts connections, killed (SIGKILL: gone at once, as a crashed or unplugged server)
// when the test is done or asks.
class LoopbackProcess {
 public:
  LoopbackProcess(std::vector<std::string> arguments, std::filesystem::path log, int port);
  ~LoopbackProcess();
  LoopbackProcess(const LoopbackProcess&) = delete;
  LoopbackProcess& operator=(const LoopbackProcess&) = delete;

  void kill();
  void start();

 private:
  std::vector<std::string> arguments_;
  std::filesystem::path log_;
  int port_;
  int pid_ = -1;
};

}  // namespace nubo::sync::testing
