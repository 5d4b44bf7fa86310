// Sealing of kept passwords. A password is never written in the clear: it is
// sealed with libsodium's crypto_secretbox under a random key that lives in
// the per-user file "Velmo.key" (mode 0600) of the key folder, made on first use.
// Plain standard library only, so the core units can call it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The key folder used when a call names none: SpecialFolder(7).
std::u16string DefaultSecretKeyFolder();

// Seals a secret: the bytes are a fresh nonce followed by the sealed box of
// the secret's UTF-8 text. Nothing when the key cannot be read or made.
// An empty key folder means DefaultSecretKeyFolder().
std::optional<std::string> SealSecret(std::u16string_view secret, std::u16string_view keyFolder = {});

// Opens what SealSecret made. Nothing when the bytes are damaged, were sealed
// under another key, or the key file is missing (a missing key is not made here).
std::optional<std::u16string> OpenSealed(std::string_view sealed, std::u16string_view keyFolder = {});

// The same as printable text for text fields: "$S1$" followed by base64.
std::optional<std::u16string> SealSecretText(std::u16string_view secret, std::u16string_view keyFolder = {});
std::optional<std::u16string> OpenSealedText(std::u16string_view sealedText, std::u16string_view keyFolder = {});
// True when the text has the form SealSecretText gives (it may still fail to open).
bool IsSealedText(std::u16string_view text);
