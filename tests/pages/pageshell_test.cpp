/*
 * Checks how the head and bytes of a served page are built for the Standard and Answer shells.
 * headerPieces returns the head as a list: the first piece ends inside the base address, the
 * second is the folder from basePiece, and the rest is fixed text. header joins the pieces with
 * nothing between them. The Answer shell keeps the Standard pieces except runs 76–86 and 88–93,
 * and adds one line that records the chosen answer after pieces 50 and 74. pageBytes is also
 * checked for line breaks, rare characters and agreement with pageText.
 */
#include "core/pages/pageshell.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace quelvo::pages;

// The head, compared piece by piece with the text it must carry.
TEST(PageShell, HeaderPiecesAreExact) {
    const QStringList std = headerPieces(Shell::Standard, QStringLiteral("/opt/quelvo/"));
    // Piece n, counted from 1 as in the transcription test below, is std[n - 1].
    ASSERT_EQ(std.size(), 94);
    EXPECT_EQ(
        std[0],
        QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\"><base href=\"file:///"));
    EXPECT_EQ(std[1], QStringLiteral("opt/quelvo/"));
    EXPECT_EQ(std[2], QStringLiteral("\">"));
    EXPECT_EQ(std[3], QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\">"));
    EXPECT_EQ(std[5],
              QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />"));
    EXPECT_EQ(std[10], QStringLiteral("\tvar name ;"));
    EXPECT_EQ(std[20], QStringLiteral("\t\tdocument.getElementById(msg).style.display='"));
    EXPECT_EQ(std[21], QStringLiteral("none"));
    EXPECT_EQ(std[23], QStringLiteral(" }"));
    EXPECT_EQ(std[29], QStringLiteral(" msg = object.id ;"));
    EXPECT_EQ(std[39], QStringLiteral("function selectAnswer(obj){    "));
    EXPECT_EQ(std[43], QStringLiteral("  var right_answer;\t         "));
    EXPECT_EQ(std[44], QStringLiteral("     client_answer = obj.value;              "));
    EXPECT_EQ(std[50], QStringLiteral("}   "));
    EXPECT_EQ(std[66], QStringLiteral("var strtemp = chestr.split(\"\"); "));
    EXPECT_EQ(std[75], QStringLiteral("function B_radio_select(obj){  "));
    EXPECT_EQ(std[78], QStringLiteral("  var client_answer = obj.value;                 "));
    EXPECT_EQ(std[88],
              QStringLiteral(".button{ width:85px; height:26px; line-height:23px; color:#FFFFFF; "
                             "background-color:#21AFF3;  border: 1px solid #0F99DB; cursor:pointer;}"));
    EXPECT_EQ(std[90],
              QStringLiteral(".wk{background-color:#FFFFFF; padding:10px; border: 1px solid #92B4CF; "
                             "margin-bottom:10px;overflow:hidden; }"));
    EXPECT_EQ(std[93], QStringLiteral("</head>"));

    const QStringList ans = headerPieces(Shell::Answer, QStringLiteral("/opt/quelvo/"));
    // 94 pieces, less the 17 in runs 76–86 and 88–93, plus the two inserted record lines, gives
    // 79.
    ASSERT_EQ(ans.size(), 79);
    const QString record = QStringLiteral(
        "     document.getElementById(\"useranswer_\" + problemId).setAttribute(\"value\",client_answer);");
    // Up to piece 50 the indices agree. After the first insertion every later piece sits one
    // further on, so piece 74 (std[73]) is at ans[74] and the second record line is at ans[75].
    EXPECT_EQ(ans[49], std[49]);
    EXPECT_EQ(ans[50], record);
    EXPECT_EQ(ans[51], std[50]);
    EXPECT_EQ(ans[74], std[73]);
    EXPECT_EQ(ans[75], record);
    EXPECT_EQ(ans[76], std[74]);
    // Piece 87, which closes the script, lies between the two skipped runs and is kept; after it
    // only piece 94 remains.
    EXPECT_EQ(ans[77], QStringLiteral("</script>"));
    EXPECT_EQ(ans[78], QStringLiteral("</head>"));
    EXPECT_TRUE(header(Shell::Answer, "/x/").endsWith(QStringLiteral("}   </script></head>")));
    // B_radio_select opens at piece 76 (std[75]), the first piece the Answer shell drops.
    EXPECT_FALSE(header(Shell::Answer, "/x/").contains(QStringLiteral("B_radio_select")));
    EXPECT_FALSE(header(Shell::Standard, "/x/").contains('\n'));
}

// Pieces 3-94 transcribed separately, one JSON string a line; both shells are checked against
// them byte for byte.
TEST(PageShell, EveryPieceMatchesTheTranscription) {
    QFile f(QStringLiteral(QUELVO_SOURCE_DIR "/tests/pages/header_pieces.jsonl"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList expected;
    // Each line is wrapped in brackets so that a bare JSON string parses as a one-element array;
    // empty lines, such as the one after the final newline, are skipped.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.isEmpty())
            expected << QJsonDocument::fromJson("[" + line + "]").array().at(0).toString();
    // 92 lines cover pieces 3 to 94; pieces 1 and 2 depend on the folder and are not in the file.
    ASSERT_EQ(expected.size(), 92);
    const QStringList std = headerPieces(Shell::Standard, QStringLiteral("/srv/q/"));
    for (int n = 3; n <= 94; ++n)
        EXPECT_EQ(std[n - 1].toUtf8(), expected[n - 3].toUtf8()) << "piece " << n;

    // The two folder-dependent pieces come straight from the Standard list.
    QStringList answer = {std[0], std[1]};
    for (int n = 3; n <= 94; ++n) {
        if ((n >= 76 && n <= 86) || (n >= 88 && n <= 93))
            continue;
        answer << expected[n - 3];
        // The record line follows pieces 50 and 74, matching ans[50] and ans[75] above.
        if (n == 50 || n == 74)
            answer << QStringLiteral("     document.getElementById(\"useranswer_\" + "
                                     "problemId).setAttribute(\"value\",client_answer);");
    }
    EXPECT_EQ(headerPieces(Shell::Answer, QStringLiteral("/srv/q/")), answer);
    EXPECT_EQ(header(Shell::Standard, QStringLiteral("/srv/q/")), std.join(QString()));
}

TEST(PageShell, BodyWrapperAndLineBreaks) {
    EXPECT_EQ(
        wrapBody(QStringLiteral("<p>x</p>")),
        QStringLiteral("<html><body  onselectstart=\"return false\" onselect=\"document.selection.empty()\">"
                       "<p>x</p></body></html>"));
    // Every LF, CRLF and lone CR becomes CRLF, and a CRLF is added at the end when missing, so
    // "a\r\r\nb" gives two breaks: the lone CR and the pair.
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"a\nb", "a\r\nb\r\n"},         {"a\r\nb\r\n", "a\r\nb\r\n"},   {"a\rb", "a\r\nb\r\n"},
        {"a\n\nb\r", "a\r\n\r\nb\r\n"}, {"a\r\r\nb", "a\r\n\r\nb\r\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(normaliseLineBreaks(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    // Characters outside GB2312 survive the conversion to bytes.
    const QString rare = QStringLiteral("²𠀀✓ mmol/L ℃ ≥");
    // The bytes decode as UTF-8 to the same text, the astral character included, with the final
    // CRLF that normaliseLineBreaks adds.
    EXPECT_EQ(QString::fromUtf8(pageBytes(rare)), rare + QStringLiteral("\r\n"));
    // The page made in one pass is the page made from its text, byte for byte: line breaks of
    // every kind, at the body's edges too, rare and broken characters, an empty body.
    const QString bodies[] = {
        QString(),
        QStringLiteral("<p>x</p>"),
        QStringLiteral("\n<p>a\r\nb\rc\n\nd\r\r\n</p>\r"),
        QStringLiteral("\r\n") + rare + QStringLiteral("\n"),
        QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y") + QChar(0xDC00),
        QStringLiteral("<p>题</p>\n").repeated(5000),
    };
    // The folder holds CJK characters, a space and '#', so both paths must escape the base piece
    // alike.
    for (Shell shell : {Shell::Standard, Shell::Answer})
        for (const QString &body : bodies)
            EXPECT_EQ(pageBytes(shell, QStringLiteral("/opt/题库 #1/"), body),
                      pageBytes(pageText(shell, QStringLiteral("/opt/题库 #1/"), body)))
                << body.left(40).toStdString();
}

// The installation folder goes into the base address: characters that would end the attribute
// or change the address are percent-encoded, every other path stays byte-identical.
TEST(PageShell, BaseFolderIsAValidAddressPart) {
    // Only '#', '"', '%' and '?' are escaped here (%23, %22, %25, %3F). Spaces and CJK stay as
    // they are, and the leading slash is dropped as in piece 2.
    const struct {
        const char *folder, *piece;
    } cases[] = {
        {"/opt/quelvo/", "opt/quelvo/"},   {"/home/张三/题库 app/", "home/张三/题库 app/"},
        {"/srv/q#1/", "srv/q%231/"},       {"/srv/a\"b/", "srv/a%22b/"},
        {"/srv/50%?x/", "srv/50%25%3Fx/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(basePiece(QString::fromUtf8(c.folder)).toStdString(), std::string(c.piece)) << c.folder;
}
