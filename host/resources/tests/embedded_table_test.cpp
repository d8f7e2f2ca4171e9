// The whole pipeline: nubo-embed packs tests/fixture/ and our resources/ into a generated
// source, the build compiles it, and the lookup serves every file back byte for byte.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/resources/embedded_table.h"
#include "host/resources/resources.h"

namespace nubo::resources {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened reads as an empty string, which the serving test rejects before
  // it compares anything.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string text(const Resource& resource) { return {resource.bytes.begin(), resource.bytes.end()}; }

TEST(EmbeddedTable, HoldsEveryInputFileOnceInByteOrder) {
  std::vector<std::string> paths;
  for (const auto& entry : embeddedTable().entries) paths.emplace_back(entry.path);

  EXPECT_TRUE(std::ranges::is_sorted(paths));
  // Sorting puts equal paths side by side, so comparing neighbours is enough to find a duplicate.
  EXPECT_EQ(std::ranges::adjacent_find(paths), paths.end());
  // A superset check, so further files can be packed without changing this test.
  EXPECT_THAT(paths, ::testing::IsSupersetOf({"/index.html", "/assets/index-fixture.js", "/with space.txt",
                                              "/icon.svg", "/notification.mp3"}));
}

TEST(EmbeddedTable, CarriesTheHashOfThePagesScript) {
  // openssl dgst -sha256 -binary tests/fixture/assets/index-fixture.js | base64
  EXPECT_EQ(embeddedTable().cspScriptHash, "'sha256-eElWkC49bIvobCd3OUhbLGA7Ua23bJ4YbELoUM4D9IU='");
}

TEST(EmbeddedTable, ServesEachFileExactlyWithItsType) {
  struct Case {
    std::string_view request;
    fs::path file;
    std::string_view type;
  };
  const fs::path fixture = NUBO_FIXTURE_DIR;
  const fs::path resources = NUBO_RESOURCES_DIR;
  // The first two requests are both empty once the trailing "/" is gone, which means
  // "/index.html"; "/some/route" matches no entry and falls back to the same page.
  // "/with%20space.txt" finds its entry only after its escape is decoded.
  const Case cases[] = {
      {"/", fixture / "index.html", "text/html"},
      {"", fixture / "index.html", "text/html"},
      {"/some/route", fixture / "index.html", "text/html"},
      {"/assets/index-fixture.js", fixture / "assets/index-fixture.js", "text/javascript"},
      {"/with%20space.txt", fixture / "with space.txt", "text/plain"},
      {"/icon.svg", resources / "icon.svg", "image/svg+xml"},
      {"/notification.mp3", resources / "notification.mp3", "audio/mpeg"},
  };
  for (const auto& c : cases) {
    auto resource = get(embeddedTable(), c.request);
    // Stops the test here, since the lines below dereference the result.
    ASSERT_TRUE(resource) << c.request;
    EXPECT_EQ(resource->contentType, c.type) << c.request;
    const std::string expected = readFile(c.file);
    ASSERT_FALSE(expected.empty()) << c.file;
    // Compared inside EXPECT_TRUE rather than with EXPECT_EQ, so a mismatch prints the request and
    // the size instead of dumping a whole audio file.
    EXPECT_TRUE(text(*resource) == expected) << c.request << ": " << resource->bytes.size() << " bytes";
  }
}

}  // namespace
}  // namespace nubo::resources
