/*
 * Exercises the update check from the service call down to the HTTPS request. A table of cases
 * serves prepared answers from a local server, runs "check" through the router and compares the
 * reply with an update, a null or an error. Separate tests cover what the table cannot show: which
 * requests reached the server, which connections are refused, how endpoint placeholders are filled
 * and what the product's own configuration holds.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/update_fixture.h"
#include "update/register.h"
#include "update/url.h"

namespace nubo::update {
namespace {

using bridge::Json;
using testing::Response;
using testing::UpdateFixture;

// The keys stand in the order they were tried, the one with the installer kind first, so this also
// fixes the order of the lookup.
constexpr std::string_view kFallback =
    "None of the fallback platforms `[\"windows-x86_64-nsis\", \"windows-x86_64\"]` were found in the response "
    "`platforms` object";

// Runs one operation of the updater service the way the bridge does.
bridge::Reply callService(Updater& updater, const std::string& operation, const Json& args = nullptr) {
  // A new router for each call keeps calls independent; state that must last between them lives in
  // the Updater. Events are dropped, as no test here looks at them.
  bridge::Router router;
  registerUpdater(router, updater);
  bridge::EmitEvent emit = [](std::string_view, Json) {};
  return router.find("updater", operation)->handler(bridge::Call{args, emit});
}

// No test here fetches the installer, so the signature only has to be present and a string for the
// manifest to be accepted.
Json platformEntry(const std::string& url) { return {{"url", url}, {"signature", "c2lnbmF0dXJl"}}; }

// The expected outcome follows from which optionals are set: an error if `error` is, an update if
// only `version` is, and otherwise a null reply, meaning no update.
struct CheckCase {
  std::string name;
  std::vector<Response> endpoints;       // one server path per endpoint, in order
  std::optional<std::string> version;    // an update of this version is expected
  std::optional<std::string> error;      // an error beginning with this text is expected
  Json expectedFields = Json::object();  // further fields of the answered update
};

class CheckTable : public UpdateFixture, public ::testing::WithParamInterface<CheckCase> {};

Response manifest(Json body) { return Response{.body = body.dump()}; }

Json withPlatforms(const std::string& version, Json platforms) {
  return {{"version", version}, {"platforms", std::move(platforms)}};
}

// Holds only the key without an installer kind, so a lookup by the configured platform misses its
// first key and succeeds with the second.
const Json kWindows = {{"windows-x86_64", platformEntry("https://example.org/setup.exe")}};

TEST_P(CheckTable, AnswersAsTheManifestSays) {
  const CheckCase& c = GetParam();
  UpdaterConfig config = this->config();
  // Replaces the fixture's endpoints with one path per answer, so the order of the answers in a
  // case is the order in which the endpoints are listed.
  config.endpoints.clear();
  for (std::size_t i = 0; i < c.endpoints.size(); ++i) {
    std::string path = "/endpoint" + std::to_string(i);
    server.serve(path, c.endpoints[i]);
    config.endpoints.push_back(server.url(path));
  }
  Updater updater(config, [](const auto&) {});
  auto reply = callService(updater, "check");

  if (c.error) {
    ASSERT_FALSE(reply) << reply->dump();
    // Only the beginning is compared, because some messages continue with details from a parser.
    EXPECT_TRUE(reply.error().text.starts_with(*c.error)) << reply.error().text;
  } else if (!c.version) {
    ASSERT_TRUE(reply) << reply.error().text;
    EXPECT_TRUE(reply->is_null()) << reply->dump();
  } else {
    ASSERT_TRUE(reply) << reply.error().text;
    EXPECT_EQ((*reply)["version"], *c.version);
    EXPECT_EQ((*reply)["currentVersion"], "0.4.0");
    EXPECT_TRUE((*reply)["rid"].is_number_integer());
    // Compares with the last endpoint's body, so in a case that expects an update the manifest
    // that wins must come last.
    EXPECT_EQ((*reply)["rawJson"], Json::parse(c.endpoints.back().body));
    for (const auto& [field, value] : c.expectedFields.items()) EXPECT_EQ((*reply)[field], value) << field;
  }
}

// The installed version is 0.4.0, so 0.4.1-beta.1 is newer while 0.4.0-beta.1 ranks below it. The
// cases with two endpoints fix when the check moves on: after a 404 or an invalid manifest it asks
// the next one, but a 204 or a body that is not JSON ends it. An error from an invalid manifest is
// kept and returned only if no later endpoint gives a usable answer. The MSI case offers 0.3.0 and
// still expects the platform error, so a missing download is reported even when the version is not
// newer.
INSTANTIATE_TEST_SUITE_P(
    Manifests, CheckTable,
    ::testing::Values(
        CheckCase{"SameVersion", {manifest(withPlatforms("0.4.0", kWindows))}},
        CheckCase{"SameVersionWithLeadingVs", {manifest(withPlatforms("vv0.4.0", kWindows))}},
        CheckCase{"PreReleaseOfNextPatch", {manifest(withPlatforms("0.4.1-beta.1", kWindows))}, "0.4.1-beta.1"},
        CheckCase{"PreReleaseOfSameVersion", {manifest(withPlatforms("0.4.0-beta.1", kWindows))}},
        CheckCase{"VersionUnderItsAliasName",
                  {manifest({{"name", "v0.5.0"}, {"platforms", kWindows}})},
                  "0.5.0"},
        CheckCase{"FoundThroughTheSecondKey",
                  {manifest({{"version", "0.5.0"},
                             {"notes", "New things"},
                             {"pub_date", "2026-09-23T10:00:00+09:00"},
                             {"platforms", kWindows}})},
                  "0.5.0",
                  std::nullopt,
                  {{"body", "New things"}, {"date", "2026-09-23T10:00:00+09:00"}}},
        CheckCase{"OnlyAnMsiEntryEvenWhenNotNewer",
                  {manifest(withPlatforms("0.3.0", {{"windows-x86_64-msi", platformEntry("https://example.org/a.msi")}}))},
                  std::nullopt,
                  std::string(kFallback)},
        CheckCase{"FlatFormWithoutSignature",
                  {manifest({{"version", "0.5.0"}, {"url", "https://example.org/setup.exe"}})},
                  std::nullopt,
                  "the `signature` field was not set on the updater response"},
        CheckCase{"FlatFormWithoutUrl",
                  {manifest({{"version", "0.5.0"}, {"signature", "c2ln"}})},
                  std::nullopt,
                  "the `url` field was not set on the updater response"},
        CheckCase{"FlatFormServesEveryPlatform",
                  {manifest({{"version", "0.5.0"}, {"url", "https://example.org/setup.exe"}, {"signature", "c2ln"}})},
                  "0.5.0"},
        CheckCase{"NoContent", {Response{.status = 204}}},
        CheckCase{"NoContentEndsTheCheckAtOnce", {Response{.status = 204}, manifest(withPlatforms("0.5.0", kWindows))}},
        CheckCase{"NotFound", {Response{.status = 404}}, std::nullopt, "Could not fetch a valid release JSON from the remote"},
        CheckCase{"NotFoundThenTheNextEndpoint", {Response{.status = 404}, manifest(withPlatforms("0.5.0", kWindows))}, "0.5.0"},
        CheckCase{"HtmlStopsAtOnce",
                  {Response{.body = "<html>maintenance</html>"}, manifest(withPlatforms("0.5.0", kWindows))},
                  std::nullopt,
                  "error decoding response body:"},
        CheckCase{"DateWithoutTime",
                  {manifest({{"version", "0.5.0"}, {"pub_date", "2026-09-23"}, {"platforms", kWindows}})},
                  std::nullopt,
                  "invalid value for `pub_date`: "},
        CheckCase{"ErrorRememberedWhenNoLaterEndpointAnswers",
                  {manifest({{"version", "0.5.0"}, {"url", "https://example.org/setup.exe"}}), Response{.status = 500}},
                  std::nullopt,
                  "the `signature` field was not set on the updater response"},
        CheckCase{"ErrorForgottenWhenALaterEndpointAnswers",
                  {manifest({{"version", "not a version"}}), manifest(withPlatforms("0.5.0", kWindows))},
                  "0.5.0"},
        CheckCase{"NotesAbsent",
                  {manifest(withPlatforms("0.5.0", kWindows))},
                  "0.5.0",
                  std::nullopt,
                  {{"body", nullptr}, {"date", nullptr}}}),
    [](const auto& info) { return info.param.name; });

// The table sees only the reply; counting requests shows that the second endpoint was not
// contacted.
TEST_F(UpdateFixture, HtmlAnswerKeepsTheRemainingEndpointsUnasked) {
  server.serve("/html", Response{.body = "<html></html>"});
  UpdaterConfig config = this->config();
  config.endpoints = {server.url("/html"), server.url("/never")};
  Updater updater(config, [](const auto&) {});
  ASSERT_FALSE(updater.check());
  ASSERT_EQ(server.requests().size(), 1u);
}

TEST_F(UpdateFixture, CheckSendsAcceptAndUserAgent) {
  // A 204 is enough, since only the request's headers matter, and it makes the check succeed
  // without a manifest.
  server.serve(kManifestPath, Response{.status = 204});
  Updater updater(config(), [](const auto&) {});
  ASSERT_TRUE(callService(updater, "check"));

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].headers["accept"], "application/json");
  EXPECT_EQ(requests[0].headers["user-agent"], "nubo/0.4.0");
}

TEST_F(UpdateFixture, UnreachableEndpointGivesTheClientsMessage) {
  UpdaterConfig config = this->config();
  // The top-level name "invalid" is reserved and never resolves, so this fails without depending
  // on a real host. The host must appear in the message, while the rest of the wording is left
  // open.
  config.endpoints = {"https://releases.nubo.invalid/releases/latest.json"};
  Updater updater(config, [](const auto&) {});
  auto reply = callService(updater, "check");
  ASSERT_FALSE(reply);
  EXPECT_NE(reply.error().text.find("releases.nubo.invalid"), std::string::npos) << reply.error().text;
}

TEST_F(UpdateFixture, NoEndpoints) {
  UpdaterConfig config = this->config();
  config.endpoints.clear();
  Updater updater(config, [](const auto&) {});
  EXPECT_EQ(callService(updater, "check").error().text, "Updater does not have any endpoints set.");
}

// Transport: only https, only certificates of a trusted CA, only for the right host name.
TEST_F(UpdateFixture, PlainHttpEndpointKeepsTheServiceFromStarting) {
  UpdaterConfig config = this->config();
  // The first endpoint is valid, which shows that a single plain one is enough to block the
  // service.
  config.endpoints = {server.url(kManifestPath), "http://127.0.0.1:1/releases/latest.json"};
  Updater updater(config, [](const auto&) {});
  for (const char* operation : {"check", "download", "install"}) {
    // The arguments satisfy all three operations, so the expected text cannot be confused with a
    // complaint about a missing argument.
    EXPECT_EQ(callService(updater, operation, {{"rid", 1}, {"fileRid", 2}, {"onEvent", "c"}}).error().text,
              "The configured updater endpoint must use a secure protocol like `https`.")
        << operation;
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(UpdateFixture, CertificateForAnotherHostNameIsRefused) {
  auto otherCertificates = nubo::testing::makeTestCertificates("DNS:other.example");
  testing::HttpsServer misnamed(otherCertificates);
  // Serves a newer, well-formed manifest, so the check would succeed if the connection were
  // accepted.
  misnamed.serve(kManifestPath, manifest(withPlatforms("0.5.0", kWindows)));
  UpdaterConfig config = this->config();
  config.endpoints = {misnamed.url(kManifestPath)};
  // Its CA is trusted, so only the name can be at fault.
  config.trustedCaFile = temp.write("misnamed-ca.pem", otherCertificates.caPem).string();

  auto refused = Updater(config, [](const auto&) {}).check();
  ASSERT_FALSE(refused);
  // The handshake fails before any HTTP is sent, so the server must not have recorded a request.
  EXPECT_TRUE(misnamed.requests().empty());
}

TEST_F(UpdateFixture, CertificateOfAnUntrustedAuthorityIsRefused) {
  UpdaterConfig config = this->config();
  // This CA comes from a separate set of certificates and did not sign the one the server
  // presents. The manifest served below is valid, which leaves the certificate chain as the cause
  // of the failure.
  config.trustedCaFile = temp.write("stranger-ca.pem", nubo::testing::makeTestCertificates("DNS:localhost").caPem).string();
  server.serve(kManifestPath, manifest(withPlatforms("0.5.0", kWindows)));
  ASSERT_FALSE(Updater(config, [](const auto&) {}).check());
  EXPECT_TRUE(server.requests().empty());
}

// Braces may arrive plain or percent-encoded, and both must be replaced. An empty installer kind
// becomes "unknown", and the "+" in 1.0.0+7 becomes %2B, since a bare plus in a query is often
// read as a space. The last line checks that a URL with a space in its host is refused.
TEST(Endpoint, PlaceholdersAreFilledInBothSpellings) {
  auto current = parseVersion("1.0.0+7");
  Platform platform{"windows", "x86_64", ""};
  auto url = resolveEndpoint("https://r.example/{{target}}/%7B%7Barch%7D%7D/{{bundle_type}}?v={{current_version}}",
                             *current, platform);
  ASSERT_TRUE(url) << url.error();
  EXPECT_EQ(*url, "https://r.example/windows/x86_64/unknown?v=1.0.0%2B7");
  EXPECT_FALSE(resolveEndpoint("https://exa mple.org/", *current, platform));
}

// Guards the values that ship: one https endpoint, no extra CA file and a configuration that
// passes the start-up check. The target is compared with a fixed "linux", so the test passes only
// where the configuration names that system.
TEST(Config, ProductBuildAsksTheReleaseServerOverHttps) {
  UpdaterConfig config = productConfig();
  ASSERT_EQ(config.endpoints.size(), 1u);
  EXPECT_TRUE(config.endpoints[0].starts_with("https://"));
  EXPECT_TRUE(config.endpoints[0].ends_with("/releases/latest.json"));
  EXPECT_TRUE(config.trustedCaFile.empty());
  EXPECT_FALSE(startupError(config));
  EXPECT_EQ(config.platform.target, "linux");
}

}  // namespace
}  // namespace nubo::update
