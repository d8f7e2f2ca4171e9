/*
 * Pins down the text rules for remote storage: which names count as change files, temporary files,
 * device ids and inner paths, and how a WebDAV folder listing becomes entries. All of it works on
 * strings without a server. The name rules are strict because a shared folder also holds files put
 * there by other programs, and taking one of those for a change file would feed foreign bytes to
 * the sync.
 */
#include <gtest/gtest.h>

#include "sync/remote/propfind_listing.h"
#include "sync/remote/remote_layout.h"
#include "sync/remote/remote_path.h"
#include "testing/temp_folder.h"

namespace nubo::sync::remote {
namespace {

TEST(RemoteLayout, TakesOnlyExactChangeFileNames) {
  // The number is padded with zeros to sixteen digits, so names sort in number order.
  EXPECT_EQ(changePath("a1b2c3d4e5f60718", 42), "nubo-sync/a1b2c3d4e5f60718/0000000000000042.nubo-change");
  struct Case {
    const char* name;
    std::optional<std::uint64_t> number;
  };
  // nullopt means that the name is not a change file. Sixteen digits is the full width, so
  // 9999999999999999 is the highest number a name can carry; the "+" case has the right length but
  // a sign in place of a digit.
  const Case cases[] = {
      {"0000000000000042.nubo-change", 42},
      {"9999999999999999.nubo-change", 9999999999999999u},
      {"0000000000000000.nubo-change", std::nullopt},  // numbers start at 1
      {"42.nubo-change", std::nullopt},
      {"0000000000000042 (1).nubo-change", std::nullopt},  // a cloud drive's conflict copy
      {"0000000000000042.sync-conflict-20260101-120000-ABCDEFG.nubo-change", std::nullopt},
      {".0000000000000042.nubo-change.0123456789abcdef.part", std::nullopt},  // our own upload in progress
      {".syncthing.0000000000000042.nubo-change.tmp", std::nullopt},
      {"~0000000000000042.nubo-change", std::nullopt},
      {"0000000000000042.nubo-change.part", std::nullopt},
      {"+000000000000042.nubo-change", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(changeNumber(c.name), c.number) << c.name;
  // A name must never pass as both kinds: a half-written upload would otherwise be read as a
  // finished change.
  const std::string temporary = temporaryPathFor("0000000000000042.nubo-change");
  EXPECT_FALSE(changeNumber(temporary));
  EXPECT_TRUE(isTemporaryName(temporary));
  EXPECT_FALSE(isTemporaryName("0000000000000042.nubo-change"));
  // In turn: nothing but the ending, an empty name before the tag, a "g" in the hexadecimal tag,
  // and no leading dot.
  for (const char* other : {".part", "..0123456789abcdef.part", ".x.0123456789abcdeg.part", "x.0123456789abcdef.part"}) {
    EXPECT_FALSE(isTemporaryName(other)) << other;
  }
}

TEST(RemoteLayout, DeviceIdsAndPathsStayInsideTheRoot) {
  EXPECT_TRUE(isDeviceId("a1b2c3d4e5f60718"));
  // An id is exactly sixteen lowercase hexadecimal digits, so it can be used as a folder name
  // without further checks for dots or slashes.
  for (const char* bad : {"", "..", "A1B2C3D4E5F60718", "a1b2c3d4", "a1b2c3d4e5f6071g", "a1b2c3d4e5f60718/x"}) {
    EXPECT_FALSE(isDeviceId(bad)) << bad;
  }
  // Only the form of the path counts here: "a1b2" is no device id and "0001" is too short for a
  // change file, yet the path passes.
  EXPECT_TRUE(isInsideRoot("nubo-sync/a1b2/0001.nubo-change"));
  // "nubo-sync/../x" would still end up inside the root, but any ".." part is refused, as are
  // empty parts and ".".
  for (const char* bad : {"", "/etc/passwd", "nubo-sync/../x", "..", "a//b", "a/", "./a"}) {
    EXPECT_FALSE(isInsideRoot(bad)) << bad;
  }
}

TEST(PropfindListing, ReadsEntriesFromTheAnswersServersGive) {
  // Absolute URLs (rclone), absolute paths with another prefix and namespace spelling (Apache),
  // percent-encoding, and the folder's own entry, which is not listed.
  const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<D:multistatus xmlns:D="DAV:">
 <D:response><D:href>https://dav.example:8443/base/nubo-sync/</D:href>
  <D:propstat><D:prop><D:resourcetype><D:collection/></D:resourcetype></D:prop></D:propstat></D:response>
 <D:response><D:href>https://dav.example:8443/base/nubo-sync/a1b2c3d4e5f60718/</D:href>
  <D:propstat><D:prop><D:resourcetype><D:collection/></D:resourcetype></D:prop></D:propstat></D:response>
 <lp1:response xmlns:lp1="DAV:"><lp1:href>/base/nubo-sync/account</lp1:href>
  <lp1:propstat><lp1:prop><lp1:resourcetype/></lp1:prop></lp1:propstat></lp1:response>
 <D:response><D:href>/base/nubo-sync/with%20space%281%29</D:href>
  <D:propstat><D:prop><D:resourcetype/></D:prop></D:propstat></D:response>
</D:multistatus>)";
  // The second argument is the path of the listed folder. It matches the first href once scheme,
  // host and port are set aside, so four responses give three entries.
  auto entries = parsePropfindListing(xml, "/base/nubo-sync/");
  ASSERT_TRUE(entries) << entries.error();
  ASSERT_EQ(entries->size(), 3u);
  // Entries keep the order of the answer, and the slash that ends a folder's href is not part of
  // its name.
  EXPECT_EQ((*entries)[0].name, "a1b2c3d4e5f60718");
  EXPECT_TRUE((*entries)[0].folder);
  EXPECT_EQ((*entries)[1].name, "account");
  EXPECT_FALSE((*entries)[1].folder);
  // %20, %28 and %29 are decoded to a space and the two parentheses.
  EXPECT_EQ((*entries)[2].name, "with space(1)");
}

TEST(PropfindListing, RefusesWhatIsNotAMultistatusAnswer) {
  const char* answers[] = {
      "",
      "<html><body>Login</body></html>",
      "<multistatus><response><href>/x</href></response></multistatus>",  // no DAV: namespace
      "<D:multistatus xmlns:D=\"DAV:\"><D:response>",                      // cut short
  };
  // A login page or a truncated answer must be an error, since an empty listing would look like a
  // folder with nothing in it.
  for (const char* answer : answers) EXPECT_FALSE(parsePropfindListing(answer, "/")) << answer;
}

TEST(PropfindListing, NeverReadsFilesNamedByTheAnswer) {
  nubo::testing::TempFolder temp;
  const auto secret = temp.write("secret.txt", "do-not-read-me");
  // The entity points at a file that exists. If the parser expanded it, the entry's name would
  // contain the file's text.
  const std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY s SYSTEM \"file://" + secret.string() +
                          "\">]><D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/dav/x&s;</D:href></D:response></D:multistatus>";
  auto entries = parsePropfindListing(xml, "/dav");
  // Refusing the whole document is fine too; only a name that carries the file's text fails the
  // test.
  if (!entries) return;
  for (const RemoteEntry& entry : *entries) EXPECT_EQ(entry.name.find("do-not-read-me"), std::string::npos);
}

}  // namespace
}  // namespace nubo::sync::remote
