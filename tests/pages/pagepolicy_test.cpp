// The policy of a served page: which of its scripts and handlers may run.
#include "pages/pagepolicy.h"
#include "pages/pageshell.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace quelvo::pages;

namespace {
QString hashOf(const QByteArray &source) {
    return QStringLiteral("'sha256-%1'")
        .arg(QString::fromLatin1(QCryptographicHash::hash(source, QCryptographicHash::Sha256).toBase64()));
}
} // namespace

TEST(PagePolicy, OnlyTheApplicationsOwnHandlerFormsRun) {
    const struct {
        const char *value;
        bool ours;
    } cases[] = {
        {"this.blur()", true},
        {"return false", true},
        {"document.selection.empty()", true},
        {"B_radio_select(this)", true},
        {"showAnswer(this,\"answer_result_12\")", true},
        {"window.location.href('http://ctfk12')", true},
        {"window.location.href('http://ctsc12')", true},
        {"window.location.href('http://note12')", true},
        {"selectAnswer(this)", true},
        {"selectCheckboxAnswer(this);window.location.href('http://stat3_12')", true},
        {"selectAnswer(this);window.location.href('http://scbt_7')", true},
        {"selectAnswer(this);fetch('x')", false},
        {"window.location.href('http://ctfk12');new WebSocket('ws://127.0.0.1:1/')", false},
        {"window.location.href('http://stat1_2'+document.title)", false},
        {"showAnswer(this,\"x\")", false},
        {"showAnswer(document.body,\"answer_result_1\")", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isApplicationHandler(QString::fromUtf8(c.value)), c.ours) << c.value;
}

// The shell's script and the page's own handlers are allowed by their hashes, however the markup
// quotes them; a question's script and its handlers are not, and nothing runs as inline code.
TEST(PagePolicy, APageAllowsItsShellScriptAndOwnHandlersByHash) {
    const QString body = QStringLiteral(
        "<input onfocus=\"this.blur()\" onclick='showAnswer(this,\"answer_result_12\")'; />"
        "<input onclick=selectAnswer(this);window.location.href('http://stat1_12')  name=\"answer_12\" />"
        "<p>题<img src=x onerror=\"fetch('Quelvo.ini')\"><script>document.title='x'</script></p>");
    const QByteArray bytes = pageBytes(Shell::Standard, QStringLiteral("/opt/q"), body);
    const QString policy = pagePolicy(bytes);
    const QString script = policy.section(QLatin1Char(';'), 0, 0);
    EXPECT_TRUE(script.startsWith(QStringLiteral("script-src 'unsafe-hashes' "))) << script.toStdString();
    EXPECT_FALSE(policy.contains(QStringLiteral("unsafe-inline'; script"))) << policy.toStdString();
    EXPECT_FALSE(script.contains(QStringLiteral("unsafe-inline")));
    for (const char *handler : {"this.blur()", "showAnswer(this,\"answer_result_12\")",
                                "selectAnswer(this);window.location.href('http://stat1_12')", "return false",
                                "document.selection.empty()"})
        EXPECT_TRUE(script.contains(hashOf(handler))) << handler;
    for (const char *foreign : {"fetch('Quelvo.ini')", "document.title='x'"})
        EXPECT_FALSE(script.contains(hashOf(foreign))) << foreign;
    // The shell's script, as the parser reads it (line breaks as LF).
    const QString head = header(Shell::Standard, QStringLiteral("/opt/q"));
    const qsizetype open = head.indexOf(QStringLiteral("<script>")) + 8;
    const QString shellScript = head.mid(open, head.indexOf(QStringLiteral("</script>")) - open)
                                    .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                    .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    EXPECT_TRUE(script.contains(hashOf(shellScript.toUtf8())));
    EXPECT_EQ(script.count(QStringLiteral("'sha256-")), 6);
    EXPECT_TRUE(policy.contains(QStringLiteral("connect-src 'none'")));
    EXPECT_TRUE(blankPagePolicy().startsWith(QStringLiteral("script-src 'none';")));
}
