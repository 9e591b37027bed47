// The architecture notes against the code: the includes between the folders of src/ are the
// ones the notes list, and the core library's files include no window code.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QString read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

const QString kSrc = QStringLiteral(QUELVO_SOURCE_DIR "/src/");

// folder → the folders its files include (quoted project includes only).
QMap<QString, QSet<QString>> actualIncludes() {
    QMap<QString, QSet<QString>> uses;
    static const QRegularExpression include(QStringLiteral("^#include \"([a-z]+)/"),
                                            QRegularExpression::MultilineOption);
    for (QDirIterator it(kSrc, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        const QString folder = file.mid(kSrc.size()).section('/', 0, 0);
        uses[folder]; // every folder, even one that includes nothing
        for (auto m = include.globalMatch(read(file)); m.hasNext();) {
            const QString used = m.next().captured(1);
            if (used != folder)
                uses[folder].insert(used);
        }
    }
    return uses;
}

} // namespace

TEST(Architecture, TheIncludesBetweenFoldersAreTheOnesTheNotesList) {
    const QString notes = read(QStringLiteral(QUELVO_SOURCE_DIR "/docs/architecture.md"));
    const qsizetype from = notes.indexOf(QStringLiteral("Today's includes between folders:"));
    ASSERT_GE(from, 0) << "the notes no longer list the includes between folders";
    const QString list =
        notes.mid(from, notes.indexOf(QStringLiteral("No file under"), from) - from).simplified();
    // "`a` → `b`, `c` (note); `d` → all."
    QMap<QString, QSet<QString>> listed;
    static const QRegularExpression entry(QStringLiteral("`([a-z]+)` → ([^;.]*)"));
    static const QRegularExpression name(QStringLiteral("`([a-z]+)`"));
    const QMap<QString, QSet<QString>> actual = actualIncludes();
    for (auto m = entry.globalMatch(list); m.hasNext();) {
        const auto e = m.next();
        QSet<QString> &to = listed[e.captured(1)];
        if (e.captured(2).trimmed() == QStringLiteral("all")) {
            for (auto it = actual.begin(); it != actual.end(); ++it)
                if (it.key() != e.captured(1))
                    to.insert(it.key());
            continue;
        }
        for (auto n = name.globalMatch(e.captured(2)); n.hasNext();)
            to.insert(n.next().captured(1));
    }
    for (auto it = actual.begin(); it != actual.end(); ++it) {
        const QSet<QString> documented = listed.value(it.key());
        for (const QString &used : it.value())
            EXPECT_TRUE(documented.contains(used)) << it.key().toStdString() << " includes "
                                                   << used.toStdString() << ", which the notes do not list";
        for (const QString &d : documented)
            EXPECT_TRUE(it.value().contains(d) || it.key() == QStringLiteral("shell"))
                << "the notes say " << it.key().toStdString() << " includes " << d.toStdString()
                << ", which it no longer does";
    }
    // The folders' order, from the bottom up: none includes one above it.
    const QStringList order{"base",     "database", "pages", "maintenance", "records",
                            "practice", "exam",     "ui",    "shell"};
    const QSet<QString> windowsMayUse{"ui"}; // feature windows sit above the kit
    for (auto it = actual.begin(); it != actual.end(); ++it) {
        for (const QString &used : it.value()) {
            if (!windowsMayUse.contains(used) && !(it.key() == "ui" && used == "pages")) {
                EXPECT_LT(order.indexOf(used), order.indexOf(it.key()))
                    << it.key().toStdString() << " includes " << used.toStdString();
            }
        }
    }
}

TEST(Architecture, TheCoreLibraryIncludesNoWindowCode) {
    // The core library's sources, as its build lists them.
    const QString cmake = read(kSrc + QStringLiteral("CMakeLists.txt"));
    const qsizetype from = cmake.indexOf(QStringLiteral("add_library(quelvo_core"));
    const QString sources = cmake.mid(from, cmake.indexOf(')', from) - from);
    static const QRegularExpression file(QStringLiteral("([a-z]+/[a-z_]+)\\.cpp"));
    static const QRegularExpression include(QStringLiteral("^#include [<\"]([^>\"]+)[>\"]"),
                                            QRegularExpression::MultilineOption);
    int checked = 0;
    for (auto m = file.globalMatch(sources); m.hasNext();) {
        const QString base = m.next().captured(1);
        for (const QString &ext : {QStringLiteral(".cpp"), QStringLiteral(".h")}) {
            const QString text = read(kSrc + base + ext);
            for (auto i = include.globalMatch(text); i.hasNext();) {
                const QString inc = i.next().captured(1);
                EXPECT_FALSE(
                    inc.startsWith(QStringLiteral("ui/")) || inc.startsWith(QStringLiteral("shell/")) ||
                    inc == QStringLiteral("pages/browser.h") || inc.startsWith(QStringLiteral("QWidget")) ||
                    inc.startsWith(QStringLiteral("QtWidgets")) ||
                    inc.startsWith(QStringLiteral("QWebEngine")))
                    << base.toStdString() << ext.toStdString() << " includes " << inc.toStdString();
            }
        }
        ++checked;
    }
    EXPECT_GT(checked, 20);
}
