/*
 * Holds the Base64, AES-CBC and key settings code to fixed results, to its refusals and to an
 * outside tool. Key and IV come from the fixture's settings and make a cipher, whose Encrypt
 * returns Base64 text that Decrypt turns back. Bad input yields an empty result, in some calls
 * with a reason through an error pointer, so the tests check the result before the reason.
 */
#include "SavelibTestSupport.h"

#include "savelib/AesCbc.h"
#include "savelib/Base64.h"
#include "savelib/KeySettings.h"

#include <cstdlib>
#include <fstream>

namespace savelib::test {
namespace {

// Builds a fresh cipher on each call, so tests share no cipher state.
AesCbc FixtureCipher() {
    const auto keyIv = FixtureKeyIv();
    auto cipher = AesCbc::Create(keyIv.GetKey(), keyIv.GetIV());
    EXPECT_TRUE(cipher);
    return std::move(*cipher);
}

TEST(Base64, StandardAlphabetWithPadding) {
    // The literal is split because a hex escape takes in all hex digits that follow, and "ab"
    // would join \xfe. These five bytes yield both + and / and one padding sign.
    const std::string text = "\xfb\xff\xfe" "ab";
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    EXPECT_EQ(Base64::Encode(bytes), "+//+YWI=");
    EXPECT_EQ(Base64::Decode("+//+YWI="), bytes);
    EXPECT_EQ(Base64::Decode(" +//+\r\nYWI= "), bytes);
    // In order: padding missing, padding inside the text, the URL alphabet, too much padding, and
    // a single character, which cannot make a byte.
    for (const char* bad : {"+//+YWI", "+//+YW=I", "-__-YWI=", "YQ===", "Y"}) EXPECT_FALSE(Base64::Decode(bad)) << bad;
    // Empty text is valid and gives no bytes, which differs from a refusal.
    EXPECT_EQ(Base64::Decode(""), std::vector<std::uint8_t>{});
}

TEST(AesCbc, KeySizesAndIvSize) {
    const std::vector<std::uint8_t> iv(16, 1);
    for (std::size_t n : {16u, 24u, 32u}) EXPECT_TRUE(AesCbc::Create(std::vector<std::uint8_t>(n, 2), iv)) << n;
    EXPECT_FALSE(AesCbc::Create(std::vector<std::uint8_t>(31, 2), iv));
    EXPECT_FALSE(AesCbc::Create(std::vector<std::uint8_t>(32, 2), std::vector<std::uint8_t>(15, 1)));
}

TEST(AesCbc, EachValueStartsFromTheIv) {
    AesCbc cipher = FixtureCipher();
    const std::string a = cipher.Encrypt("same text");
    cipher.Encrypt("something else in between");
    // If the chain ran on from the value before, the text encrypted in between would change this
    // result.
    EXPECT_EQ(cipher.Encrypt("same text"), a);
    // An empty value is one padding block.
    EXPECT_EQ(Base64::Decode(cipher.Encrypt(""))->size(), 16u);
    // Text that fills its block exactly gets a whole block of padding: 16 + 16 = 32.
    EXPECT_EQ(Base64::Decode(cipher.Encrypt(std::string(16, 'x')))->size(), 32u);
    for (const std::string& text : {std::string(), std::string("Grüße 日本語 😀"), std::string(70000, 'y')}) {
        EXPECT_EQ(cipher.Decrypt(cipher.Encrypt(text)), text);
    }
}

TEST(AesCbc, DecryptReportsWhy) {
    AesCbc cipher = FixtureCipher();
    AesCbc::DecryptError error{};
    EXPECT_FALSE(cipher.Decrypt("not base64!", &error));
    EXPECT_EQ(error, AesCbc::DecryptError::NotBase64);
    EXPECT_FALSE(cipher.Decrypt("YWJj", &error));  // 3 bytes: not whole blocks
    EXPECT_EQ(error, AesCbc::DecryptError::BadCiphertext);

    auto other = AesCbc::Create(std::vector<std::uint8_t>(32, 7), std::vector<std::uint8_t>(16, 7));
    int refused = 0;
    for (int i = 0; i < 20; ++i) {
        // A foreign key gives bad padding nearly always; when the padding happens to pass, the text differs.
        auto text = cipher.Decrypt(other->Encrypt("value " + std::to_string(i)), &error);
        if (!text) {
            ++refused;
            EXPECT_EQ(error, AesCbc::DecryptError::BadCiphertext);
        } else {
            EXPECT_NE(*text, "value " + std::to_string(i));
        }
    }
    // Random padding passes about once in 256 tries, so nearly all 20 should be refused and 10
    // leaves a wide margin.
    EXPECT_GT(refused, 10);
}

TEST(AesCbc, OpensslCommandLineDecryptsOurValue) {
    if (std::system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl binary";
    TempDir dir;
    AesCbc cipher = FixtureCipher();
    const std::string text = "Powder Dash: Grüße, 日本語";
    {
        std::ofstream(dir / "value.b64") << cipher.Encrypt(text) << "\n";
    }
    // openssl takes key and IV as hex. The fixed two digits keep leading zeros, so 10 becomes
    // "0a"; the third char of the buffer holds the terminator.
    auto hex = [](const std::vector<std::uint8_t>& bytes) {
        std::string s;
        char b[3];
        for (auto v : bytes) {
            std::snprintf(b, sizeof b, "%02x", v);
            s += b;
        }
        return s;
    };
    const auto keyIv = FixtureKeyIv();
    // The cipher name must fit the fixture's 32-byte key, and -A reads the Base64 as one line.
    const std::string command = "openssl enc -d -aes-256-cbc -base64 -A -K " + hex(keyIv.GetKey()) + " -iv " +
                                hex(keyIv.GetIV()) + " -in " + (dir / "value.b64") + " -out " + (dir / "value.txt");
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto plain = ReadBytes(dir / "value.txt");
    EXPECT_EQ(std::string(plain.begin(), plain.end()), text);
}

TEST(KeySettings, ReadsHexKeyAndIv) {
    const auto keyIv = KeySettings::Load(KeySettingsFile());
    ASSERT_TRUE(keyIv);
    EXPECT_EQ(keyIv->GetKey().size(), 32u);
    EXPECT_EQ(keyIv->GetIV().size(), 16u);
    EXPECT_EQ(KeySettings::ParseHex("00fFa0"), (std::vector<std::uint8_t>{0x00, 0xff, 0xa0}));
    // An odd number of digits leaves half a byte.
    EXPECT_FALSE(KeySettings::ParseHex("0"));
    EXPECT_FALSE(KeySettings::ParseHex("zz"));
    TempDir dir;
    // The key is one byte long and the IV is absent; loading must refuse this and say why.
    std::ofstream(dir / "bad.json") << R"({"defaultAesKeyHex": "00"})";
    std::string error;
    EXPECT_FALSE(KeySettings::Load(dir / "bad.json", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace savelib::test
