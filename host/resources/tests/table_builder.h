#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include <brotli/encode.h>

#include "host/resources/table.h"

namespace nubo::resources::fixtures {

inline std::vector<std::uint8_t> brotli(std::string_view bytes) {
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  std::vector<std::uint8_t> out(size);
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                        reinterpret_cast<const std::uint8_t*>(bytes.data()), &size, out.data());
  out.resize(size);
  return out;
}

// A table built in memory the way nubo-embed builds one: each entry's bytes compressed as
// one Brotli stream. Owns everything the entries point at.
class TableBuilder {
 public:
  TableBuilder& add(std::string path, std::string_view bytes) {
    paths_.push_back(std::move(path));
    streams_.push_back(brotli(bytes));
    entries_.push_back({paths_.back(), streams_.back(), bytes.size()});
    return *this;
  }
  Table table() const { return Table{entries_, "'sha256-test'"}; }

 private:
  std::deque<std::string> paths_;  // deques: adding never moves what earlier entries point at
  std::deque<std::vector<std::uint8_t>> streams_;
  std::vector<Entry> entries_;
};

}  // namespace nubo::resources::fixtures
