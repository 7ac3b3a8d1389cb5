/*
 * Enciphers and deciphers Base64 texts with one key pair, and writes a moment as cookie time text.
 * Both cipher directions take the same path: LoadedPair yields the password and salt, ParamsFor
 * turns them into a key and IV, and Cipher does the AES and Base64 work. The loaded pair and the
 * derived key and IV are kept in static members, each under its own mutex. No code here holds both
 * locks at once, so their order doesn't matter.
 */
#include "catalogue/RijndaelManagedEncryption.h"

#include "core/StringExtensions.h"
#include "engine/Application.h"
#include "engine/WallClock.h"
#include "engine/StaticResets.h"
#include "platform/Cipher.h"
#include "platform/TextEncoding.h"

#include <ctime>

namespace zelto::Ruvo::Home::Domain::Encryption {
namespace {

[[maybe_unused]] const bool kStaticsReset =
    engine::StaticResets::Add([] { RijndaelManagedEncryption::ResetKeyPair(); });

using engine::ErrorKind;
using platform::Cipher;

// Part of the agreed format: another count yields another key and IV, and texts enciphered with
// the old ones no longer decipher.
constexpr int kIterations = 1000;

std::string TwoDigits(long value) {
    std::string out = std::to_string(value);
    return out.size() < 2 ? "0" + out : out;
}

}  // namespace

bool RijndaelManagedEncryption::IsBase64String(std::string_view base64String) {
    std::string_view text = StringExtensions::TrimAscii(base64String);
    if (text.size() % 4 != 0) return false;
    // ^[a-zA-Z0-9\+/]*={0,3}$
    size_t i = 0;
    auto alphabet = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    };
    while (i < text.size() && alphabet(text[i])) ++i;
    // What is left after the alphabet run has to be all "=": "QUI=" leaves 1 and passes, "QU=I"
    // leaves 2 and fails on the "I".
    size_t padding = text.size() - i;
    if (padding > 3) return false;
    for (; i < text.size(); ++i) {
        if (text[i] != '=') return false;
    }
    return true;
}

engine::Result<RijndaelManagedEncryption::KeyPair> RijndaelManagedEncryption::GetKeyPair() {
    auto resource = engine::Resources::LoadText("kp");
    if (!resource) return engine::MakeError(ErrorKind::NotFound, "the cipher key resource \"kp\" is missing");
    auto bytes = Cipher::Base64Decode(resource.value());
    if (!bytes) return engine::MakeError(ErrorKind::Parse, "the cipher key resource \"kp\" is not Base64");
    std::string text = platform::AsText(bytes.value());
    KeyPair result;
    // "a;b;c" gives password "a" and salt "b", the rest being dropped. "a;" gives an empty salt,
    // which still counts as present, while "a" leaves Salt unset and NewRijndaelManaged refuses
    // it.
    size_t first = text.find(';');
    result.InputKey = text.substr(0, first);
    if (first != std::string::npos) {
        size_t second = text.find(';', first + 1);
        result.Salt = text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    }
    return result;
}

// derived_ is left alone: ParamsFor compares the pair it was made from, so a changed pair is
// derived afresh and an unchanged one keeps its key.
void RijndaelManagedEncryption::ResetKeyPair() {
    std::lock_guard lock(pairLock_);
    pair.reset();
}

engine::Result<RijndaelManagedEncryption::KeyPair> RijndaelManagedEncryption::LoadedPair() {
    // Loaded once and kept; the lock only keeps two first calls from writing it at the same time.
    std::lock_guard lock(pairLock_);
    if (!pair) {
        auto loaded = GetKeyPair();
        if (!loaded) return loaded.error();
        pair = std::move(loaded.value());
    }
    return *pair;
}

engine::Result<RijndaelManagedEncryption::CipherParams> RijndaelManagedEncryption::NewRijndaelManaged(
    const KeyPair& keyPair) {
    if (!keyPair.Salt) return engine::MakeError(ErrorKind::Invalid, "missing argument: salt");
    std::string salt = platform::ToAsciiLossy(*keyPair.Salt);
    auto stream = Cipher::Pbkdf2HmacSha1(platform::AsBytes(keyPair.InputKey), platform::AsBytes(salt), kIterations,
                                         Cipher::kAesKeySize + Cipher::kAesBlockSize);
    if (!stream) return stream.error();
    const auto& s = stream.value();
    // The IV follows the key in the same stream, without overlap.
    return CipherParams{{s.begin(), s.begin() + Cipher::kAesKeySize}, {s.begin() + Cipher::kAesKeySize, s.end()}};
}

engine::Result<RijndaelManagedEncryption::CipherParams> RijndaelManagedEncryption::ParamsFor(const KeyPair& keyPair) {
    // Held during the derivation too, so threads that arrive together wait for one result instead
    // of each deriving it. There is one slot: a different pair replaces the last.
    std::lock_guard lock(derivedLock_);
    if (derived_ && derived_->pair.InputKey == keyPair.InputKey && derived_->pair.Salt == keyPair.Salt) {
        return derived_->params;
    }
    auto params = NewRijndaelManaged(keyPair);
    if (!params) return params.error();
    derived_ = Derived{keyPair, params.value()};
    return params;
}

engine::Result<std::string> RijndaelManagedEncryption::EncryptRijndael(std::string_view text) {
    auto keyPair = LoadedPair();
    if (!keyPair) return keyPair.error();
    // The pair is loaded before this test, so a missing "kp" is an error even for an empty text; a
    // missing salt isn't noticed until ParamsFor.
    if (text.empty()) return std::string();
    auto params = ParamsFor(keyPair.value());
    if (!params) return params.error();
    auto sealed = Cipher::AesCbcEncrypt(params->key, params->iv, platform::AsBytes(text));
    if (!sealed) return sealed.error();
    return Cipher::Base64Encode(sealed.value());
}

engine::Result<std::string> RijndaelManagedEncryption::DecryptRijndael(std::string_view cipherText) {
    auto keyPair = LoadedPair();
    if (!keyPair) return keyPair.error();
    if (cipherText.empty() || !IsBase64String(cipherText)) return std::string();
    auto bytes = Cipher::Base64Decode(cipherText);
    if (!bytes) return std::string();
    auto params = ParamsFor(keyPair.value());
    if (!params) return params.error();
    auto opened = Cipher::AesCbcDecrypt(params->key, params->iv, bytes.value());
    if (!opened) return std::string();
    return platform::DecodeText(opened.value());
}

std::string RijndaelManagedEncryption::CookieTimeText(std::chrono::system_clock::time_point when,
                                                      std::chrono::minutes utcOffset) {
    using namespace std::chrono;
    // Rounds down, also before 1970, and shifts first so that date and clock are both local:
    // 2019-05-07 22:05:09 UTC with an offset of 120 minutes gives "05/08/19 0:05:09 +02:00".
    auto local = floor<seconds>(when) + utcOffset;
    auto day = floor<days>(local);
    year_month_day date(day);
    hh_mm_ss clock(local - day);
    long offset = utcOffset.count();
    std::string sign = offset < 0 ? "-" : "+";
    // The sign is taken off first so that / and % work on a positive number: -210 gives "-", then
    // 3 and 30, so "-03:30".
    offset = offset < 0 ? -offset : offset;
    return TwoDigits(static_cast<unsigned>(date.month())) + "/" + TwoDigits(static_cast<unsigned>(date.day())) + "/" +
           TwoDigits(((static_cast<int>(date.year()) % 100) + 100) % 100) + " " +
           std::to_string(clock.hours().count()) + ":" + TwoDigits(clock.minutes().count()) + ":" +
           TwoDigits(clock.seconds().count()) + " " + sign + TwoDigits(offset / 60) + ":" + TwoDigits(offset % 60);
}

std::string RijndaelManagedEncryption::CookieTimeTextNow() {
    auto now = engine::WallClock::Now();
    return CookieTimeText(now, std::chrono::duration_cast<std::chrono::minutes>(engine::WallClock::UtcOffset(now)));
}

}  // namespace zelto::Ruvo::Home::Domain::Encryption
