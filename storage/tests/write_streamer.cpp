// Test helper for the crash test: opens sqlite:nubo.db in the configuration folder named by its
// argument and inserts history rows one after another until it is killed, writing the number of
// each row to standard output as soon as its insert has been answered.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "storage/migrations.h"
#include "storage/storage_service.h"

int main(int argc, char** argv) {
  using nubo::bridge::Json;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CONFIG_FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  nubo::storage::StorageService service(
      [folder]() -> std::expected<std::filesystem::path, std::string> { return folder; });
  service.addPendingMigrations("sqlite:nubo.db", nubo::storage::appMigrations());
  if (auto loaded = service.load(Json{{"db", "sqlite:nubo.db"}}); !loaded) {
    std::fprintf(stderr, "%s\n", loaded.error().text.c_str());
    return 1;
  }
  for (long row = 0;; ++row) {
    auto inserted =
        service.execute(Json{{"db", "sqlite:nubo.db"},
                             {"query",
                              "INSERT INTO task_histories (id, status, target_time, elapsed_time, title_snapshot) "
                              "VALUES ($1, 'done', 1500, $2, 'streamed')"},
                             {"values", Json::array({"row-" + std::to_string(row), row})}});
    if (!inserted) {
      std::fprintf(stderr, "%s\n", inserted.error().text.c_str());
      return 1;
    }
    const std::string ack = std::to_string(row) + "\n";
    if (write(STDOUT_FILENO, ack.data(), ack.size()) != static_cast<ssize_t>(ack.size())) return 1;
  }
}
