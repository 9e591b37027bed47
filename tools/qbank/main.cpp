// qbank: builds, validates and describes question bank files.
#include "model.h"

#include "core/base/settings.h"
#include "core/database/datamodule.h"
#include "core/exam/exampage.h"
#include "core/exam/paper.h"
#include "core/pages/pageshell.h"
#include "core/practice/builders.h"
#include "core/records/collection_builders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace {

// Prints the whole command summary to the error stream and returns 2, the exit code for a command
// line that cannot be run; callers return its value directly.
int usage(QTextStream &err) {
    err << "usage:\n"
           "  qbank build <source folder or .qb file> -o <bank.db3> [--key KEY] [--content-version N]\n"
           "              [--previous <old bank.db3>] [--auto-ids]\n"
           "  qbank validate <source folder, .qb file or bank.db3> [--key KEY] [--previous <old bank.db3>]\n"
           "              [--auto-ids]\n"
           "  qbank stats <source folder, .qb file or bank.db3> [--key KEY] [--auto-ids]\n"
           "  qbank assign-ids <source folder or .qb file> [--previous <old bank.db3>] [--key KEY]\n"
           "  qbank paper <bank.db3> --level associate|senior [--key KEY]\n"
           "  qbank synth --questions N --chapters M [--first-chapter K] [--second-chapter L] -o <bank.db3>\n"
           "              [--key KEY]\n"
           "  qbank preview <bank.db3> --tree TREE_ID [--collection KIND] [-o page.html] [--home FOLDER] "
           "[--key KEY]\n"
           "  qbank preview <bank.db3> --exam N [--handed-in] [-o page.html] [--home FOLDER] [--key KEY]\n"
           "  qbank write-settings <Quelvo.ini>\n"
           "The key defaults to the application's configured database key.\n"
           "Every q, stem and sub line of a source carries its id (id=N), written once and never given to\n"
           "another question: assign-ids writes id=N into the lines that have none, numbering them above\n"
           "the largest id in use (in the source and in the --previous bank), and changes nothing else.\n"
           "build and validate refuse a question without an id; --auto-ids numbers such questions in file\n"
           "order instead, for test sources only. With --previous they also refuse an id that named a\n"
           "question of another table in the old bank, or whose old question now stands under another id.\n"
           "synth makes a bank of all six types; --first-chapter gives its first (single-choice) chapter K\n"
           "questions, --second-chapter a later single-choice chapter of the same section L questions.\n"
           "preview writes the practice page of one chapter as the application hands it to the browser;\n"
           "pictures resolve against FOLDER (default: the installation folder holding data/).\n"
           "With --collection KIND (1 favourites, 2 notes, 3 wrong in the exam, 4 search results) it writes\n"
           "the collection panel's page of chapter node TREE_ID for that mark kind instead.\n"
           "With --exam N it writes the exam window's page of question N of the paper in the bank's exam\n"
           "tables (drawn with qbank paper), as before the hand-in or, with --handed-in, after it.\n";
    return 2;
}

// Decides by extension alone, ignoring case: any path not ending in .db3 is taken as a source
// folder or .qb file.
bool isBankFile(const QString &path) {
    return path.endsWith(QStringLiteral(".db3"), Qt::CaseInsensitive);
}

// A bank file is read with the key; anything else is parsed from its source files, and only then
// does autoIds matter, while the key goes unused.
qbank::Bank load(const QString &path, const QString &key, bool autoIds) {
    if (isBankFile(path))
        return qbank::readBank(path, key);
    return qbank::parseSource(qbank::sourceFiles(path), qbank::SourceOptions{autoIds});
}

// The practice page of chapter `treeId` (or, with a mark kind, the collection panel's page of
// that chapter node), shell and body, in the bytes the browser receives.
QByteArray previewPage(const QString &bankPath, const QString &key, qint64 treeId, QString home,
                       int collection, qint64 examSerial, bool handedIn) {
    // The existence check comes first so that a missing bank is reported by its path before the
    // size check and the open.
    if (!QFileInfo::exists(bankPath))
        throw std::runtime_error(QStringLiteral("题库文件“%1”不存在").arg(bankPath).toStdString());
    qbank::checkInput(bankPath, qbank::kMaxBankBytes);
    // Default home: the folder holding the bank, or its parent when that folder is named data in
    // any case, so /opt/q/data/bank.db3 gives /opt/q while /tmp/bank.db3 gives /tmp.
    if (home.isEmpty()) {
        QDir dir = QFileInfo(bankPath).absoluteDir();
        if (dir.dirName().compare(QStringLiteral("data"), Qt::CaseInsensitive) == 0)
            dir.cdUp();
        home = dir.absolutePath();
    }
    // Both a default and a given home are made absolute and end in exactly one slash, so a
    // relative "inst" run from /w becomes /w/inst/.
    home = QDir(home).absolutePath();
    if (!home.endsWith('/'))
        home += '/';
    // Both branches below read from this one opened connection.
    quelvo::db::DataModule dm;
    quelvo::db::openBank(dm.connection, bankPath, key);
    // main lets only one of examSerial and treeId be nonzero, so this branch never has to weigh a
    // chapter against an exam question.
    if (examSerial != 0) {
        // The exam window's page of that serial number, in the answer shell.
        const qint64 total = quelvo::exam::questionCount(dm);
        // The serial must lie in 1..total of the paper already drawn; with a 100-question paper,
        // --exam 101 is refused with the count and a pointer to qbank paper.
        if (examSerial < 1 || examSerial > total)
            throw std::runtime_error(
                QStringLiteral("试卷中没有第 %1 题（试卷共 %2 题；用 qbank paper 抽取试卷）")
                    .arg(examSerial)
                    .arg(total)
                    .toStdString());
        // Exam pages use the Answer shell; chapter and collection pages below use the Standard
        // shell.
        return quelvo::pages::pageBytes(quelvo::pages::pageText(
            quelvo::pages::Shell::Answer, home, quelvo::exam::examPageBody(dm, examSerial, handedIn)));
    }
    // The chapter's context supplies the level type and tree id that pick and feed the page
    // builders.
    const auto ctx = quelvo::practice::contextForChapter(dm, treeId);
    std::optional<QString> body;
    // A mark kind from 1 to 4 asks for the collection page; otherwise a practice page is built
    // only when the level type has a builder, and with neither the body stays empty.
    if (collection > 0)
        body = quelvo::records::collectionPageBody(dm, ctx.levelType, ctx.treeId,
                                                   quelvo::records::MarkKind(collection));
    else if (quelvo::practice::hasBuilder(ctx.levelType))
        body = quelvo::practice::practicePageBody(dm, ctx);
    // The message names the chapter, its type code and which page was wanted: the favourites panel
    // or practice.
    if (!body)
        throw std::runtime_error(QStringLiteral("章节 %1 的题型代码 %2 没有%3页面")
                                     .arg(treeId)
                                     .arg(ctx.levelType)
                                     .arg(collection > 0 ? QStringLiteral("收藏夹") : QStringLiteral("练习"))
                                     .toStdString());
    return quelvo::pages::pageBytes(quelvo::pages::Shell::Standard, home, *body);
}

} // namespace

// All options are read in one pass before the command is dispatched, so they may come in any order
// and anywhere after the command; words that are not options collect in rest as positional
// arguments.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage(err);
    const QString cmd = args.takeFirst();
    // The key starts as the application's configured database key and only --key replaces it.
    QString outPath, key = quelvo::Settings::databaseKey();
    int contentVersion = 0;
    // Defaults for synth: 100000 questions over 2000 chapters.
    int questions = 100000, chapters = 2000, firstChapter = 0, secondChapter = 0, collection = 0;
    qint64 tree = 0, examSerial = 0;
    bool handedIn = false, autoIds = false;
    QString home, previous;
    QStringList rest;
    // Only the last refused option's message survives the loop; it is checked once the loop ends.
    QString refused; // an option whose value cannot be used
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Takes the following argument and steps past it; when the option is the last word it
        // returns an empty string without advancing, so a trailing -o leaves outPath empty.
        auto next = [&]() { return i + 1 < args.size() ? args[++i] : QString(); };
        // Parses a whole number for option a and refuses it when it is not a number or is below
        // least; --questions 0 with least 1 is refused, while --first-chapter 0 is accepted.
        auto whole = [&](int &to, int least) {
            const QString v = next();
            bool ok = false;
            to = v.toInt(&ok);
            if (!ok || to < least)
                refused = QStringLiteral("%1 needs a whole number of at least %2, not '%3'")
                              .arg(a, QString::number(least), qbank::excerpt(v));
        };
        if (a == "-o")
            outPath = next();
        else if (a == "--key") {
            key = next();
            // An empty key is refused here rather than passed on to the bank code.
            if (key.isEmpty())
                refused = QStringLiteral("--key needs a key; an empty key would leave the bank unencrypted");
        } else if (a == "--content-version")
            whole(contentVersion, 1);
        else if (a == "--questions")
            whole(questions, 1);
        else if (a == "--chapters")
            whole(chapters, 1);
        else if (a == "--first-chapter")
            whole(firstChapter, 0);
        else if (a == "--second-chapter")
            whole(secondChapter, 0);
        else if (a == "--tree")
            tree = next().toLongLong();
        else if (a == "--home")
            home = next();
        else if (a == "--collection")
            collection = next().toInt();
        else if (a == "--exam") {
            const QString v = next();
            bool ok = false;
            examSerial = v.toLongLong(&ok);
            // Zero or a non-number is refused, so a nonzero examSerial after the loop always means
            // a valid --exam was given.
            if (!ok || examSerial < 1)
                refused = QStringLiteral("--exam needs a question number of at least 1, not '%1'")
                              .arg(qbank::excerpt(v));
        } else if (a == "--handed-in")
            handedIn = true;
        else if (a == "--auto-ids")
            autoIds = true;
        else if (a == "--previous") {
            previous = next();
            if (previous.isEmpty())
                refused = QStringLiteral("--previous needs the bank file shipped before");
        } else
            rest << a;
    }
    // Any refused option stops the run with exit code 2 before a command does any work.
    if (!refused.isEmpty()) {
        err << refused << "\n";
        return 2;
    }
    // Exceptions thrown by any command below end in one message on the error stream and exit code
    // 1.
    try {
        if (cmd == "write-settings" && rest.size() == 1)
            return quelvo::Settings::writeDefaults(rest[0]) ? 0 : 1;
        // synth needs -o; without it the command falls through to the later checks and ends in
        // usage.
        if (cmd == "synth" && !outPath.isEmpty()) {
            qbank::checkTarget(outPath); // refused before the bank is made
            // The timing covers both making the bank and writing it.
            QElapsedTimer t;
            t.start();
            const qbank::Bank bank = qbank::synthesize(questions, chapters, firstChapter, secondChapter);
            qbank::writeBank(bank, outPath, key);
            out << qbank::statistics(bank);
            // Elapsed milliseconds shown as seconds to two places: 1234 ms prints as 1.23.
            out << QStringLiteral("built %1 in %2 s, %3 bytes\n")
                       .arg(outPath)
                       .arg(double(t.elapsed()) / 1000.0, 0, 'f', 2)
                       .arg(QFileInfo(outPath).size());
            return 0;
        }
        // paper runs before the single-argument check because --level is not an option the loop
        // knows, so it and its value are still in rest.
        if (cmd == "paper") {
            // Draws a paper into the bank's scratch tables as the exam window does (associate- or
            // full-senior) and prints its parts, so an author can see that the bank makes full papers.
            const qsizetype at = rest.indexOf(QStringLiteral("--level"));
            // The value is taken out before the flag is removed, since removing the flag first
            // would shift the value's index; rest [bank, --level, senior] gives level senior and
            // leaves [bank].
            const QString level = at >= 0 && at + 1 < rest.size() ? rest.takeAt(at + 1) : QString();
            if (at >= 0)
                rest.removeAt(at);
            // Exactly one bank path and a level of associate or senior are needed.
            if (rest.size() != 1 || (level != "associate" && level != "senior"))
                return usage(err);
            const auto title = level == "associate" ? quelvo::exam::TitleLevel::AssociateSenior
                                                    : quelvo::exam::TitleLevel::FullSenior;
            qbank::checkInput(rest[0], qbank::kMaxBankBytes);
            quelvo::db::DataModule dm;
            quelvo::db::openBank(dm.connection, rest[0], key);
            quelvo::exam::buildPaper(dm, title);
            const auto parts = quelvo::exam::paperParts(dm, title);
            // The paper's question count is the sum over its parts.
            qint64 total = 0;
            for (const auto &p : parts)
                total += p.questions;
            out << quelvo::exam::titleLevelName(title)
                << QStringLiteral("试卷：%1 部分，共 %2 题\n").arg(parts.size()).arg(total);
            for (const auto &p : parts) {
                out << QStringLiteral("%1  %2 题  %3–%4")
                           .arg(p.title)
                           .arg(p.questions)
                           .arg(p.first)
                           .arg(p.last);
                // The group count is printed only for parts that have groups.
                if (p.groups > 0)
                    out << QStringLiteral("  （%1 组）").arg(p.groups);
                out << "\n";
            }
            return 0;
        }
        // Every command still to come takes exactly one positional path.
        if (rest.size() != 1)
            return usage(err);
        if (cmd == "preview") {
            // preview needs exactly one of --tree and --exam, a mark kind in 0..4, no mark kind
            // with --exam, and --handed-in only with --exam.
            if ((tree == 0) == (examSerial == 0) || collection < 0 || collection > 4 ||
                (examSerial != 0 && collection != 0) || (handedIn && examSerial == 0))
                return usage(err);
            const QByteArray page = previewPage(rest[0], key, tree, home, collection, examSerial, handedIn);
            // Without -o, or with "-", the raw bytes go to standard output through a QFile, after
            // flushing the text stream so nothing it holds lands after the page.
            if (outPath.isEmpty() || outPath == "-") {
                out.flush();
                QFile stdoutFile;
                stdoutFile.open(stdout, QIODevice::WriteOnly);
                stdoutFile.write(page);
                return 0;
            }
            qbank::checkTarget(outPath);
            // QSaveFile replaces the target only on commit, so a failed or short write leaves any
            // earlier file as it was.
            QSaveFile f(outPath);
            if (!f.open(QIODevice::WriteOnly) || f.write(page) != page.size() || !f.commit()) {
                err << "cannot write " << outPath << "\n";
                return 1;
            }
            return 0;
        }
        if (cmd == "assign-ids") {
            // assign-ids edits source lines, so a bank file is refused with exit code 2.
            if (isBankFile(rest[0])) {
                err << rest[0]
                    << ": assign-ids writes ids into a bank's source files, not into a bank file\n";
                return 2;
            }
            // Without --previous the bank stays empty and a null pointer tells assignIds there is
            // no old bank.
            qbank::Bank before;
            if (!previous.isEmpty())
                before = qbank::readBank(previous, key);
            const auto written =
                qbank::assignIds(qbank::sourceFiles(rest[0]), previous.isEmpty() ? nullptr : &before);
            // One line a file: how many ids it got, from which to which.
            for (size_t i = 0; i < written.size();) {
                size_t j = i;
                while (j < written.size() && written[j].at.where == written[i].at.where)
                    ++j;
                out << QStringLiteral("%1: %2 id(s) written, %3–%4\n")
                           .arg(written[i].at.where)
                           .arg(j - i)
                           .arg(written[i].id)
                           .arg(written[j - 1].id);
                i = j;
            }
            out << (written.empty() ? QStringLiteral("every question carries an id; nothing written\n")
                                    : QStringLiteral("%1 id(s) written\n").arg(written.size()));
            return 0;
        }
        // The output path is checked before the source is loaded or validated.
        if (!outPath.isEmpty())
            qbank::checkTarget(outPath); // refused before any work
        qbank::Bank bank = load(rest[0], key, autoIds);
        // Without --content-version the bank's content version is set to 0.
        bank.contentVersion = contentVersion;
        // stats prints figures without validating.
        if (cmd == "stats") {
            out << qbank::statistics(bank);
            return 0;
        }
        // Problems from validation and, with --previous, from comparing ids with the old bank read
        // with the same key are reported together.
        auto problems = qbank::validate(bank);
        if (!previous.isEmpty()) {
            const auto moved = qbank::checkIdsAgainst(qbank::readBank(previous, key), bank);
            problems.insert(problems.end(), moved.begin(), moved.end());
        }
        for (const auto &p : problems)
            err << p.at.str() << ": " << p.text << "\n";
        // validate prints a summary and exits 1 when any problem was found.
        if (cmd == "validate") {
            out << (problems.empty() ? QStringLiteral("no problems\n")
                                     : QStringLiteral("%1 problem(s)\n").arg(problems.size()));
            return problems.empty() ? 0 : 1;
        }
        // build writes only with -o and refuses to write at all while a single problem remains.
        if (cmd == "build" && !outPath.isEmpty()) {
            if (!problems.empty()) {
                err << "not built: " << problems.size() << " problem(s)\n";
                return 1;
            }
            qbank::writeBank(bank, outPath, key);
            out << qbank::statistics(bank);
            return 0;
        }
        // Reached by an unknown command or a build without -o.
        return usage(err);
    } catch (const std::exception &e) {
        // Messages are decoded as UTF-8 to match how they were built from QString text.
        err << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
}
