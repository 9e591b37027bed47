#pragma once
// A secret kept in the user's settings file when no system keyring keeps it (the sync password):
// sealed with a key of its own, a random 256-bit key in a file beside the settings that only its
// owner can read, so the settings file never holds the secret in the clear. The seal is a
// keystream of SHA-256 over the key, a random nonce and a counter, with an HMAC-SHA-256 over the
// nonce and the sealed bytes; a changed seal does not open.
#include <QString>
#include <optional>

namespace quelvo {

// The key's file: beside the user's settings file.
QString secretKeyFile();
// The secret sealed as text ("" when the key file cannot be made).
QString sealSecret(const QString &secret);
// The secret back; none when the seal is damaged or was made under another key.
std::optional<QString> openSecret(const QString &sealed);

} // namespace quelvo
