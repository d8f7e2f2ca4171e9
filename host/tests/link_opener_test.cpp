/*
 * Checks which addresses may leave the program, first through isAllowedLink alone and then through
 * the route that registerLinkOpener adds to a Router, whose handler is called directly without a
 * dispatcher.
 */
#include <gtest/gtest.h>

#include "host/desktop/link_opener.h"

namespace {

// The match is exact from the first character: upper case, a leading space and \"httpsx:\" are all
// refused, as is the app's own scheme.
TEST(LinkOpener, OpensOnlyWebMailAndPhoneAddresses) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"http://example.com/", true},   {"https://example.com/a?b#c", true}, {"mailto:someone@example.com", true},
      {"tel:+81-3-0000-0000", true},   {"ftp://x", false},                  {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},  {"HTTPS://example.com", false},      {"nubo://localhost/", false},
      {"", false},                     {" https://example.com", false},     {"httpsx://example.com", false},
  };
  for (const auto& c : cases) EXPECT_EQ(nubo::desktop::isAllowedLink(c.url), c.allowed) << c.url;
}

TEST(LinkOpener, RefusesOtherSchemesWithTheAddressInTheText) {
  nubo::bridge::Router router;
  nubo::desktop::registerLinkOpener(router);
  const auto* route = router.find("opener", "openUrl");
  ASSERT_NE(route, nullptr);
  const nubo::bridge::Json args{{"url", "ftp://x"}};
  // The handler's arguments need an event sink; this one drops whatever it is given.
  const nubo::bridge::EmitEvent emit = [](std::string_view, nubo::bridge::Json) {};
  auto reply = route->handler({args, emit});
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().text, "Not allowed to open url ftp://x");
  EXPECT_EQ(reply.error().code, nubo::bridge::FailureCode::invalidArgument);
}

}  // namespace
