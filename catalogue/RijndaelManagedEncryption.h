#pragma once

// The payload cipher shared with the back end: AES-256-CBC with PKCS7 padding, key and IV drawn from one
// PBKDF2-HMAC-SHA1 stream (1000 rounds) over the deployment's password and salt, Base64 on the wire. It
// enciphers the "X-Cookie" time stamp and the authentication body, and deciphers the settings and
// authentication answers. The password and salt come from the built-in resource "kp" on first use and
// are never logged. Any thread (the cached catalogue is deciphered on a worker).

#include "engine/Result.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto::Ruvo::Home::Domain::Encryption {

class RijndaelManagedEncryption {
public:
    struct KeyPair {
        std::string InputKey;
        std::optional<std::string> Salt;  // absent when "kp" holds no ";"
    };

    RijndaelManagedEncryption() = default;

    // "" for an empty text. An error when the key pair cannot be had (no "kp", no salt).
    static engine::Result<std::string> EncryptRijndael(std::string_view text);
    // "" for an empty text, one not shaped like Base64, or one that does not decipher with this key pair
    // (wrong key or bad padding: reported as "" rather than raised, so callers see a plain failed read).
    static engine::Result<std::string> DecryptRijndael(std::string_view cipherText);
    static bool IsBase64String(std::string_view base64String);
    static engine::Result<KeyPair> GetKeyPair();

    // The "X-Cookie" time text, "MM/dd/yy H:mm:ss zzz", for a moment and the UTC offset of the local time.
    static std::string CookieTimeText(std::chrono::system_clock::time_point when, std::chrono::minutes utcOffset);
    // The same for the phone's clock and time zone now.
    static std::string CookieTimeTextNow();

    // Forgets the loaded key pair, so the next call reads "kp" again (a new deployment, or a test).
    static void ResetKeyPair();

private:
    struct CipherParams {
        std::vector<uint8_t> key;
        std::vector<uint8_t> iv;
    };
    static engine::Result<KeyPair> LoadedPair();
    static engine::Result<CipherParams> NewRijndaelManaged(const KeyPair& pair);
    // The key and IV of a pair, derived on its first use and kept: the derivation is the costly part of a
    // message and gives the same bytes every time.
    static engine::Result<CipherParams> ParamsFor(const KeyPair& pair);
    struct Derived {
        KeyPair pair;
        CipherParams params;
    };

    static inline std::mutex pairLock_;
    static inline std::optional<KeyPair> pair;
    static inline std::mutex derivedLock_;
    static inline std::optional<Derived> derived_;
};

}  // namespace zelto::Ruvo::Home::Domain::Encryption

namespace zelto {
using Ruvo::Home::Domain::Encryption::RijndaelManagedEncryption;
}  // namespace zelto
