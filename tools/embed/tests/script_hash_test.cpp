/*
 * Checks which script scriptHash picks from a page and the exact policy text it returns, then the
 * inputs it must reject.
 */
#include "script_hash.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace nubo::embed {
namespace {

using ::testing::HasSubstr;

constexpr std::string_view script = "export const answer = 42;\n";

TEST(ScriptHash, HashesTheScriptThePageLoads) {
  const std::vector<InputFile> files{
      {"/assets/index-abc.js", std::string(script)},
      // Not loaded by the page, and the page names it only as part of a longer path.
      {"/assets/other.js", "other"},
      {"/assets/index-abc.js.map", "{}"},
      {"/index.html",
       R"(<script type="module" crossorigin src="/assets/index-abc.js"></script>)"
       R"(<a href="/assets/other.js.txt">x</a>)"},
  };

  // "/assets/other.js" does occur in the page, but a dot follows it instead of the closing quote,
  // and the .map file fails the suffix test, so one candidate is left.
  auto hash = scriptHash(files);

  ASSERT_TRUE(hash) << hash.error();
  // printf 'export const answer = 42;\n' | openssl dgst -sha256 -binary | base64
  EXPECT_EQ(*hash, "'sha256-ogmL2SsQv4uBbSS3VWsc6MSah50TBIkGXvEFHBfgQvY='");
  // The opening quote and "sha256-" take 8 characters, the base64 text 44 and the closing quote 1.
  EXPECT_EQ(hash->size(), 53u);
}

TEST(ScriptHash, FailsUnlessThePageLoadsExactlyOneScript) {
  struct Case {
    const char* name;
    std::vector<InputFile> files;
    // A part of the expected message, enough to show which check refused the input.
    const char* error;
  };
  // In the third case the page does load the script, but its path fails the folder test. The last
  // case puts its second script in single quotes, so that form is covered too.
  const Case cases[] = {
      {"no page", {{"/assets/a.js", "a"}}, "no /index.html"},
      {"no script", {{"/index.html", "<p>"}, {"/assets/a.js", "a"}}, "references no script"},
      {"script outside /assets/", {{"/index.html", R"(<script src="/a.js">)"}, {"/a.js", "a"}}, "references no script"},
      {"two scripts",
       {{"/index.html", R"(<script src="/assets/a.js"></script><script src='/assets/b.js'></script>)"},
        {"/assets/a.js", "a"},
        {"/assets/b.js", "b"}},
       "references two scripts"},
  };
  for (const auto& c : cases) {
    auto hash = scriptHash(c.files);
    ASSERT_FALSE(hash) << c.name;
    EXPECT_THAT(hash.error(), HasSubstr(c.error)) << c.name;
  }
}

}  // namespace
}  // namespace nubo::embed
