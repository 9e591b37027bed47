#include "core/pages/pagepolicy.h"

#include <QCryptographicHash>

namespace quelvo::pages {

namespace {

// Everything but scripts: the page's own styles, pictures from files (the installation's picture
// folders, through the page's base) and data addresses; no connection of any kind (so no file
// read by script, no WebSocket, no beacon), no frame, object, worker, form or prefetch.
const char *kRest =
    "default-src 'none'; style-src 'unsafe-inline'; img-src file: data:; font-src file: data:; "
    "media-src file:; connect-src 'none'; frame-src 'none'; child-src 'none'; object-src 'none'; "
    "worker-src 'none'; manifest-src 'none'; form-action 'none'; base-uri file:";

// The source text as the engine hashes it: the parser reads every CR LF and lone CR as LF.
QByteArray sourceText(QByteArray text) {
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    return text;
}

} // namespace

QString blankPagePolicy() {
    return QStringLiteral("script-src 'none'; ") + QLatin1String(kRest);
}

QString pagePolicy(const QByteArray &bytes) {
    // The head is the shell's: its script element is the page's own. Question texts come only
    // after the body starts.
    const qsizetype body = bytes.indexOf("<body");
    const QByteArray head = body < 0 ? QByteArray() : bytes.left(body);
    const qsizetype open = head.indexOf("<script>");
    const qsizetype close = open < 0 ? -1 : head.indexOf("</script>", open);
    if (close <= open)
        return blankPagePolicy();
    const QByteArray hash =
        QCryptographicHash::hash(sourceText(head.mid(open + 8, close - open - 8)), QCryptographicHash::Sha256)
            .toBase64();
    return QStringLiteral("script-src 'sha256-") + QString::fromLatin1(hash) + QStringLiteral("'; ") +
           QLatin1String(kRest);
}

} // namespace quelvo::pages
