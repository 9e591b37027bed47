/*
 * Seals and opens a string under a 32-byte key kept in a file beside the preferences file. Sealing
 * makes the key if needed, XORs the UTF-8 bytes with a SHA-256 counter keystream under a random
 * 16-byte nonce, and adds an HMAC over the nonce and the ciphertext. The result is the prefix plus
 * Base64 of nonce, MAC and ciphertext. Opening never makes a key.
 */
#include "core/base/secretbox.h"

#include "core/base/preferences.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <fcntl.h>
#include <unistd.h>

namespace quelvo {

namespace {

constexpr int kKeyBytes = 32, kNonceBytes = 16, kMacBytes = 32;
const QString kPrefix = QStringLiteral("sealed1:");

QByteArray randomBytes(int n) {
    QByteArray b(n, Qt::Uninitialized);
    // generate fills whole 32-bit words, so n must be a multiple of 4, as 32 and 16 are.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(b.data()),
                                         reinterpret_cast<quint32 *>(b.data() + n));
    return b;
}

// The key, made on first use by its owner for its owner alone.
QByteArray key(bool make) {
    const QString path = secretKeyFile();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray k = f.readAll();
        if (k.size() == kKeyBytes)
            return k;
        f.close();
        // A key of the wrong size is replaced only when making one; opening with it fails.
        if (!make)
            return {};
        QFile::remove(path);
    }
    if (!make)
        return {};
    QDir().mkpath(QFileInfo(path).absolutePath());
    // O_EXCL and mode 0600 create an owner-only file only when none exists; if another creator
    // wins, open fails and the key comes back empty.
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (fd < 0)
        return {};
    const QByteArray k = randomBytes(kKeyBytes);
    const bool written = ::write(fd, k.constData(), size_t(k.size())) == k.size();
    ::close(fd);
    return written ? k : QByteArray();
}

QByteArray keystream(const QByteArray &k, const QByteArray &nonce, qsizetype length) {
    QByteArray out;
    // Each block hashes the key, the nonce and the counter in host byte order into 32 bytes; 40
    // bytes use blocks 0 and 1, cut to 40.
    for (quint32 block = 0; out.size() < length; ++block) {
        QCryptographicHash h(QCryptographicHash::Sha256);
        h.addData(k);
        h.addData(nonce);
        h.addData(QByteArrayView(reinterpret_cast<const char *>(&block), sizeof block));
        out += h.result();
    }
    return out.left(length);
}

QByteArray xored(QByteArray bytes, const QByteArray &stream) {
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ stream[i]);
    return bytes;
}

} // namespace

QString secretKeyFile() {
    return QFileInfo(prefs::fileName()).absolutePath() + QStringLiteral("/secret.key");
}

QString sealSecret(const QString &secret) {
    const QByteArray k = key(true);
    if (k.isEmpty())
        return QString();
    const QByteArray nonce = randomBytes(kNonceBytes);
    const QByteArray plain = secret.toUtf8();
    const QByteArray sealed = xored(plain, keystream(k, nonce, plain.size()));
    const QByteArray mac = QMessageAuthenticationCode::hash(nonce + sealed, k, QCryptographicHash::Sha256);
    return kPrefix + QString::fromLatin1((nonce + mac + sealed).toBase64());
}

std::optional<QString> openSecret(const QString &text) {
    if (!text.startsWith(kPrefix))
        return std::nullopt;
    const QByteArray all = QByteArray::fromBase64(text.mid(kPrefix.size()).toLatin1());
    // Fewer than 48 bytes cannot hold a nonce and a MAC; sealing an empty secret gives exactly 48.
    if (all.size() < kNonceBytes + kMacBytes)
        return std::nullopt;
    const QByteArray k = key(false);
    if (k.isEmpty())
        return std::nullopt;
    const QByteArray nonce = all.left(kNonceBytes), mac = all.mid(kNonceBytes, kMacBytes),
                     sealed = all.mid(kNonceBytes + kMacBytes);
    // The MAC is checked before anything is decrypted.
    if (QMessageAuthenticationCode::hash(nonce + sealed, k, QCryptographicHash::Sha256) != mac)
        return std::nullopt;
    return QString::fromUtf8(xored(sealed, keystream(k, nonce, sealed.size())));
}

} // namespace quelvo
