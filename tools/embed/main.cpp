// nubo-embed OUTPUT.cpp DIRECTORY...
//
// Compresses every file below the given directories (each one the root "/") into a constant
// resource table and writes it as a C++ source file. The same inputs always give the same
// bytes, so rebuilds are reproducible.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "compress.h"
#include "inputs.h"
#include "script_hash.h"
#include "table_source.h"

namespace {

namespace fs = std::filesystem;
using nubo::embed::CompressedFile;

std::expected<void, std::string> embed(const fs::path& output, std::span<const fs::path> directories) {
  auto inputs = nubo::embed::collectInputs(directories);
  if (!inputs) return std::unexpected(inputs.error());
  auto hash = nubo::embed::scriptHash(*inputs);
  if (!hash) return std::unexpected(hash.error());

  std::vector<CompressedFile> files;
  for (const auto& input : *inputs) {
    auto compressed = nubo::embed::compress(input.bytes);
    if (!compressed) return std::unexpected(input.path + ": " + compressed.error());
    files.push_back({input.path, std::move(*compressed), input.bytes.size()});
  }

  // Written beside the target and renamed over it, so an interrupted run never leaves a
  // half-written table that the build would take as up to date.
  const fs::path partial = output.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << nubo::embed::tableSource(files, *hash);
    if (!out.flush()) return std::unexpected("cannot write " + partial.string());
  }
  std::error_code error;
  fs::rename(partial, output, error);
  if (error) return std::unexpected("cannot write " + output.string() + ": " + error.message());
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: nubo-embed OUTPUT.cpp DIRECTORY...\n");
    return 2;
  }
  const std::vector<fs::path> directories(argv + 2, argv + argc);
  if (auto done = embed(argv[1], directories); !done) {
    std::fprintf(stderr, "nubo-embed: %s\n", done.error().c_str());
    return 1;
  }
  return 0;
}
