// Figures of the sync transport: the key derivation's cost, the bytes an account keeps on the
// server per 1,000 edits, and the latency of a sync pass that finds nothing new.
#include <benchmark/benchmark.h>

#include <filesystem>

#include <fmt/format.h>

#include "support/memory_change_store.h"
#include "support/webdav_servers.h"
#include "sync/crypto/account_file.h"
#include "sync/remote/folder_store.h"
#include "sync/remote/webdav_store.h"
#include "sync/run/account_access.h"
#include "sync/run/sync_pass.h"
#include "testing/temp_folder.h"

namespace {

using namespace nubo::sync;
namespace fs = std::filesystem;

// The settings every new account gets: one derivation when a device joins or starts.
void BM_KeyDerivation(benchmark::State& state) {
  const auto account = crypto::createAccount("correct horse battery staple").first;
  for (auto _ : state) benchmark::DoNotOptimize(crypto::unlockAccount(account, "correct horse battery staple"));
  state.counters["memory_MiB"] = static_cast<double>(128 * account.kdf.costN * account.kdf.blockSizeR) / (1 << 20);
}
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond)->Iterations(5);

std::uint64_t bytesUnder(const fs::path& folder) {
  std::uint64_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) total += entry.file_size();
  }
  return total;
}

// 1,000 edits of `plaintext bytes per edit` published `edits per pass` at a time (each pass
// makes one file), through the folder store: the bytes the account then holds.
void BM_BytesPer1000Edits(benchmark::State& state) {
  const auto perEdit = static_cast<std::size_t>(state.range(0));
  const auto perPass = static_cast<int>(state.range(1));
  const crypto::KdfParameters quick{1u << 14, 8, 1};
  std::uint64_t total = 0;
  std::uint64_t files = 0;
  for (auto _ : state) {
    nubo::testing::TempFolder shared;
    remote::FolderStore store(shared.path());
    testing::MemoryChangeStore changes("1aa7000000000001");
    const auto account = *connectAccount(store, "p", WhenNoAccount::Create, quick);
    for (int edit = 0; edit < 1000; edit += perPass) {
      changes.addLocal(std::string(perEdit * static_cast<std::size_t>(perPass), 'e'));
      benchmark::DoNotOptimize(runSyncPass(store, changes, account));
    }
    total = bytesUnder(shared.path() / "nubo-sync");
    files = 1000 / static_cast<std::uint64_t>(perPass);
  }
  state.counters["bytes_on_server"] = static_cast<double>(total);
  state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_BytesPer1000Edits)
    ->ArgNames({"plain_bytes_per_edit", "edits_per_file"})
    ->Args({100, 1})
    ->Args({100, 10})
    ->Args({100, 100})
    ->Args({300, 10})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A pass that finds nothing new, with two other devices that have published before: one
// listing of the account's folder and one per other device.
void noChangePass(benchmark::State& state, remote::RemoteStore& store) {
  const crypto::KdfParameters quick{1u << 14, 8, 1};
  const auto account = *connectAccount(store, "p", WhenNoAccount::Create, quick);
  for (const char* other : {"2de5000000000002", "3f00000000000003"}) {
    testing::MemoryChangeStore device(other);
    for (int i = 0; i < 20; ++i) device.addLocal(fmt::format("edit {}", i));
    (void)runSyncPass(store, device, account);
  }
  testing::MemoryChangeStore self("1aa7000000000001");
  (void)runSyncPass(store, self, account);
  for (auto _ : state) {
    auto report = runSyncPass(store, self, account);
    if (!report || report->applied != 0) state.SkipWithError("the pass failed or found something");
  }
}

void BM_NoChangePassRclone(benchmark::State& state) {
  testing::RcloneWebDav server;
  auto store = remote::WebDavStore::open(server.settings());
  noChangePass(state, **store);
}
BENCHMARK(BM_NoChangePassRclone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NoChangePassApache(benchmark::State& state) {
  testing::ApacheWebDav server;
  auto store = remote::WebDavStore::open(server.settings());
  noChangePass(state, **store);
}
BENCHMARK(BM_NoChangePassApache)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NoChangePassFolder(benchmark::State& state) {
  nubo::testing::TempFolder shared;
  remote::FolderStore store(shared.path());
  noChangePass(state, store);
}
BENCHMARK(BM_NoChangePassFolder)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
