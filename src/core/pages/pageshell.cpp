#include "core/pages/pageshell.h"

namespace quelvo::pages {

namespace {

// The body wrapper.
const QString kBodyOpen =
    QStringLiteral("<html><body  onselectstart=\"return false\" onselect=\"document.selection.empty()\">");
const QString kBodyClose = QStringLiteral("</body></html>");

// Every CR LF, lone CR and lone LF becomes CR LF, and the text ends with CR LF; for UTF-16 text
// and for UTF-8 bytes alike (CR and LF bytes only ever stand for themselves in UTF-8). Copied in
// runs between line breaks: a long page has few of them.
template <class Text> Text normalisedLines(const Text &text) {
    Text out;
    out.reserve(text.size() + text.size() / 16 + 2);
    const auto *p = text.constData();
    const qsizetype n = text.size();
    qsizetype run = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = p[i];
        if (c != '\r' && c != '\n')
            continue;
        out.append(p + run, i - run);
        out.append("\r\n");
        if (c == '\r' && i + 1 < n && p[i + 1] == '\n')
            ++i;
        run = i + 1;
    }
    out.append(p + run, n - run);
    // Written as a list of lines, each followed by CR LF: a text that already ends with a line
    // break does not get a second one.
    if (!out.endsWith("\r\n"))
        out.append("\r\n");
    return out;
}

// Pieces 1-94 of the standard head; piece 2 is a placeholder filled in by headerPieces().
const char *const kStandard[] = {
    /* 1 */ "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
            "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\"><base href=\"file:///",
    /* 2 */ nullptr,
    /* 3 */ "\">",
    /* 4 */ "<html xmlns=\"http://www.w3.org/1999/xhtml\">",
    /* 5 */ "<head>",
    /* 6 */ "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />",
    /* 7 */ "<title>无标题文档</title>",
    /* 8 */ "<script>",
    /* 9 */ "function showAnswer(object,msg)",
    /* 10 */ "{",
    /* 11 */ "\tvar name ;",
    /* 12 */ "\tname = object.value;",
    /* 13 */ "\tif (name == \"显示答案\")",
    /* 14 */ "\t{",
    /* 15 */ "\t\tobject.value = \"隐藏答案\";",
    /* 16 */ "\t\tdocument.getElementById(msg).style.display='';",
    /* 17 */ "\t}",
    /* 18 */ "\telse",
    /* 19 */ "\t{",
    /* 20 */ "\t\tobject.value = \"显示答案\";",
    /* 21 */ "\t\tdocument.getElementById(msg).style.display='",
    /* 22 */ "none",
    /* 23 */ "';",
    /* 24 */ " }",
    /* 25 */ "}",
    /* 26 */ "function scbt(object)",
    /* 27 */ "{",
    /* 28 */ "var name ;",
    /* 29 */ "\tname = object.value;",
    /* 30 */ " msg = object.id ;",
    /* 31 */ "\tif (name == \"收藏本题\")",
    /* 32 */ "\t{",
    /* 33 */ "\t\tobject.value = \"取消收藏\";",
    /* 34 */ "\t}",
    /* 35 */ "\telse",
    /* 36 */ "\t{",
    /* 37 */ "\t\tobject.value = \"收藏本题\";",
    /* 38 */ " }",
    /* 39 */ "}",
    /* 40 */ "function selectAnswer(obj){    ",
    /* 41 */ "  var arrayTemp= obj.name.split(\"_\");     ",
    /* 42 */ "  var problemId = arrayTemp[1];     ",
    /* 43 */ "  var client_answer;        ",
    /* 44 */ "  var right_answer;\t         ",
    /* 45 */ "     client_answer = obj.value;              ",
    /* 46 */
    "     right_answer = document.getElementById(\"answer_result_\" + problemId).getAttribute(\"value\") ;",
    /* 47 */ "     if (client_answer===right_answer && typeof(client_answer) != \"undefined\")",
    /* 48 */ "        {document.getElementById(\"result_\" + problemId).setAttribute(\"value\",\"right\");}",
    /* 49 */ "     else",
    /* 50 */ "        {document.getElementById(\"result_\" + problemId).setAttribute(\"value\",\"error\");}",
    /* 51 */ "}   ",
    /* 52 */ "function selectCheckboxAnswer(obj){    ",
    /* 53 */ "  var arrayTemp= obj.name.split(\"_\");     ",
    /* 54 */ "  var problemId = arrayTemp[1];     ",
    /* 55 */ "  var client_answer;        ",
    /* 56 */ "  var right_answer;\t         ",
    /* 57 */ "var str=document.getElementsByName(\"answer_\"+problemId);",
    /* 58 */ "var objarray=str.length;",
    /* 59 */ "var chestr=\"\";",
    /* 60 */ "for (i=0;i<objarray;i++)",
    /* 61 */ "{",
    /* 62 */ "  if(str[i].checked == true)",
    /* 63 */ "  {",
    /* 64 */ "   chestr+=str[i].value;",
    /* 65 */ "  }",
    /* 66 */ "}",
    /* 67 */ "var strtemp = chestr.split(\"\"); ",
    /* 68 */ "strtemp.sort();",
    /* 69 */ "client_answer = strtemp.join(\"\");",
    /* 70 */
    "     right_answer = document.getElementById(\"answer_result_\" + problemId).getAttribute(\"value\") ;",
    /* 71 */ "     if (client_answer===right_answer && typeof(client_answer) != \"undefined\")",
    /* 72 */ "        {document.getElementById(\"result_\" + problemId).setAttribute(\"value\",\"right\");}",
    /* 73 */ "     else",
    /* 74 */ "        {document.getElementById(\"result_\" + problemId).setAttribute(\"value\",\"error\");}",
    /* 75 */ "}   ",
    /* 76 */ "function B_radio_select(obj){  ",
    /* 77 */ "          var arrayTemp = obj.id.split(\"_\"); ",
    /* 78 */ "          var problemId = arrayTemp[1];        ",
    /* 79 */ "  var client_answer = obj.value;                 ",
    /* 80 */
    "  var right_answer = document.getElementById(\"answer_result_\" + problemId).getAttribute(\"value\");",
    /* 81 */ "          if (client_answer === right_answer && typeof(client_answer) != \"undefined\") {",
    /* 82 */
    "              document.getElementById(\"result_\" + problemId).setAttribute(\"value\", \"right\");",
    /* 83 */ "          } else {",
    /* 84 */
    "              document.getElementById(\"result_\" + problemId).setAttribute(\"value\", \"error\");",
    /* 85 */ "          }",
    /* 86 */ "}",
    /* 87 */ "</script>",
    /* 88 */ "<style>",
    /* 89 */
    ".button{ width:85px; height:26px; line-height:23px; color:#FFFFFF; background-color:#21AFF3;  border: "
    "1px "
    "solid #0F99DB; cursor:pointer;}",
    /* 90 */ ".button:hover{background-color:#4EBFF5;  border: 1px solid #0F99DB; }",
    /* 91 */
    ".wk{background-color:#FFFFFF; padding:10px; border: 1px solid #92B4CF; "
    "margin-bottom:10px;overflow:hidden; }",
    /* 92 */ ".wk:hover{ background-color:#CCE7F5;}",
    /* 93 */ "</style>",
    /* 94 */ "</head>",
};

// The answer shell's extra line, after pieces 50 and 74: the grading scripts also record the
// user's answer in the page.
const char *const kRecordAnswer =
    "     document.getElementById(\"useranswer_\" + problemId).setAttribute(\"value\",client_answer);";

} // namespace

QString basePiece(const QString &installFolder) {
    QString folder = installFolder;
    while (folder.startsWith('/'))
        folder.remove(0, 1);
    // The folder goes into an address inside a quoted attribute: the characters that would end
    // the attribute or change the address ('"', '#', '?', '%', blanks and controls) are
    // percent-encoded; every other character stays as it is, so ordinary paths are unchanged.
    QString out;
    out.reserve(folder.size());
    for (const QChar c : folder) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'#' || u == u'?' || u == u'%' || u == u'<' || u == u'>' || u < 0x20 ||
            u == 0x7f) {
            out += QLatin1Char('%') + QStringLiteral("%1").arg(int(u), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

QStringList headerPieces(Shell shell, const QString &installFolder) {
    QStringList out;
    for (int n = 1; n <= 94; ++n) {
        if (shell == Shell::Answer && ((n >= 76 && n <= 86) || (n >= 88 && n <= 93)))
            continue;
        out << (n == 2 ? basePiece(installFolder) : QString::fromUtf8(kStandard[n - 1]));
        if (shell == Shell::Answer && (n == 50 || n == 74))
            out << QString::fromUtf8(kRecordAnswer);
    }
    return out;
}

QString header(Shell shell, const QString &installFolder) {
    return headerPieces(shell, installFolder).join(QString());
}

QString wrapBody(const QString &body) {
    return kBodyOpen + body + kBodyClose;
}

QString pageText(Shell shell, const QString &installFolder, const QString &body) {
    return header(shell, installFolder) + wrapBody(body);
}

QString normaliseLineBreaks(const QString &text) {
    return normalisedLines(text);
}
QByteArray pageBytes(const QString &text) {
    return normaliseLineBreaks(text).toUtf8();
}

QByteArray pageBytes(Shell shell, const QString &installFolder, const QString &body) {
    // Each piece converts as it would inside the whole text: the body's neighbours are plain
    // ASCII, so no character spans two pieces.
    const QByteArray head = header(shell, installFolder).toUtf8();
    const QByteArray text = body.toUtf8();
    QByteArray raw;
    raw.reserve(head.size() + kBodyOpen.size() + text.size() + kBodyClose.size());
    raw += head;
    raw += kBodyOpen.toLatin1();
    raw += text;
    raw += kBodyClose.toLatin1();
    return normalisedLines(raw);
}

} // namespace quelvo::pages
