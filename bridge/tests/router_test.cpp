/*
 * Checks that the router keeps one handler for each pair of service and operation, whether add or
 * addText brought it in, and finds nothing for an unknown pair. The two stub handlers are only
 * registered, never called.
 */
#include <gtest/gtest.h>

#include "bridge/router.h"

namespace nubo::bridge {
namespace {

Reply answerOne(const Call&) { return 1; }
Written writeOne(const Call&, std::string& out) {
  out += '1';
  return {};
}

TEST(Router, RefusesASecondHandlerForTheSameOperationWhicheverWayEitherIsAdded) {
  struct Case {
    const char* name;
    void (*first)(Router&);
    void (*second)(Router&);
  };
  const Case cases[] = {
      {"add then add", [](Router& r) { r.add("s", "op", answerOne); }, [](Router& r) { r.add("s", "op", answerOne); }},
      {"add then addText", [](Router& r) { r.add("s", "op", answerOne); },
       [](Router& r) { r.addText("s", "op", writeOne); }},
      {"addText then add", [](Router& r) { r.addText("s", "op", writeOne); },
       [](Router& r) { r.add("s", "op", answerOne, Runs::onMainThread); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Router router;
    c.first(router);
    // Comparing this pointer after the refused attempt shows whether the entry was replaced or
    // moved.
    const Route* kept = router.find("s", "op");
    try {
      c.second(router);
      ADD_FAILURE() << "the second registration was accepted";
    } catch (const DuplicateRoute& error) {
      EXPECT_STREQ(error.what(), "s.op is registered twice");
    }
    EXPECT_EQ(router.find("s", "op"), kept);
    // In the last case the refused registration asks for onMainThread while the first took the
    // default, so onWorker shows that nothing of the second attempt stuck.
    EXPECT_EQ(router.find("s", "op")->runs, Runs::onWorker) << "the first registration must stay in place";
  }
}

TEST(Router, TheSameOperationNameMayServeDifferentServices) {
  Router router;
  router.add("storage", "close", answerOne);
  router.add("window", "close", answerOne);
  EXPECT_NE(router.find("storage", "close"), nullptr);
  EXPECT_NE(router.find("window", "close"), nullptr);
  EXPECT_EQ(router.find("storage", "open"), nullptr);
}

}  // namespace
}  // namespace nubo::bridge
