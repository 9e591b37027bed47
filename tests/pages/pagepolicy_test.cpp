// The policy of a served page: which of its scripts may run.
#include "core/pages/pagepolicy.h"
#include "core/pages/pageshell.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace quelvo::pages;

// Only the shell's script runs, allowed by its hash as the parser reads it (line breaks as LF); a
// question's script, its handlers and inline code of any kind do not.
TEST(PagePolicy, OnlyTheShellsScriptRuns) {
    const QString body =
        QStringLiteral("<p>题<img src=x onerror=\"fetch('Quelvo.ini')\"><script>document.title='x'</script>"
                       "<head><script>document.title='y'</script></head></p>");
    for (Shell shell : {Shell::Standard, Shell::Answer}) {
        const QString policy = pagePolicy(pageBytes(shell, QStringLiteral("/opt/q"), body));
        const QString head = header(shell, QStringLiteral("/opt/q"));
        const qsizetype open = head.indexOf(QStringLiteral("<script>")) + 8;
        const QByteArray script = head.mid(open, head.indexOf(QStringLiteral("</script>")) - open)
                                      .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                      .replace(QLatin1Char('\r'), QLatin1Char('\n'))
                                      .toUtf8();
        const QString hash =
            QString::fromLatin1(QCryptographicHash::hash(script, QCryptographicHash::Sha256).toBase64());
        EXPECT_EQ(policy.section(QLatin1Char(';'), 0, 0), QStringLiteral("script-src 'sha256-%1'").arg(hash));
        EXPECT_TRUE(policy.contains(QStringLiteral("connect-src 'none'")));
    }
    EXPECT_TRUE(blankPagePolicy().startsWith(QStringLiteral("script-src 'none';")));
    EXPECT_EQ(pagePolicy(QByteArray("<p>no shell</p>")), blankPagePolicy());
}
