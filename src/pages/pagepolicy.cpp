#include "pages/pagepolicy.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <set>

namespace quelvo::pages {

namespace {

// Everything but scripts: the page's own styles, pictures from files (the installation's picture
// folders, through the page's base) and data addresses; no connection of any kind (so no file
// read by script, no WebSocket, no beacon), no frame, object, worker, form or prefetch.
const char *kRest =
    "default-src 'none'; style-src 'unsafe-inline'; img-src file: data:; font-src file: data:; "
    "media-src file:; connect-src 'none'; frame-src 'none'; child-src 'none'; object-src 'none'; "
    "worker-src 'none'; manifest-src 'none'; form-action 'none'; base-uri file:";

// The handlers the page markup writes, and nothing that could do more: the number parts are
// plain digits (a question's number also letters), so a value of these forms can only show an
// answer, grade the option it sits on, or send one command.
const QRegularExpression &handlerForms() {
    static const QRegularExpression re(QStringLiteral(
        "^(?:this\\.blur\\(\\)|return false|document\\.selection\\.empty\\(\\)|B_radio_select\\(this\\)"
        "|showAnswer\\(this,\"answer_result_[0-9]{1,18}\"\\)"
        "|window\\.location\\.href\\('http://(?:ctfk|ctsc|note)[0-9]{1,18}'\\)"
        "|select(?:Checkbox)?Answer\\(this\\)"
        "(?:;window\\.location\\.href\\('http://"
        "(?:stat[0-9A-Za-z]{0,18}_[0-9]{1,18}|scbt_[0-9]{1,18})'\\))?)$"));
    return re;
}

// The source text as the engine hashes it: the parser reads every CR LF and lone CR as LF.
QByteArray sourceText(QByteArray text) {
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    return text;
}

QByteArray hashSource(const QByteArray &text) {
    return "'sha256-" + QCryptographicHash::hash(sourceText(text), QCryptographicHash::Sha256).toBase64() +
           '\'';
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}

// The values of the event-handler attributes ("on…=") in `text`, however quoted. A question's
// text may hold such words outside a tag too: a value found there is hashed only if it is one of
// the application's forms, which allows nothing new.
std::set<QByteArray> handlerValues(const QByteArray &text) {
    std::set<QByteArray> out;
    const char *p = text.constData();
    const qsizetype n = text.size();
    for (qsizetype at = text.indexOf("on"); at >= 0 && at + 2 < n; at = text.indexOf("on", at + 2)) {
        if (at == 0 || !(isSpace(p[at - 1]) || p[at - 1] == '"' || p[at - 1] == '\''))
            continue;
        qsizetype i = at + 2;
        while (i < n && isLower(p[i]))
            ++i;
        if (i == at + 2)
            continue;
        while (i < n && isSpace(p[i]))
            ++i;
        if (i >= n || p[i] != '=')
            continue;
        ++i;
        while (i < n && isSpace(p[i]))
            ++i;
        if (i >= n)
            break;
        qsizetype end;
        if (p[i] == '"' || p[i] == '\'') {
            const char quote = p[i++];
            end = text.indexOf(quote, i);
            if (end < 0)
                break;
        } else {
            end = i;
            while (end < n && !isSpace(p[end]) && p[end] != '>')
                ++end;
        }
        // The application's handlers are short; a long value is none of them.
        if (end - i <= 160)
            out.insert(text.mid(i, end - i));
        at = end;
    }
    return out;
}

} // namespace

bool isApplicationHandler(QStringView value) {
    return handlerForms().match(value.toString()).hasMatch();
}

QString blankPagePolicy() {
    return QStringLiteral("script-src 'none'; ") + QLatin1String(kRest);
}

QString pagePolicy(const QByteArray &bytes) {
    QByteArray sources;
    // The head is the shell's: its script element is the page's own. Question texts come only
    // after the body starts.
    const qsizetype body = bytes.indexOf("<body");
    const QByteArray head = body < 0 ? QByteArray() : bytes.left(body);
    const qsizetype open = head.indexOf("<script>");
    const qsizetype close = open < 0 ? -1 : head.indexOf("</script>", open);
    if (close > open)
        sources += ' ' + hashSource(head.mid(open + 8, close - open - 8));
    for (const QByteArray &value : handlerValues(body < 0 ? bytes : bytes.mid(body))) {
        if (value.contains('&') || !isApplicationHandler(QString::fromUtf8(value)))
            continue;
        sources += ' ' + hashSource(value);
    }
    if (sources.isEmpty())
        return blankPagePolicy();
    return QStringLiteral("script-src 'unsafe-hashes'") + QString::fromLatin1(sources) +
           QStringLiteral("; ") + QLatin1String(kRest);
}

} // namespace quelvo::pages
