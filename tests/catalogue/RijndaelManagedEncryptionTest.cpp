/*
 * Checks the encryption helper against ciphertexts made by an outside tool, along with its Base64
 * shape test, its handling of the key pair and the time text used for cookies. The helper keeps
 * the key pair in static state: the first call that needs a cipher reads the "kp" resource, and
 * later calls reuse it until ResetKeyPair. The fixture therefore resets that state around each
 * test and writes a known pair, which a test may overwrite before its first call. The time text
 * tests need no key and run without the fixture.
 */
#include "catalogue/RijndaelManagedEncryption.h"

#include "platform/Cipher.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using zelto::RijndaelManagedEncryption;

std::string Base64(std::string_view text) {
    return platform::Cipher::Base64Encode(platform::AsBytes(text));
}

// Known answers made once with the openssl command line, independently of this code:
//   openssl kdf -keylen 48 -kdfopt digest:SHA1 -kdfopt pass:Zelto-test-password
//       -kdfopt salt:salt-for-tests -kdfopt iter:1000 PBKDF2      (key = bytes 0..31, IV = bytes 32..47)
//   printf '%s' TEXT | openssl enc -aes-256-cbc -K KEY -iv IV -a -A
struct KnownAnswer {
    const char* plain;
    const char* cipher;
};
// These answers hold only for the password, salt and iteration count given above, so a change to
// any of them means making the whole table again. Sizes follow from padding to 16-byte blocks: the
// first text has 23 bytes, is padded to 32 and becomes 44 Base64 characters. Some tests pick
// entries 0 and 2 by index, so new entries belong at the end.
const KnownAnswer kKnownAnswers[] = {
    {"05/07/19 9:03:07 +02:00", "TvCtO3atCzxyVSEZMOBfSi+71s7YZpfnV2Y36hAEuko="},
    {"Gr\xC3\xBC\xC3\x9F"
     "e, \xE6\x9D\xB1\xE4\xBA\xAC \xE2\x9C\x93",
     "2UymnMR29bZLq6yZEQsTgD+wRzgLdyMTPh5pUyof/8k="},
    {R"({"Market":"de-de","Version":12})", "K9y/WZNJCJ7ypOo8DLP4Lkf6j3QTSkbwKzrLY11t1z0="},
    {"sixteen bytes!!!", "J8Wd/zemp7QMNNWB0qJUQXlWKzgw833aE30XEyTDK/8="},  // a whole block of padding
};

class RijndaelManagedEncryptionTest : public ::testing::Test {
protected:
    RijndaelManagedEncryptionTest() {
        // Drops a pair that an earlier test may have left in the static state. The scene member is
        // built before this body runs, so the resource can be written right away.
        RijndaelManagedEncryption::ResetKeyPair();
        // Only the first two fields count.
        scene.WriteResource("kp.txt", Base64("Zelto-test-password;salt-for-tests;ignored"));
    }
    // The pair outlives the scene it was read from, so it is dropped here too; otherwise tests of
    // other classes in the same process would go on with this password.
    ~RijndaelManagedEncryptionTest() override { RijndaelManagedEncryption::ResetKeyPair(); }

    zelto::test::SteppedScene scene;
};

// Comparing whole ciphertexts works because the IV is derived from password and salt together with
// the key. Nothing random goes in, so equal texts give equal results.
TEST_F(RijndaelManagedEncryptionTest, EnciphersByteForByteAsTheReferenceDoes) {
    for (const auto& k : kKnownAnswers) {
        auto sealed = RijndaelManagedEncryption::EncryptRijndael(k.plain);
        ASSERT_TRUE(sealed) << sealed.error().message;
        EXPECT_EQ(sealed.value(), k.cipher) << k.plain;
    }
}

TEST_F(RijndaelManagedEncryptionTest, DeciphersWhatTheReferenceEnciphered) {
    for (const auto& k : kKnownAnswers) {
        auto opened = RijndaelManagedEncryption::DecryptRijndael(k.cipher);
        ASSERT_TRUE(opened) << opened.error().message;
        EXPECT_EQ(opened.value(), k.plain);
        // The shape test trims and the decoder skips the blanks around.
        EXPECT_EQ(RijndaelManagedEncryption::DecryptRijndael(std::string(" \r\n") + k.cipher + "\n ").value(), k.plain);
    }
}

// The mark only selects the encoding and does not show up in the result: E9 00 in UTF-16 becomes
// C3 A9 in UTF-8.
TEST_F(RijndaelManagedEncryptionTest, ALeadingByteOrderMarkPicksTheEncoding) {
    // openssl enc of FF FE 48 00 E9 00: "Hé" in UTF-16 LE with its mark.
    EXPECT_EQ(RijndaelManagedEncryption::DecryptRijndael("F78kl3A10b1cRjoQZ0g8zw==").value(), "H\xC3\xA9");
}

TEST_F(RijndaelManagedEncryptionTest, EmptyTextsStayEmpty) {
    EXPECT_EQ(RijndaelManagedEncryption::EncryptRijndael("").value(), "");
    EXPECT_EQ(RijndaelManagedEncryption::DecryptRijndael("").value(), "");
}

// Unusable text is not reported as an error. The call succeeds with an empty string, so a caller
// cannot tell this from deciphering an empty text and has to check for emptiness itself.
TEST_F(RijndaelManagedEncryptionTest, TextsThatAreNotCiphertextDecipherToEmpty) {
    const char* texts[] = {
        "abc",                       // length not a multiple of 4
        "ab!d",                      // outside the alphabet
        "AAAA====",                  // more than three "="
        "AA=A",                      // padding in the middle
        "A===",                      // Base64-shaped but not decodable
        "lblrJe49uhxxnJh4EiEx5Q==",  // enciphered with another key: the padding test fails
        "AAAAAAAAAAAAAAAAAAAAAA==",  // not a whole block
    };
    for (const char* text : texts) {
        auto opened = RijndaelManagedEncryption::DecryptRijndael(text);
        ASSERT_TRUE(opened) << text;
        EXPECT_EQ(opened.value(), "") << text;
    }
}

// The shape test looks only at the trimmed text: a length divisible by four, the standard alphabet
// and up to three "=" at the end. It does not promise that the text decodes: "A===" passes here,
// yet DecryptRijndael turns it into an empty string.
TEST_F(RijndaelManagedEncryptionTest, Base64ShapeTest) {
    struct Case {
        const char* text;
        bool shaped;
    } cases[] = {{"", true},      {"AAAA", true},      {"  AB+/  ", true}, {"AB==", true},
                 {"A===", true},  {"AAAA====", false}, {"AAA", false},     {"AB=C", false},
                 {"AB-_", false}, {"AB C", false},     {"\tQUJD\n", true}};
    for (const auto& c : cases) EXPECT_EQ(RijndaelManagedEncryption::IsBase64String(c.text), c.shaped) << c.text;
}

TEST_F(RijndaelManagedEncryptionTest, AMissingKeyResourceIsAnErrorUntilItIsThere) {
    zelto::test::SteppedScene bare;  // a run whose resources hold no "kp"
    // Makes the next call read the resources afresh, now those of the bare scene.
    RijndaelManagedEncryption::ResetKeyPair();
    auto sealed = RijndaelManagedEncryption::EncryptRijndael("x");
    ASSERT_FALSE(sealed);
    EXPECT_EQ(sealed.error().kind, engine::ErrorKind::NotFound);
    EXPECT_EQ(sealed.error().message.find("Zelto-test-password"), std::string::npos);
    // A missing key is an error even when deciphering, unlike text that cannot be deciphered,
    // which gives a successful empty result.
    EXPECT_FALSE(RijndaelManagedEncryption::DecryptRijndael(kKnownAnswers[0].cipher));
    bare.WriteResource("kp.txt", Base64("Zelto-test-password;salt-for-tests"));
    // No reset is needed before this call: the failed read was not remembered, so the resource is
    // looked up again and found.
    EXPECT_EQ(RijndaelManagedEncryption::EncryptRijndael(kKnownAnswers[0].plain).value(), kKnownAnswers[0].cipher);
}

TEST_F(RijndaelManagedEncryptionTest, AKeyPairWithoutSaltFailsNamingTheSalt) {
    // The decoded text has no semicolon and so gives a password but no salt. It replaces the
    // fixture's pair in time, because nothing has read that one yet.
    scene.WriteResource("kp.txt", Base64("only-a-password"));
    auto sealed = RijndaelManagedEncryption::EncryptRijndael("x");
    ASSERT_FALSE(sealed);
    EXPECT_NE(sealed.error().message.find("salt"), std::string::npos);
    EXPECT_FALSE(RijndaelManagedEncryption::DecryptRijndael(kKnownAnswers[0].cipher));
    EXPECT_EQ(RijndaelManagedEncryption::EncryptRijndael("").value(), "");  // no cipher is made for nothing
}

TEST_F(RijndaelManagedEncryptionTest, TheKeyPairIsReadOncePerRun) {
    ASSERT_TRUE(RijndaelManagedEncryption::EncryptRijndael("x"));
    scene.WriteResource("kp.txt", Base64("another-password;another-salt"));
    // The resource now holds another pair, but the call on "x" has already fixed the first one, so
    // the old answer still comes out until the reset.
    EXPECT_EQ(RijndaelManagedEncryption::EncryptRijndael(kKnownAnswers[0].plain).value(), kKnownAnswers[0].cipher);
    RijndaelManagedEncryption::ResetKeyPair();
    EXPECT_NE(RijndaelManagedEncryption::EncryptRijndael(kKnownAnswers[0].plain).value(), kKnownAnswers[0].cipher);
}

TEST_F(RijndaelManagedEncryptionTest, WorkerThreadsGetTheSameAnswers) {
    // Sized before the threads start, so each thread writes a slot of its own and no lock is
    // needed. No call comes before them either, which means the key pair is first read on a
    // worker.
    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&, i] {
            // A failure becomes the text "failed" and shows up in the comparison after the join,
            // so the workers themselves make no assertions.
            results[i] = RijndaelManagedEncryption::EncryptRijndael(kKnownAnswers[2].plain).value_or("failed");
        });
    }
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, kKnownAnswers[2].cipher);
}

TEST(CookieTimeTextTest, FollowsTheMonthDayYearPattern) {
    using namespace std::chrono;
    // The offset is added before the date is split up, so it can move day, month and year. For
    // example, 18:45:59 on 29 February 2024 plus 330 minutes is 0:15:59 on 1 March, and 2:30 on 1
    // January 2021 minus 300 minutes is 21:30 on 31 December 2020. The hour has no leading zero;
    // the other parts have two digits.
    struct Case {
        sys_seconds utc;
        int offsetMinutes;
        const char* text;
    } cases[] = {
        {sys_days{2019y / May / 7} + 7h + 3min + 7s, 120, "05/07/19 9:03:07 +02:00"},
        {sys_days{2019y / May / 7} + 9h + 3min + 7s, 0, "05/07/19 9:03:07 +00:00"},
        {sys_days{2021y / January / 1} + 2h + 30min, -300, "12/31/20 21:30:00 -05:00"},
        {sys_days{2024y / February / 29} + 18h + 45min + 59s, 330, "03/01/24 0:15:59 +05:30"},
        {sys_days{2000y / October / 10} + 23h + 59min + 59s, 0, "10/10/00 23:59:59 +00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RijndaelManagedEncryption::CookieTimeText(c.utc, minutes(c.offsetMinutes)), c.text);
    }
}

TEST(CookieTimeTextTest, NowHasTheSameShape) {
    std::string text = RijndaelManagedEncryption::CookieTimeTextNow();
    // MM/dd/yy H:mm:ss +hh:mm
    ASSERT_GE(text.size(), 22u) << text;
    EXPECT_EQ(text[2], '/');
    EXPECT_EQ(text[5], '/');
    EXPECT_EQ(text[8], ' ');
    // The hour takes one or two digits, so positions after it shift. The offset is therefore found
    // from the end, where "+02:00" fills the last six characters.
    char sign = text[text.size() - 6];
    EXPECT_TRUE(sign == '+' || sign == '-') << text;
    EXPECT_EQ(text[text.size() - 3], ':');
}

}  // namespace
