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
    // An unreadable file gives an empty string, which the tests then see as an empty list or no
    // includes.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// It ends with a slash, so mid(kSrc.size()) gives a path relative to src, such as core/exam/x.cpp.
const QString kSrc = QStringLiteral(QUELVO_SOURCE_DIR "/src/");

// folder (`core/exam`, `gui/shell` …) → the folders its files include (quoted project includes only).
QMap<QString, QSet<QString>> actualIncludes() {
    QMap<QString, QSet<QString>> uses;
    // Only quoted core/ or gui/ includes at a line's start count; the capture is the two-level
    // folder, e.g. #include "core/exam/x.h" captures core/exam.
    static const QRegularExpression include(QStringLiteral("^#include \"((?:core|gui)/[a-z]+)/"),
                                            QRegularExpression::MultilineOption);
    for (QDirIterator it(kSrc, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        // section keeps the first two path parts: core/exam/x.cpp becomes core/exam.
        const QString folder = file.mid(kSrc.size()).section('/', 0, 1);
        uses[folder]; // every folder, even one that includes nothing
        for (auto m = include.globalMatch(read(file)); m.hasNext();) {
            const QString used = m.next().captured(1);
            // Includes inside a file's own folder are not dependencies between folders.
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
    // The list runs from the heading to the next "Nothing under", simplified so that line breaks
    // do not split entries. If that phrase is missing, mid takes the rest of the notes.
    const QString list =
        notes.mid(from, notes.indexOf(QStringLiteral("Nothing under"), from) - from).simplified();
    // "`core/a` → `core/b`, `core/c`; `gui/d` → all."
    QMap<QString, QSet<QString>> listed;
    // entry takes a folder and the text up to the next ';' or '.'; name then picks each backticked
    // folder from that text.
    static const QRegularExpression entry(QStringLiteral("`([a-z]+/[a-z]+)` → ([^;.]*)"));
    static const QRegularExpression name(QStringLiteral("`([a-z]+/[a-z]+)`"));
    const QMap<QString, QSet<QString>> actual = actualIncludes();
    for (auto m = entry.globalMatch(list); m.hasNext();) {
        const auto e = m.next();
        QSet<QString> &to = listed[e.captured(1)];
        for (auto n = name.globalMatch(e.captured(2)); n.hasNext();)
            to.insert(n.next().captured(1));
    }
    for (auto it = actual.begin(); it != actual.end(); ++it) {
        // value() gives an empty set for a folder the notes omit, so every include of such a
        // folder is reported.
        const QSet<QString> documented = listed.value(it.key());
        for (const QString &used : it.value())
            EXPECT_TRUE(documented.contains(used)) << it.key().toStdString() << " includes "
                                                   << used.toStdString() << ", which the notes do not list";
        // The other direction: anything listed that the code no longer includes fails as well.
        for (const QString &d : documented)
            EXPECT_TRUE(it.value().contains(d)) << "the notes say " << it.key().toStdString() << " includes "
                                                << d.toStdString() << ", which it no longer does";
    }
    // The folders' order, from the bottom up: none includes one above it, without exception.
    const QStringList order{
        "core/base",   "core/database", "core/pages", "core/maintenance", "core/records", "core/practice",
        "core/exam",   "core/sync",     "core/plan",  "gui/browser",      "gui/kit",      "gui/maintenance",
        "gui/records", "gui/practice",  "gui/exam",   "gui/sync",         "gui/plan",     "gui/shell"};
    for (auto it = actual.begin(); it != actual.end(); ++it) {
        EXPECT_TRUE(order.contains(it.key())) << it.key().toStdString() << " has no place in the order";
        // Each include must point lower in the order: core/exam (index 6) may include
        // core/database (1) but not core/sync (7).
        for (const QString &used : it.value())
            EXPECT_LT(order.indexOf(used), order.indexOf(it.key()))
                << it.key().toStdString() << " includes " << used.toStdString();
    }
}

TEST(Architecture, TheCoreIsEveryFileUnderCoreAndIncludesNoWindowCode) {
    // The core library's sources, as its build lists them, are the files under src/core.
    const QString cmake = read(kSrc + QStringLiteral("CMakeLists.txt"));
    const qsizetype from = cmake.indexOf(QStringLiteral("add_library(quelvo_core"));
    // The sources run from add_library to its first closing parenthesis, written relative to src
    // just as found is.
    const QString sources = cmake.mid(from, cmake.indexOf(')', from) - from);
    static const QRegularExpression listedFile(QStringLiteral("(\\S+\\.cpp)"));
    QSet<QString> listed;
    for (auto m = listedFile.globalMatch(sources); m.hasNext();)
        listed.insert(m.next().captured(1));
    static const QRegularExpression include(QStringLiteral("^#include [<\"]([^>\"]+)[>\"]"),
                                            QRegularExpression::MultilineOption);
    QSet<QString> found;
    for (QDirIterator it(kSrc + QStringLiteral("core"), {"*.h", "*.cpp"}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        // Made relative to src so it compares with the paths in the build list.
        const QString file = it.next().mid(kSrc.size());
        // Only .cpp files are compared with the build list; headers are still scanned for
        // includes.
        if (file.endsWith(QStringLiteral(".cpp")))
            found.insert(file);
        for (auto i = include.globalMatch(read(kSrc + file)); i.hasNext();) {
            const QString inc = i.next().captured(1);
            // Neither gui/ headers nor the widget and web-engine modules may reach the core.
            EXPECT_FALSE(
                inc.startsWith(QStringLiteral("gui/")) || inc.startsWith(QStringLiteral("QWidget")) ||
                inc.startsWith(QStringLiteral("QtWidgets")) || inc.startsWith(QStringLiteral("QWebEngine")))
                << file.toStdString() << " includes " << inc.toStdString();
        }
    }
    EXPECT_EQ(listed, found);
    // Guards against both sets being empty, which would make the equality above pass trivially.
    EXPECT_GT(found.size(), 40);
}
