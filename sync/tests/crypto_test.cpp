/*
 * Checks the two layers that protect synced data: an account file that turns a passphrase into a
 * key, and envelopes sealed with that key. An envelope opens only with the same key and the same
 * place, meaning account, device and batch number. The tests spoil one input at a time and compare
 * the exact refusal, since a caller has to tell a wrong passphrase, a newer format and damage
 * apart.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "sync/crypto/account_file.h"
#include "sync/crypto/envelope.h"

namespace nubo::sync::crypto {
namespace {

// The smallest settings the program accepts, so the suite does not spend seconds per key.
const KdfParameters kQuickKdf{1u << 14, 8, 1};

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Both accounts use the same passphrase on purpose: their keys and ids must differ all the same,
// which lets the tests use the second as a stranger to the first.
struct Keys {
  UnlockedAccount mine = createAccount("my passphrase", kQuickKdf).second;
  UnlockedAccount other = createAccount("my passphrase", kQuickKdf).second;
};

TEST(Envelope, OpensWhatItSealedAndHidesThePlaintext) {
  Keys keys;
  const EnvelopePlace place{keys.mine.accountId, "a1b2c3d4e5f60718", 7};
  for (const std::string& text : {std::string(), std::string("retitled task 42 to 'Call the bank'")}) {
    const Bytes sealed = seal(keys.mine.key, place, bytesOf(text));
    // Sealing adds a fixed number of bytes, so the length of the text can be read from the size of
    // the file.
    EXPECT_EQ(sealed.size(), text.size() + kEnvelopeOverhead);
    if (!text.empty()) {
      EXPECT_EQ(std::string(sealed.begin(), sealed.end()).find("Call the bank"), std::string::npos);
    }
    auto opened = open(keys.mine.key, place, sealed);
    ASSERT_TRUE(opened) << opened.error().text;
    EXPECT_EQ(std::string(opened->begin(), opened->end()), text);
  }
}

TEST(Envelope, RefusesEveryFileThatIsNotExactlyWhatWasSealedThere) {
  Keys keys;
  const EnvelopePlace place{keys.mine.accountId, "a1b2c3d4e5f60718", 7};
  const Bytes sealed = seal(keys.mine.key, place, bytesOf("added task 'Buy milk'"));
  // Changes a single bit, the smallest damage there can be.
  auto flipped = [&](std::size_t at) {
    Bytes copy = sealed;
    copy[at] ^= 0x01;
    return copy;
  };
  auto cut = [&](std::size_t length) { return Bytes(sealed.begin(), sealed.begin() + static_cast<long>(length)); };

  struct Case {
    const char* name;
    const SyncKey* key;
    EnvelopePlace place;
    Bytes file;
    EnvelopeRefusal refusal;
  };
  // The place is not a label but part of what is authenticated: the same bytes fail as number 8 or
  // under another device. A wrong key and a changed byte give the same refusal, because the check
  // cannot tell them apart. The text starts at byte 21, so offset 30 falls inside it, and the last
  // byte belongs to the tag.
  const Case cases[] = {
      {"wrong passphrase's key", &keys.other.key, place, sealed, EnvelopeRefusal::Unauthentic},
      {"file of another account", &keys.mine.key, {keys.other.accountId, place.deviceId, 7}, sealed, EnvelopeRefusal::Unauthentic},
      {"renamed to another number", &keys.mine.key, {place.accountId, place.deviceId, 8}, sealed, EnvelopeRefusal::Unauthentic},
      {"moved to another device", &keys.mine.key, {place.accountId, "ffffffffffffffff", 7}, sealed, EnvelopeRefusal::Unauthentic},
      {"flipped byte in the magic", &keys.mine.key, place, flipped(0), EnvelopeRefusal::NotOurs},
      {"flipped byte in the version", &keys.mine.key, place, flipped(8), EnvelopeRefusal::NewerFormat},
      {"flipped byte in the nonce", &keys.mine.key, place, flipped(12), EnvelopeRefusal::Unauthentic},
      {"flipped byte in the text", &keys.mine.key, place, flipped(30), EnvelopeRefusal::Unauthentic},
      {"flipped byte in the tag", &keys.mine.key, place, flipped(sealed.size() - 1), EnvelopeRefusal::Unauthentic},
      {"one byte short", &keys.mine.key, place, cut(sealed.size() - 1), EnvelopeRefusal::Unauthentic},
      {"only the header and nonce", &keys.mine.key, place, cut(21), EnvelopeRefusal::Unauthentic},
      {"empty", &keys.mine.key, place, {}, EnvelopeRefusal::NotOurs},
      {"one byte longer", &keys.mine.key, place, [&] { Bytes b = sealed; b.push_back(0); return b; }(), EnvelopeRefusal::Unauthentic},
  };
  for (const Case& c : cases) {
    auto opened = open(*c.key, c.place, c.file);
    // Has to stop the test here, because error() may only be read when there is no value.
    ASSERT_FALSE(opened) << c.name;
    EXPECT_EQ(opened.error().refusal, c.refusal) << c.name;
    EXPECT_FALSE(opened.error().text.empty()) << c.name;
  }
}

TEST(AccountFile, RoundTripsAndTellsAWrongPassphraseApart) {
  auto [file, unlocked] = createAccount("rosemary and thyme", kQuickKdf);
  // Goes through the written text, so the unlocking below depends only on what the file stores.
  auto parsed = parseAccountFile(encodeAccountFile(file));
  ASSERT_TRUE(parsed) << parsed.error().text;

  auto again = unlockAccount(*parsed, "rosemary and thyme");
  ASSERT_TRUE(again) << again.error().text;
  EXPECT_EQ(again->accountId, unlocked.accountId);
  const EnvelopePlace place{unlocked.accountId, "a1b2c3d4e5f60718", 1};
  // Sealing with the first key and opening with the one derived again proves that they are equal.
  EXPECT_TRUE(open(again->key, place, seal(unlocked.key, place, bytesOf("x"))));

  // One trailing space makes it another passphrase; it is not trimmed. The error comes at
  // unlocking, before any envelope is tried.
  auto wrong = unlockAccount(*parsed, "rosemary and thyme ");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().refusal, AccountRefusal::WrongPassphrase);
}

TEST(AccountFile, RefusesDamagedNewerOrHostileFiles) {
  const AccountFile file = createAccount("p", kQuickKdf).first;
  const std::string good = encodeAccountFile(file);
  std::string upperId = file.accountId;
  for (char& c : upperId) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Replaces the first match only. If the text is not found, replace throws, so a change in the
  // file's layout fails the test instead of quietly testing an unspoiled file.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    const char* name;
    std::string text;
    AccountRefusal refusal;
  };
  // The costs probe separate rules: 16385 is one above 2^14 and no power of two, while 1024 is a
  // power of two but below the accepted minimum of 16384. The two added zeros make the salt one
  // byte longer. Only the format number gives NewerFormat.
  const Case cases[] = {
      {"not JSON", "this is not json", AccountRefusal::Damaged},
      {"cut short", good.substr(0, good.size() / 2), AccountRefusal::Damaged},
      {"newer format", replaced("\"format\":1", "\"format\":2"), AccountRefusal::NewerFormat},
      // A hostile server must not make every device allocate 128 GiB.
      {"huge memory cost", replaced("\"n\":16384", "\"n\":1073741824"), AccountRefusal::Damaged},
      {"cost not a power of two", replaced("\"n\":16384", "\"n\":16385"), AccountRefusal::Damaged},
      {"weak cost", replaced("\"n\":16384", "\"n\":1024"), AccountRefusal::Damaged},
      {"another derivation", replaced("scrypt", "md5"), AccountRefusal::Damaged},
      {"salt of the wrong length", replaced("\"salt\":\"", "\"salt\":\"00"), AccountRefusal::Damaged},
      {"upper-case hex id", replaced(file.accountId, upperId), AccountRefusal::Damaged},
  };
  for (const Case& c : cases) {
    auto parsed = parseAccountFile(c.text);
    ASSERT_FALSE(parsed) << c.name;
    EXPECT_EQ(parsed.error().refusal, c.refusal) << c.name;
  }
}

}  // namespace
}  // namespace nubo::sync::crypto
