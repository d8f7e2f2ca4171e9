/*
 * Checks verification from both ends: against files made by the minisign command-line tool, and
 * against texts derived from a freshly generated key, each with one defect. The malformed cases
 * compare exact error texts, so they also pin which check answers first. The hash is compared with
 * fixed digests and with OpenSSL, and base64 is tested by round trips and refused inputs. The tool
 * tests need minisign on the PATH.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "signature/base64.h"
#include "signature/blake2b.h"
#include "signature/signing.h"
#include "signature/verify.h"
#include "testing/temp_folder.h"

namespace nubo::signature {
namespace {

using nubo::testing::readFile;
using nubo::testing::TempFolder;

std::string base64Of(std::string_view text) { return encodeBase64(asBytes(text)); }

std::string hex(const Bytes& bytes) {
  std::string out;
  // The high half of the byte comes first: 0x0a gives "0a".
  for (std::uint8_t b : bytes) out += "0123456789abcdef"[b >> 4], out += "0123456789abcdef"[b & 15];
  return out;
}

// With input from /dev/null the tool cannot wait for an answer; output is discarded, so a failure
// shows only in the status.
int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1 </dev/null").c_str()); }

// Signatures made by the minisign tool itself, in both of its algorithms.
class MinisignToolSignatures : public ::testing::TestWithParam<const char*> {
 protected:
  TempFolder temp;
};

TEST_P(MinisignToolSignatures, Verify) {
  auto dir = temp.path();
  // 100,005 bytes make 781 full hash blocks and 37 bytes more, so the prehashed case covers many
  // blocks and a partial last one.
  auto file = temp.write("setup.exe", std::string(100'000, 'a') + "setup");
  // -W creates the secret key without a password, so signing needs no prompt.
  ASSERT_EQ(run("minisign -G -W -p " + (dir / "key.pub").string() + " -s " + (dir / "key.sec").string()), 0);
  ASSERT_EQ(run(std::string("minisign -S ") + GetParam() + " -s " + (dir / "key.sec").string() + " -m " + file.string() +
                " -t 'file:setup.exe'"),
            0);
  std::string publicKey = base64Of(readFile(dir / "key.pub"));
  std::string signature = base64Of(readFile(file.string() + ".minisig"));

  std::string content = readFile(file);
  // verifyBase64 takes whole files in base64, so the key and signature files, whose own lines
  // already hold base64, are encoded once more.
  auto verified = verifyBase64(asBytes(content), publicKey, signature);
  EXPECT_TRUE(verified) << verified.error();
  // Changing one byte leaves the key id and both files intact, so the failure has to come from the
  // signature over the data.
  content[0] = 'b';
  EXPECT_EQ(verifyBase64(asBytes(content), publicKey, signature).error(), kVerificationFailed);
}

// The parameter goes into the signing command: empty keeps the tool's default, "-l" selects the
// legacy algorithm. The lambda tells them apart by the first character, which is the terminating
// zero for "".
INSTANTIATE_TEST_SUITE_P(Algorithms, MinisignToolSignatures, ::testing::Values("", "-l"),
                         [](const auto& info) { return std::string(*info.param ? "Legacy" : "Prehashed"); });

// Malformed key and signature texts, each against a valid counterpart.
class MalformedTexts : public ::testing::Test {
 protected:
  // Members are initialized in declaration order: both files below are built from `key`, and the
  // signature also from `data`, so these must stay first.
  SecretKey key = *generateKey();
  std::string data = "installer bytes";
  std::string publicFile = writePublicKeyFile(publicKeyOf(key));
  std::string signatureFile = writeSignatureFile(*signPrehashed(key, asBytes(data), "file:setup.exe"), "sig");

  // The signature file with line `index` (0-based) replaced.
  std::string signatureWithLine(int index, const std::string& line) const {
    // `file` must end with a line feed, as writeSignatureFile's result does. Without one, find
    // gives npos, end + 1 wraps to 0 and `rest` never gets shorter.
    std::string out, rest = signatureFile;
    for (int i = 0; !rest.empty(); ++i) {
      std::size_t end = rest.find('\n');
      out += (i == index ? line : rest.substr(0, end)) + "\n";
      rest = rest.substr(end + 1);
    }
    return out;
  }
  static std::string firstLines(const std::string& file, int count) {
    std::size_t end = 0;
    // `end` moves to the start of the next line each time, so the cut keeps the last line's LF.
    // `count` must not exceed the number of lines, or the search starts over at 0.
    for (int i = 0; i < count; ++i) end = file.find('\n', end) + 1;
    return file.substr(0, end);
  }
  std::string lineOf(const std::string& file, int index) const {
    std::string rest = file;
    for (int i = 0; i < index; ++i) rest = rest.substr(rest.find('\n') + 1);
    return rest.substr(0, rest.find('\n'));
  }
  std::string withTag(const std::string& line, const char* tag) const {
    // Only the two tag bytes change; size, key id and key or signature bytes stay valid, so the
    // tag alone can cause the refusal.
    Bytes bytes = *decodeBase64(line);
    bytes[0] = std::uint8_t(tag[0]);
    bytes[1] = std::uint8_t(tag[1]);
    return encodeBase64(bytes);
  }
};

TEST_F(MalformedTexts, GiveTheirTexts) {
  std::string sigLine = lineOf(signatureFile, 1);
  std::string crlf = signatureFile;
  // After the insertion the LF sits at at + 1, so the search resumes at at + 2; otherwise it would
  // find the same LF forever. The doubled variant below inserts two characters and so resumes at
  // at + 3.
  for (std::size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2)) crlf.insert(at, "\r");
  std::string doubledCr = signatureFile;
  for (std::size_t at = doubledCr.find('\n'); at != std::string::npos; at = doubledCr.find('\n', at + 3)) doubledCr.insert(at, "\r\r");
  SecretKey otherKey = *generateKey();
  otherKey.seed = key.seed;  // same key, another id
  // Each case departs from the valid pair in the key text or the signature text. Sizes miss by one
  // byte: 41 instead of 42 for the key line, 63 instead of 64 for the global signature. "not*ba64"
  // has eight characters, so it passes the length rule and fails on the character. With the
  // trusted comment changed, the signature over the data still holds and only the global one
  // fails.
  const struct {
    const char* name;
    std::string publicKey;
    std::string signature;
    std::string error;  // empty: verifies
  } cases[] = {
      {"valid", base64Of(publicFile), base64Of(signatureFile), ""},
      {"CR LF line ends", base64Of(publicFile), base64Of(crlf), ""},
      {"CR CR LF line ends", base64Of(publicFile), base64Of(doubledCr), ""},
      {"key not base64", "not*ba64", base64Of(signatureFile), "invalid base64 text: unexpected '*' at offset 3"},
      {"signature not base64", base64Of(publicFile), "abc", "invalid base64 text: its length 3 is not a multiple of 4"},
      {"key one line", base64Of(lineOf(publicFile, 0)), base64Of(signatureFile), std::string(kInvalidEncoding)},
      {"key line too short", base64Of("c\n" + encodeBase64(Bytes(41, 1)) + "\n"), base64Of(signatureFile),
       std::string(kInvalidEncoding)},
      {"key unknown tag", base64Of("c\n" + withTag(lineOf(publicFile, 1), "Xy") + "\n"), base64Of(signatureFile),
       std::string(kUnsupportedAlgorithm)},
      {"signature unknown tag", base64Of(publicFile), base64Of(signatureWithLine(1, withTag(sigLine, "EX"))),
       std::string(kUnsupportedAlgorithm)},
      {"signature three lines", base64Of(publicFile), base64Of(firstLines(signatureFile, 3)), std::string(kInvalidEncoding)},
      {"no trusted comment prefix", base64Of(publicFile), base64Of(signatureWithLine(2, "comment: file:setup.exe")),
       std::string(kInvalidEncoding)},
      {"global signature too short", base64Of(publicFile), base64Of(signatureWithLine(3, encodeBase64(Bytes(63, 1)))),
       std::string(kInvalidEncoding)},
      {"trusted comment changed", base64Of(publicFile), base64Of(signatureWithLine(2, "trusted comment: file:other.exe")),
       std::string(kVerificationFailed)},
      {"another key id", base64Of(writePublicKeyFile(publicKeyOf(otherKey))), base64Of(signatureFile),
       std::string(kDifferentKey)},
  };
  for (const auto& c : cases) {
    auto result = verifyBase64(asBytes(data), c.publicKey, c.signature);
    if (c.error.empty()) {
      EXPECT_TRUE(result) << c.name << ": " << result.error();
    } else {
      // A fatal assertion, because error() may not be called on a result that holds a value.
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error(), c.error) << c.name;
    }
  }
}

TEST_F(MalformedTexts, TextsThatAreNotUtf8NameTheTextInQuestion) {
  // Valid base64 whose first decoded byte, 0xff, cannot start a UTF-8 sequence, so decoding
  // succeeds and the text check refuses it.
  std::string notText = encodeBase64(Bytes{0xff, 0xfe, 0x00, 0x41});
  for (auto [publicKey, signature] : {std::pair{notText, base64Of(signatureFile)}, std::pair{base64Of(publicFile), notText}}) {
    auto result = verifyBase64(asBytes(data), publicKey, signature);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "The signature " + notText +
                                  " could not be decoded: make sure it is valid base64 text. It must be the contents of "
                                  "the signature file made by the packaging step, given as a text.");
  }
}

TEST(Blake2b, MatchesTheKnownDigestsAndOpenSsl) {
  // The 32-byte digest does not begin like the 64-byte one of the same input, which shows that the
  // length enters the hash.
  Blake2b short256(32);
  short256.update(asBytes("abc"));
  EXPECT_EQ(hex(short256.finish()), "bddd813c634239723171ef3fee98579b94964e3bb1cb3e427262c8c068d52319");
  EXPECT_EQ(hex(blake2b512(asBytes("abc"))),
            "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab792dc252d5de4533cc9518d38aa8dbf1"
            "925ab92386edd4009923");

  // Lengths around the block size, fed whole and in uneven pieces.
  for (std::size_t length : {0, 1, 127, 128, 129, 256, 1000, 65537}) {
    Bytes data(length);
    for (std::size_t i = 0; i < length; ++i) data[i] = std::uint8_t(i * 31 + 7);
    Bytes expected(64);
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), expected.data(), &size, EVP_blake2b512(), nullptr);
    EXPECT_EQ(blake2b512(data), expected) << length;
    Blake2b pieces;
    // Steps grow 1, 3, 7, 15, 31, 63 and so on, adding up to 120 after six pieces. At length 129
    // the last piece has 9 bytes: 8 fill the buffer and the ninth forces its compression. At
    // length 128 the last piece fills the buffer exactly and finish compresses it.
    for (std::size_t at = 0, step = 1; at < length; at += step, step = step * 2 + 1) {
      pieces.update(ByteView(data).subspan(at, std::min(step, length - at)));
    }
    EXPECT_EQ(pieces.finish(), expected) << length << " in pieces";
  }
}

TEST(Base64, RoundTripsAndRefusesMisplacedPadding) {
  // Lengths 0 to 6 cover no padding, one "=" and two.
  for (std::string text : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
    EXPECT_EQ(asText(*decodeBase64(encodeBase64(asBytes(text)))), text);
  }
  EXPECT_EQ(encodeBase64(asBytes("foobar")), "Zm9vYmFy");
  // In turn: data after padding, padding at the front, a lone character whose 6 bits make no byte,
  // and a space inside the text.
  for (const char* bad : {"Zg=a", "=Zg=", "Z===", "Zm9v YmFy"}) EXPECT_FALSE(decodeBase64(bad)) << bad;
}

}  // namespace
}  // namespace nubo::signature
