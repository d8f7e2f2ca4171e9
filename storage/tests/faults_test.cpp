/*
 * Covers two faults: a file that holds something other than a database, which must be refused and
 * left as it was, and a writer killed with SIGKILL, which must not lose a row it had acknowledged.
 * For the second, a helper program is spawned with its standard output on a pipe, and `AckReader`
 * turns that stream into row numbers. The last number read before the pipe ends tells how many
 * rows the database has to contain.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>

#include "storage/tests/test_support.h"

// POSIX leaves this declaration to the program. It is passed on so that the helper gets the test's
// own environment.
extern char** environ;

namespace nubo::storage::testing {
namespace {

class StorageFaults : public ServiceTest {};

TEST_F(StorageFaults, FileThatIsNotADatabaseIsRefusedAndLeftAlone) {
  std::string content;
  for (int i = 0; i < 4096; ++i) content += static_cast<char>('a' + (i * 7) % 26);
  { std::ofstream(databaseFile(), std::ios::binary) << content; }

  auto loaded = load();
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().text, "error returned from database: (code: 26) file is not a database");
  EXPECT_EQ(fileBytes(databaseFile()), content);
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "nubo.db-wal"));
}

// Reads the helper's acknowledgements, one row number per line.
class AckReader {
 public:
  // The descriptor is borrowed: the test closes it.
  explicit AckReader(int fd) : fd_(fd) {}
  // False at the end of the stream.
  bool next(long& row) {
    // A read can bring several lines or part of one, so the rest stays buffered between calls.
    // From "12\n13\n1" come 12 and 13, and the "1" waits for its remaining digits.
    for (;;) {
      if (auto end = buffer_.find('\n'); end != std::string::npos) {
        row = std::stol(buffer_.substr(0, end));
        buffer_.erase(0, end + 1);
        return true;
      }
      char chunk[4096];
      const ssize_t got = read(fd_, chunk, sizeof chunk);
      // A last line without its newline is dropped, because a cut-off number would be read as a
      // smaller one.
      if (got <= 0) return false;
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

 private:
  int fd_;
  std::string buffer_;
};

TEST(StorageCrash, KilledMidStreamKeepsEveryAcknowledgedWrite) {
  TempFolder folder;
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  std::string program = NUBO_WRITE_STREAMER;
  std::string folderArg = folder.path().string();
  char* argv[] = {program.data(), folderArg.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must go, or the pipe would never report its end and the
  // second reading loop would block after the kill.
  close(out[1]);
  ASSERT_EQ(spawned, 0);

  AckReader acks(out[0]);
  long acknowledged = 0;  // rows 0 .. acknowledged-1
  long row = 0;
  while (acknowledged < 300 && acks.next(row)) acknowledged = row + 1;
  kill(pid, SIGKILL);
  while (acks.next(row)) acknowledged = row + 1;  // answered before the kill, still in the pipe
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped on its own";
  ASSERT_GE(acknowledged, 300);

  RawDatabase db(folder.path() / "nubo.db");
  EXPECT_EQ(db.value("PRAGMA integrity_check"), "ok");
  // Rows are told apart by the number in `elapsed_time`. With 312 acknowledged, the values 0 to
  // 311 must give 312 distinct ones, so a single lost row shows. Rows stored but not yet
  // acknowledged have higher numbers and are not counted.
  EXPECT_EQ(db.value("SELECT count(DISTINCT elapsed_time) FROM task_histories WHERE elapsed_time < " +
                     std::to_string(acknowledged)),
            std::to_string(acknowledged));
}

}  // namespace
}  // namespace nubo::storage::testing
