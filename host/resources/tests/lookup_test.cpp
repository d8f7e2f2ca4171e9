#include <gtest/gtest.h>

#include "host/resources/resources.h"
#include "table_builder.h"

namespace nubo::resources {
namespace {

using fixtures::TableBuilder;

// Each entry's content is its own path, so a test can see which entry answered.
TableBuilder pages() {
  TableBuilder builder;
  for (const char* path : {"/index.html", "/settings.html", "/guide/index.html", "/a b.txt", "/100%.txt",
                           "/assets/index-1.js", "/\xc3\xa9t\xc3\xa9.txt"}) {
    builder.add(path, path);
  }
  return builder;
}

std::string served(const Table& table, std::string_view request) {
  auto resource = get(table, request);
  if (!resource) return "<not found>";
  return std::string(resource->bytes.begin(), resource->bytes.end());
}

TEST(ResourceLookup, FollowsTheFallbackOrder) {
  const auto builder = pages();
  const Table table = builder.table();
  struct Case {
    std::string_view request;
    std::string_view answeredBy;
  };
  const Case cases[] = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/index.html", "/index.html"},
      {"/index.html/", "/index.html"},
      {"/assets/index-1.js", "/assets/index-1.js"},
      // path + ".html", then path + "/index.html"
      {"/settings", "/settings.html"},
      {"/settings/", "/settings.html"},
      {"/guide", "/guide/index.html"},
      {"/guide/", "/guide/index.html"},
      // Names with no entry answer the page, so the UI can route its own paths...
      {"/tasks/today", "/index.html"},
      // ...even when they look like a file.
      {"/assets/index-2.js", "/index.html"},
      {"/settings.html.html", "/index.html"},
      // Only one trailing "/" is removed.
      {"/settings//", "/index.html"},
      // Percent escapes are decoded after the trailing "/" has been removed, so an encoded
      // slash stays part of the name.
      {"/a%20b.txt", "/a b.txt"},
      {"/a%20b.txt/", "/a b.txt"},
      {"/settings%2F", "/index.html"},
      {"/%69ndex.html", "/index.html"},
      {"/%C3%A9t%c3%a9.txt", "/\xc3\xa9t\xc3\xa9.txt"},
      // A "%" that starts no escape is kept as it is.
      {"/100%.txt", "/100%.txt"},
      {"/100%25.txt", "/100%.txt"},
      {"/a%2", "/index.html"},
      {"/a%zz", "/index.html"},
      {"%", "/index.html"},
      {"/a%00b", "/index.html"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(served(table, c.request), c.answeredBy) << "request \"" << c.request << "\"";
  }
}

TEST(ResourceLookup, AnswersNotFoundOnlyWhenThePageItselfIsMissing) {
  TableBuilder builder;
  builder.add("/icon.svg", "<svg/>");
  const Table table = builder.table();

  EXPECT_EQ(served(table, "/icon.svg"), "<svg/>");
  EXPECT_FALSE(get(table, "/"));
  EXPECT_FALSE(get(table, "/anything"));
  EXPECT_FALSE(get(Table{}, "/"));
}

TEST(ResourceLookup, ServesThePageAsHtml) {
  const auto builder = pages();
  for (std::string_view request : {"", "/", "/no/such/route"}) {
    auto resource = get(builder.table(), request);
    ASSERT_TRUE(resource) << request;
    EXPECT_EQ(resource->contentType, "text/html") << request;
  }
}

}  // namespace
}  // namespace nubo::resources
