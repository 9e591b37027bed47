// Checks that a bank is consistent enough for every page, count and exam paper to agree.
#include "model.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <QUrl>
#include <map>
#include <set>

namespace qbank {

namespace {

// Question-type code of the chapters a level table serves.
bool isChoice(int table, const Item &it, const std::map<qint64, const Item *> &byId) {
    // Every row in tables 1 and 2 counts as a choice question, stems included.
    if (table == 1 || table == 2)
        return true;
    // A table-3 sub is a choice question when its stem in this table has kind 0 or 1. A stem that
    // is not found makes it a non-choice question.
    if (table == 3 && it.upper != -1) {
        const auto s = byId.find(it.upper);
        return s != byId.end() && (s->second->kind == 0 || s->second->kind == 1);
    }
    // In table 4, top-level rows of kind 1 or 2 are choice questions, and so are subs of kind 3 or
    // 7. All rows of tables 6 and 8 fall through to false.
    if (table == 4)
        return it.upper == -1 ? (it.kind == 1 || it.kind == 2) : (it.kind == 3 || it.kind == 7);
    return false;
}

// Decides whether a row is numbered as a question or counted as a stem. Table-4 top-level rows of
// any other kind than 1 or 2 count as stems.
bool isAnswerable(int table, const Item &it) {
    if (table == 1 || table == 2)
        return true;
    if (table == 4)
        return it.upper == -1 ? (it.kind == 1 || it.kind == 2) : true;
    return it.upper != -1; // sub-questions of case, subjective and B-type stems
}

QString letterRange(qint64 n) {
    // For example, n = 5 gives "A-E".
    return QStringLiteral("A-%1").arg(QChar('A' + int(n) - 1));
}

// The relative picture addresses of an HTML fragment that name no file under `folder`. Pages
// load pictures through a base address at the installation folder, into which the build copies
// the source folder's pictures; addresses with a scheme or an absolute path point elsewhere.
QStringList missingPictures(const QString &html, const QString &folder) {
    // The lookbehind skips attributes such as data-src. Only one of the three groups fills, for
    // double-quoted, single-quoted or unquoted values.
    static const QRegularExpression src(
        QStringLiteral(R"re((?<![\w-])src\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re"),
        QRegularExpression::CaseInsensitiveOption);
    // Matches a URI scheme prefix such as "http:", so addresses that point elsewhere are skipped.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    QStringList out;
    // A quick exit for fragments that contain no "src" at all, before running the regex.
    if (!html.contains(QLatin1String("src"), Qt::CaseInsensitive))
        return out;
    for (auto it = src.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const QString ref = m.captured(1) + m.captured(2) + m.captured(3);
        if (ref.isEmpty() || ref.startsWith('/') || ref.startsWith('#') || scheme.match(ref).hasMatch())
            continue;
        // Drops the query and fragment, then percent-decodes. For example, "img/a%20b.png?v=2"
        // becomes "img/a b.png".
        const QString file = QUrl::fromPercentEncoding(ref.section('?', 0, 0).section('#', 0, 0).toUtf8());
        if (!QFileInfo(QDir(folder).filePath(file)).isFile())
            out << ref;
    }
    return out;
}

} // namespace

std::vector<Problem> validate(const Bank &bank) {
    std::vector<Problem> out;
    // Problems are collected rather than returned at the first one, so one run lists every
    // problem.
    auto report = [&](const Place &at, const QString &text) { out.push_back({at, text}); };

    if (!bank.hasKemu)
        report(Place{QStringLiteral("kemu"), 0}, QStringLiteral("no subject: the kemu row is missing"));

    // Tree.
    std::map<qint64, const Node *> nodes;
    for (const Node &n : bank.nodes) {
        if (nodes.count(n.id))
            report(n.at, QStringLiteral("tree node %1 is declared twice").arg(n.id));
        // After a duplicate, the map keeps the later node.
        nodes[n.id] = &n;
    }
    // Parents are checked only after every id has been collected, so a child may come before its
    // parent. Parent -1 marks a root.
    for (const Node &n : bank.nodes)
        if (n.parent != -1 && !nodes.count(n.parent))
            report(
                n.at,
                QStringLiteral("tree node %1 has parent %2, which does not exist").arg(n.id).arg(n.parent));

    // Outline.
    std::set<qint64> outlineIds;
    for (const Outline &o : bank.outlines)
        if (!outlineIds.insert(o.id).second)
            report(o.at, QStringLiteral("outline entry %1 is declared twice").arg(o.id));
    std::set<qint64> outlineParents;
    for (const Outline &o : bank.outlines) {
        if (o.parent != -1 && !outlineIds.count(o.parent))
            report(o.at, QStringLiteral("outline entry %1 has parent %2, which does not exist")
                             .arg(o.id)
                             .arg(o.parent));
        // -1 also goes into this set, which does no harm because no entry has id -1.
        outlineParents.insert(o.parent);
        // The length is counted in QString UTF-16 units.
        if (o.title.size() > 100)
            report(o.at, QStringLiteral("outline title longer than 100 characters"));
    }
    // A leaf is any entry that no other entry names as its parent.
    for (const Outline &o : bank.outlines)
        if (!outlineParents.count(o.id) && !o.hasText)
            report(o.at, QStringLiteral("outline leaf %1 has no text").arg(o.id));

    // Type headings.
    std::set<qint64> typeIds;
    for (const TypeTitle &t : bank.typeTitles)
        typeIds.insert(t.id);
    std::map<qint64, qint64> configType;
    for (const Config &c : bank.configs) {
        // If a config id repeats, the last row wins without a report.
        configType[c.configId] = c.typeId;
        if (!typeIds.count(c.typeId))
            report(
                c.at,
                QStringLiteral("config %1 names type %2, which has no title").arg(c.configId).arg(c.typeId));
    }

    // Marks join on LEVEL_ID alone, so an id must name one question across every level table.
    std::map<qint64, std::pair<int, const Item *>> everyId;
    for (const auto &[table, list] : bank.items)
        for (const Item &it : list) {
            // Rows with upper -2 stand for options whose question is missing. They are reported
            // below, per table.
            if (it.upper == -2)
                continue;
            // emplace keeps the first holder, so only a clash between different tables is reported
            // here.
            const auto [seen, fresh] = everyId.emplace(it.id, std::make_pair(table, &it));
            if (!fresh && seen->second.first != table)
                report(it.at, QStringLiteral("LEVEL_ID %1 is used in %2 and in %3")
                                  .arg(it.id)
                                  .arg(levelTable(seen->second.first), levelTable(table)));
        }

    for (const auto &[table, list] : bank.items) {
        // The index is built in a full pass before the checks, so a sub-question may come before
        // its stem.
        std::map<qint64, const Item *> byId;
        std::set<qint64> stemsWithSubs;
        for (const Item &it : list) {
            byId[it.id] = &it;
            if (it.upper >= 0)
                stemsWithSubs.insert(it.upper);
        }
        std::map<qint64, std::vector<const Item *>> answerable; // chapter -> rows
        std::map<qint64, std::vector<const Item *>> stems;
        for (const Item &it : list) {
            if (it.upper == -2) {
                for (const Option &o : it.options)
                    report(o.at, QStringLiteral("option of question %1, which does not exist").arg(it.id));
                continue;
            }
            const auto node = nodes.find(it.treeId);
            if (node == nodes.end())
                report(it.at, QStringLiteral("question %1 belongs to chapter %2, which does not exist")
                                  .arg(it.id)
                                  .arg(it.treeId));
            else if (node->second->levelType != table)
                report(it.at, QStringLiteral("question %1 is in %2 but chapter %3 has question type %4")
                                  .arg(it.id)
                                  .arg(levelTable(table))
                                  .arg(it.treeId)
                                  .arg(node->second->levelType));
            // The stem is looked up only in this table, so a stem in another table counts as
            // missing.
            if (it.upper != -1) {
                const auto up = byId.find(it.upper);
                if (up == byId.end())
                    report(it.at, QStringLiteral("sub-question %1 has stem %2, which does not exist")
                                      .arg(it.id)
                                      .arg(it.upper));
                else if (up->second->treeId != it.treeId)
                    report(it.at,
                           QStringLiteral("sub-question %1 is in another chapter than its stem").arg(it.id));
            }
            if (it.stem && it.upper == -1 && !stemsWithSubs.count(it.id))
                report(it.at, QStringLiteral("stem %1 has no sub-questions").arg(it.id));
            // Pictures are checked only when a source folder is set.
            if (!it.pictureFolder.isEmpty()) {
                auto pictures = [&](const Place &at, const QString &html, const QString &whose) {
                    for (const QString &ref : missingPictures(html, it.pictureFolder))
                        report(at, QStringLiteral("picture '%1' of %2 is not in the source folder %3")
                                       .arg(excerpt(ref), whose, it.pictureFolder));
                };
                pictures(it.at, it.text, QStringLiteral("question %1").arg(it.id));
                pictures(it.at, it.explain, QStringLiteral("the explanation of question %1").arg(it.id));
                for (const Option &o : it.options)
                    pictures(o.at, o.html,
                             QStringLiteral("option %1 of question %2")
                                 .arg(excerpt(o.letter), QString::number(it.id)));
            }
            if (!it.hasConfig)
                report(it.at, QStringLiteral("question %1 has no CONFIG_ID (no type heading)").arg(it.id));
            else if (!configType.count(it.configId) || !typeIds.count(configType[it.configId]))
                report(
                    it.at,
                    QStringLiteral("CONFIG_ID %1 of question %2 has no title").arg(it.configId).arg(it.id));

            if (table == 3 && it.upper == -1 && it.kind != 0 && it.kind != 1)
                report(it.at, QStringLiteral("case stem %1 has LEVEL_TYPE %2; 0 or 1 expected")
                                  .arg(it.id)
                                  .arg(it.kind));
            if (table == 4 && it.upper == -1 && !QList<qint64>{1, 2, 3, 6, 7, 8}.contains(it.kind))
                report(it.at,
                       QStringLiteral("exercise item %1 has LEVEL_TYPE %2; 1, 2, 3, 6, 7 or 8 expected")
                           .arg(it.id)
                           .arg(it.kind));

            // Options of choice questions.
            if (isChoice(table, it, byId)) {
                std::set<QString> letters;
                bool right = false;
                for (const Option &o : it.options) {
                    // Every duplicate and every malformed letter is reported at the option's own
                    // place.
                    if (!letters.insert(o.letter).second)
                        report(o.at, QStringLiteral("option letter %1 appears twice in question %2")
                                         .arg(excerpt(o.letter), QString::number(it.id)));
                    if (o.letter.size() != 1 || o.letter[0] < 'A' || o.letter[0] > 'Z')
                        report(o.at, QStringLiteral("option letter '%1' is not a single capital letter")
                                         .arg(excerpt(o.letter)));
                    right = right || o.right;
                }
                if (it.options.empty())
                    report(it.at, QStringLiteral("choice question %1 has no options").arg(it.id));
                else if (!right)
                    report(it.at, QStringLiteral("choice question %1 has no right option").arg(it.id));
                // Single-answer questions are table 1, table-3 subs under a kind-0 stem, and
                // table-4 kind 1 or 3. Case subs and kinds 2 and 7 may have several right options.
                if ((table == 1 || (table == 3 && byId.count(it.upper) && byId.at(it.upper)->kind == 0) ||
                     (table == 4 && (it.kind == 1 || it.kind == 3))) &&
                    std::count_if(it.options.begin(), it.options.end(),
                                  [](const Option &o) { return o.right; }) > 1)
                    report(it.at, QStringLiteral("single-answer question %1 has more than one right option")
                                      .arg(it.id));
            } else if (!it.options.empty() && it.stem) {
                report(it.at, QStringLiteral("stem %1 carries options").arg(it.id));
            }

            // B-type items.
            const bool bItem =
                (table == 8 && it.upper != -1) || (table == 4 && it.upper != -1 && it.kind == 8);
            // A stem's Answer_Count n gives the letters A up to A+n-1. With n = 5, the answers A
            // to E pass and F fails. A bad count is reported once for each of its subs.
            if (bItem && byId.count(it.upper)) {
                const qint64 n = byId.at(it.upper)->answerCount;
                if (n < 1 || n > 15)
                    report(byId.at(it.upper)->at,
                           QStringLiteral("B-type stem %1 has Answer_Count %2; 1 to 15 expected")
                               .arg(it.upper)
                               .arg(n));
                else if (it.answer.size() != 1 || it.answer[0] < 'A' || it.answer[0] >= QChar('A' + int(n)))
                    report(it.at,
                           QStringLiteral("B-type item %1 has ANSWER '%2', outside its stem's letters %3")
                               .arg(it.id)
                               .arg(excerpt(it.answer), letterRange(n)));
            }

            if (isAnswerable(table, it))
                answerable[it.treeId].push_back(&it);
            else
                stems[it.treeId].push_back(&it);
        }

        // Question numbers: answerable questions 1..N, stems never above N.
        std::set<qint64> chapters;
        // Chapters that hold only stems are checked too. With n = 0 there, any stem numbered above
        // 0 is reported.
        for (const auto &[c, v] : answerable)
            chapters.insert(c);
        for (const auto &[c, v] : stems)
            chapters.insert(c);
        for (qint64 chapter : chapters) {
            const auto &rows = answerable[chapter];
            const qint64 n = qint64(rows.size());
            std::map<qint64, const Item *> seen;
            for (const Item *it : rows) {
                // The range check plus the duplicate check together make the numbers exactly 1..n.
                // For example, with n = 3 and numbers 1, 2, 2, the second 2 is reported.
                if (it->code < 1 || it->code > n)
                    report(it->at, QStringLiteral(
                                       "question %1 has number %2; chapter %3 numbers its %4 questions 1-%4")
                                       .arg(it->id)
                                       .arg(it->code)
                                       .arg(chapter)
                                       .arg(n));
                else if (seen.count(it->code))
                    report(it->at, QStringLiteral(
                                       "question number %1 is used twice in chapter %2 (questions %3 and %4)")
                                       .arg(it->code)
                                       .arg(chapter)
                                       .arg(seen[it->code]->id)
                                       .arg(it->id));
                else
                    seen[it->code] = it;
            }
            for (const Item *s : stems[chapter])
                if (s->code > n)
                    report(s->at, QStringLiteral("stem %1 has number %2, above the chapter's %3 questions")
                                      .arg(s->id)
                                      .arg(s->code)
                                      .arg(n));
        }
    }

    // Exam papers: whole-table draws of 20 + 10 single/multiple, 8 shared-stem and 8 case groups
    // (associate-senior), and 21 multiple + 10 case groups (full-senior).
    auto count = [&](int table, auto pred) {
        // A missing table counts as zero rows.
        const auto it = bank.items.find(table);
        if (it == bank.items.end())
            return qint64(0);
        return qint64(std::count_if(it->second.begin(), it->second.end(), pred));
    };
    std::map<qint64, int> subCount;
    // Counts the sub-questions of each table-3 stem, so that only groups with subs count toward a
    // paper.
    if (bank.items.count(3))
        for (const Item &it : bank.items.at(3))
            if (it.upper > 0)
                ++subCount[it.upper];
    // Counts every row in tables 1 and 2, stems included.
    const qint64 singles = count(1, [](const Item &) { return true; });
    const qint64 multiples = count(2, [](const Item &) { return true; });
    const qint64 shared =
        count(3, [&](const Item &i) { return i.upper == -1 && i.kind == 0 && subCount[i.id] > 0; });
    const qint64 cases =
        count(3, [&](const Item &i) { return i.upper == -1 && i.kind == 1 && subCount[i.id] > 0; });
    const Place examAt{QStringLiteral("exam papers"), 0};
    if (singles < 20)
        report(examAt, QStringLiteral("%1 single-choice questions; the exam draws 20").arg(singles));
    // The threshold is 21, the larger of the two multiple-choice draws.
    if (multiples < 21)
        report(examAt,
               QStringLiteral("%1 multiple-choice questions; the exam draws up to 21").arg(multiples));
    if (shared < 8)
        report(examAt,
               QStringLiteral("%1 shared-stem groups with sub-questions; the exam draws 8").arg(shared));
    if (cases < 10)
        report(examAt,
               QStringLiteral("%1 case groups with sub-questions; the exam draws up to 10").arg(cases));

    struct Want {
        qint64 type, real, no;
    };
    // Gives the expected part for each position after sorting. A PROBLEM_NO of -1 means that
    // number is not checked.
    const Want want[] = {{1, 1, 20}, {2, 2, 10}, {3, 99, -1}, {7, 88, -1}};
    std::vector<ExamPart> parts = bank.parts;
    // The stable sort puts parts in configId order, so the order in which they are declared does
    // not matter.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const ExamPart &a, const ExamPart &b) { return a.configId < b.configId; });
    if (parts.size() != 4) {
        report(Place{QStringLiteral("problem_type_config"), 0},
               QStringLiteral("%1 exam parts; the paper has 4 (single, multiple, shared-stem, case)")
                   .arg(parts.size()));
    } else {
        for (size_t i = 0; i < 4; ++i) {
            const ExamPart &p = parts[i];
            if (p.typeId != want[i].type || p.realType != want[i].real ||
                (want[i].no >= 0 && p.problemNo != want[i].no))
                report(p.at, QStringLiteral(
                                 "exam part %1 is (type %2, Real_Type_id %3, PROBLEM_NO %4); expected type "
                                 "%5, Real_Type_id %6%7")
                                 .arg(i + 1)
                                 .arg(p.typeId)
                                 .arg(p.realType)
                                 .arg(p.problemNo)
                                 .arg(want[i].type)
                                 .arg(want[i].real)
                                 .arg(want[i].no >= 0 ? QStringLiteral(", PROBLEM_NO %1").arg(want[i].no)
                                                      : QString()));
            if (p.title.isEmpty())
                report(p.at, QStringLiteral("exam part %1 has no title").arg(i + 1));
        }
    }
    return out;
}

QString statistics(const Bank &bank) {
    QString s;
    QTextStream out(&s);
    std::map<qint64, int> chaptersByType;
    // Only nodes whose type levelTable names are counted as chapters.
    for (const Node &n : bank.nodes)
        if (!levelTable(int(n.levelType)).isEmpty())
            ++chaptersByType[n.levelType];
    out << "subject: " << bank.title << " (" << bank.mz << ")\n";
    out << "tree nodes: " << bank.nodes.size() << ", outline entries: " << bank.outlines.size() << "\n";
    static const std::map<int, const char *> names = {{1, "single choice"}, {2, "multiple choice"},
                                                      {3, "case analysis"}, {4, "exercise"},
                                                      {6, "subjective"},    {8, "B-type"}};
    qint64 total = 0;
    for (int table : kTables) {
        const auto it = bank.items.find(table);
        qint64 answerable = 0, stems = 0, options = 0, kind0 = 0, kind1 = 0;
        std::map<qint64, int> kinds;
        if (it != bank.items.end())
            for (const Item &i : it->second) {
                // Options are counted over all rows, stems included.
                options += qint64(i.options.size());
                if (isAnswerable(table, i)) {
                    ++answerable;
                    if (table == 4)
                        ++kinds[i.kind];
                } else {
                    ++stems;
                    if (table == 3)
                        (i.kind == 0 ? kind0 : kind1)++;
                }
            }
        // The grand total includes only answerable questions.
        total += answerable;
        // Looking up a table with no chapters in chaptersByType inserts and prints 0.
        out << QStringLiteral("%1 (%2): %3 chapters, %4 questions, %5 stems, %6 options")
                   .arg(QLatin1String(names.at(table)))
                   .arg(table)
                   .arg(chaptersByType[table])
                   .arg(answerable)
                   .arg(stems)
                   .arg(options);
        if (table == 3)
            out << QStringLiteral(" (shared-stem groups %1, case groups %2)").arg(kind0).arg(kind1);
        if (table == 4) {
            QStringList k;
            for (const auto &[kind, n] : kinds)
                k << QStringLiteral("kind %1: %2").arg(kind).arg(n);
            out << " (" << k.join(", ") << ")";
        }
        out << "\n";
    }
    out << "answerable questions in all: " << total << "\n";
    return s;
}

} // namespace qbank
