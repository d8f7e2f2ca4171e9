/*
 * Runs the updater's check and download operations through a router against the fixture's server,
 * and judges both the reply and the progress events sent on the way. The helper feeds the handle
 * from the check into the download, so a test first publishes a release and then makes one call.
 * Serving the same path again after publishing swaps the file's response while the manifest stays
 * as it was. Handles that no check gave out and the parsing of the content length are tested
 * directly, without the service.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "signature/verify.h"
#include "support/update_fixture.h"
#include "update/register.h"

namespace nubo::update {
namespace {

using bridge::Json;
using testing::Response;

// Checks and downloads through the service as the UI does, recording the progress events.
class DownloadTest : public testing::UpdateFixture {
 protected:
  struct Outcome {
    bridge::Reply reply;
    std::vector<Json> events;
  };

  // The updater and router live for this call alone, so the fileRid in the reply cannot be passed
  // to a later operation.
  Outcome checkAndDownload(const UpdaterConfig& config) {
    Updater updater(config, [](const auto&) {});
    bridge::Router router;
    registerUpdater(router, updater);
    Outcome outcome;
    bridge::EmitEvent emit = [&](std::string_view channel, Json payload) {
      // The channel name comes from onEvent in the download's arguments; events must come back
      // under that same name.
      EXPECT_EQ(channel, "progress-7");
      outcome.events.push_back(std::move(payload));
    };
    auto found = router.find("updater", "check")->handler(bridge::Call{nullptr, emit});
    if (!found || found->is_null()) {
      // ADD_FAILURE marks the test failed without returning, since the ASSERT_ macros do not
      // compile in a function that returns a value.
      ADD_FAILURE() << "the check found no update: " << (found ? found->dump() : found.error().text);
      return outcome;
    }
    Json args = {{"rid", (*found)["rid"]}, {"onEvent", "progress-7"}};
    outcome.reply = router.find("updater", "download")->handler(bridge::Call{args, emit});
    return outcome;
  }

  static std::uint64_t received(const std::vector<Json>& events) {
    std::uint64_t total = 0;
    for (const Json& event : events) {
      // How many Progress events arrive depends on timing, but their lengths must still add up to
      // the whole body.
      if (event["event"] == "Progress") total += event["data"]["chunkLength"].get<std::uint64_t>();
    }
    return total;
  }

  const std::string file = std::string(300'000, 'x') + "end";
};

TEST_F(DownloadTest, SendsStartedProgressAndFinishedThenAnswersTheFile) {
  publish("/setup.exe", file, signatureText(file, key));
  auto [reply, events] = checkAndDownload(config());
  ASSERT_TRUE(reply) << reply.error().text;
  EXPECT_TRUE((*reply)["fileRid"].is_number_integer());

  // Started, at least one Progress and Finished; the number of Progress events in between is left
  // open.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), (Json{{"event", "Started"}, {"data", {{"contentLength", file.size()}}}}));
  EXPECT_EQ(events.back(), (Json{{"event", "Finished"}}));
  for (std::size_t i = 1; i + 1 < events.size(); ++i) EXPECT_EQ(events[i]["event"], "Progress");
  EXPECT_EQ(received(events), file.size());
}

TEST_F(DownloadTest, AsksForOctetStream) {
  publish("/setup.exe", file, signatureText(file, key));
  auto [reply, events] = checkAndDownload(config());
  ASSERT_TRUE(reply) << reply.error().text;
  auto requests = server.requests();
  // Request 0 is the check for the manifest, request 1 the download.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].path, "/setup.exe");
  EXPECT_EQ(requests[1].headers["accept"], "application/octet-stream");
  EXPECT_EQ(requests[1].headers["user-agent"], "nubo/0.4.0");
}

TEST_F(DownloadTest, WithoutContentLengthStartedCarriesNull) {
  publish("/setup.exe", file, signatureText(file, key));
  server.serve("/setup.exe", Response{.body = file, .sendContentLength = false});
  auto [reply, events] = checkAndDownload(config());
  ASSERT_TRUE(reply) << reply.error().text;
  EXPECT_EQ(events.front(), (Json{{"event", "Started"}, {"data", {{"contentLength", nullptr}}}}));
  EXPECT_EQ(received(events), file.size());
}

// A body without bytes yields neither Started nor Progress, yet its signature, made over the empty
// text, must still verify.
TEST_F(DownloadTest, EmptyBodySendsFinishedOnly) {
  publish("/setup.exe", "", signatureText("", key));
  auto [reply, events] = checkAndDownload(config());
  ASSERT_TRUE(reply) << reply.error().text;
  EXPECT_EQ(events, std::vector<Json>{(Json{{"event", "Finished"}})});
}

TEST_F(DownloadTest, ServerErrorGivesTheStatusTextAndNoEvent) {
  publish("/setup.exe", file, signatureText(file, key));
  server.serve("/setup.exe", Response{.status = 500, .body = "broken"});
  auto [reply, events] = checkAndDownload(config());
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().text, "`Download request failed with status: 500 Internal Server Error`");
  // The status is judged before anything is reported, so the page sees no Started for a failed
  // request.
  EXPECT_TRUE(events.empty());
}

// The signature covers the whole file, so the verdict comes after the last byte. Finished
// therefore means received, not accepted; the reply tells which.
TEST_F(DownloadTest, RefusedSignaturesFailAfterFinished) {
  auto otherKey = *signature::generateKey();
  std::string changed = file;
  changed[10] = 'y';
  const struct {
    const char* name;
    std::string served;
    std::string signature;
    std::string_view error;
  } cases[] = {
      {"signed with another key", file, signatureText(file, otherKey), signature::kDifferentKey},
      {"changed after signing", changed, signatureText(file, key), signature::kVerificationFailed},
  };
  for (const auto& c : cases) {
    publish("/setup.exe", c.served, c.signature);
    auto [reply, events] = checkAndDownload(config());
    ASSERT_FALSE(reply) << c.name;
    EXPECT_EQ(reply.error().text, c.error) << c.name;
    ASSERT_FALSE(events.empty()) << c.name;
    EXPECT_EQ(events.back(), (Json{{"event", "Finished"}})) << c.name;
  }
}

TEST_F(DownloadTest, BuildWithoutAKeyRefusesBeforeFetching) {
  publish("/setup.exe", file, signatureText(file, key));
  // The local variable hides the fixture's method of the same name, hence this->.
  UpdaterConfig config = this->config();
  config.pubkey.clear();
  auto [reply, events] = checkAndDownload(config);
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().text, kNoPublicKey);
  EXPECT_EQ(server.requests().size(), 1u);  // the check only
}

TEST_F(DownloadTest, UnknownHandleIsAnError) {
  Updater updater(config(), [](const auto&) {});
  EXPECT_FALSE(updater.download(42, [](Json) {}));
  EXPECT_FALSE(updater.install(42, 43));
}

// The last case is 2^64, one more than 64 bits hold: it must give no value instead of wrapping
// round to 0.
TEST(ContentLength, DecimalWithAnOptionalPlus) {
  const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
      {"1234", 1234}, {"+5", 5}, {"0", 0}, {"", std::nullopt}, {"-1", std::nullopt}, {"12a", std::nullopt},
      {"0x10", std::nullopt}, {"++1", std::nullopt}, {"18446744073709551616", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parseContentLength(text), expected) << text;
}

}  // namespace
}  // namespace nubo::update
