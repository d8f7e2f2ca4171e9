// What the page receives from the update check is the answer's text, parsed in the page: the
// manifest it carries as rawJson must keep the release server's member order in that text.
#include <gtest/gtest.h>

#include <string>

#include "bridge/router.h"
#include "support/update_fixture.h"
#include "update/register.h"
#include "update/updater.h"

namespace nubo::update::testing {
namespace {

TEST_F(UpdateFixture, CheckAnswerTextKeepsTheManifestsMemberOrder) {
  // Members in an order that no sorting gives, nested members too.
  const std::string manifest = R"({"version":"0.5.0","zeta":{"y":1,"b":2,"x":3},"notes":"新機能","platforms":{)"
                               R"("windows-x86_64":{"url":"https://example.org/setup.exe","signature":"c2ln"}},)"
                               R"("pub_date":"2026-01-02T03:04:05Z","alpha":[{"k2":1,"k1":2}]})";
  server.serve(kManifestPath, Response{.body = manifest});
  Updater updater(config(), [](const auto&) {});
  bridge::Router router;
  registerUpdater(router, updater);
  const bridge::EmitEvent noEvents = [](std::string_view, bridge::Json) {};

  const std::string answer = router.find("updater", "check")->answer({bridge::Json::object(), noEvents});

  const auto rawJson = answer.find(R"("rawJson":)");
  ASSERT_NE(rawJson, std::string::npos) << answer;
  EXPECT_EQ(answer.substr(rawJson + 10, manifest.size()), manifest);
}

}  // namespace
}  // namespace nubo::update::testing
