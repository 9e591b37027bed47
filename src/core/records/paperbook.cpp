/*
 * Builds the printable HTML body of a book of questions. It lists the entries (open mistakes, or
 * the favourite or note marks), each question once and optionally only one chapter's. Then it
 * loads their rows, their stems and their options type by type in batched selections. Entries the
 * bank no longer holds are dropped, and the rest are sorted by chapter order, tree id and question
 * code. Each question is written under its chapter's heading with its stem, options, last answer,
 * right answer, explanation and note.
 */
#include "core/records/paperbook.h"

#include "core/database/datamodule.h"
#include "core/database/questiontype.h"
#include "core/pages/markup.h"
#include "core/pages/pagedata.h"
#include "core/records/study.h"

#include <QDate>
#include <algorithm>
#include <map>

namespace quelvo::records {

namespace {

// The book's three statements: the marks of one FUNCTION_TYPE in rowid order, a question's newest
// USER_ANSWER, and a chapter's title and tree order.
class BookStore : public db::Store {
public:
    explicit BookStore(db::DataModule &dm)
        : db::Store(dm.connection),
          marks(dm.connection,
                QStringLiteral("select LEVEL_TYPE, LEVEL_ID, TREE_ID, notes from tbl_collect where "
                               "FUNCTION_TYPE=? order by rowid")),
          lastAnswer(dm.connection,
                     QStringLiteral("select USER_ANSWER from study_answer where LEVEL_TYPE=? and "
                                    "LEVEL_ID=? order by rowid desc limit 1")),
          chapter(dm.connection,
                  QStringLiteral("select TREE_TITLE, ORDERNUMBER from ICOM_QUESTION_TREE_TABLE where "
                                 "TREE_ID=? limit 1")) {}
    db::Statement marks, lastAnswer, chapter;
};

// One question of the book; chapterOrder and code stay 0 until its row and chapter are found, and
// serve only the sort.
struct Entry {
    qint64 type = 0, id = 0, treeId = 0;
    QString note;
    qint64 chapterOrder = 0, code = 0;
};

// The page's styles; the classes right and wrong colour the candidate's answer against the right
// one.
const QString kStyle = QStringLiteral(
    "<style>body{font-size:15px;line-height:1.6;margin:0 12px;} .book h1{font-size:22px;text-align:center;"
    "margin:8px 0 2px;} .book .meta{text-align:center;color:#555;margin:0 0 12px;} .book h2{font-size:17px;"
    "border-bottom:1px solid #1565c0;color:#1565c0;margin:18px 0 8px;} .book .q{page-break-inside:avoid;"
    "border-bottom:1px dashed #b0bec5;padding:6px 0 8px;} .book .stem{color:#37474f;margin:0 0 4px;} "
    ".book .head{margin:2px 0;} .book .opts{margin:2px 0 2px 1.5em;} .book .ans{margin:4px 0 0;} "
    ".book .wrong{color:#c62828;} .book .right{color:#2e7d32;} .book .exp,.book .note{margin:2px 0 0;"
    "color:#37474f;} .book .note{background:#fff8e1;padding:2px 6px;}</style>");

} // namespace

QString bookTitle(BookKind kind) {
    switch (kind) {
    case BookKind::OpenMistakes:
        return QStringLiteral("错题本");
    case BookKind::Favourites:
        return QStringLiteral("我的收藏");
    case BookKind::Notes:
        return QStringLiteral("学习笔记");
    }
    // Reached only for a value that is none of the enumerators.
    return QString();
}

PaperBook paperBook(db::DataModule &dm, BookKind kind, qint64 treeId, const QString &subject) {
    BookStore &st = dm.store<BookStore>();
    // The questions of the book, each once.
    std::vector<Entry> entries;
    // Maps (type, id) to its entry's index; a failed emplace means a repeat, so the first listing
    // keeps its chapter and note.
    std::map<std::pair<qint64, qint64>, size_t> seen;
    const auto add = [&](qint64 type, qint64 id, qint64 tree, const QString &note) {
        // treeId 0 takes every chapter; otherwise only entries filed under exactly that tree id,
        // not under its sub-chapters.
        if (treeId != 0 && tree != treeId)
            return;
        if (!seen.emplace(std::pair{type, id}, entries.size()).second)
            return;
        entries.push_back({type, id, tree, note, 0, 0});
    };
    if (kind == BookKind::OpenMistakes) {
        for (const Mistake &m : openMistakes(dm))
            add(m.question.levelType, m.question.levelId, m.treeId, QString());
    } else {
        // Favourites read marks of FUNCTION_TYPE 1 and notes those of 2, as in MarkKind.
        for (const db::Result::Row r : st.marks.rows({kind == BookKind::Favourites ? 1 : 2}))
            add(r.asInteger(QStringLiteral("LEVEL_TYPE")), r.asInteger(QStringLiteral("LEVEL_ID")),
                r.asInteger(QStringLiteral("TREE_ID")), r.asString(QStringLiteral("notes")));
    }
    // The questions' rows, their stems' and their options, table by table in a few statements;
    // then chapter by chapter in the tree's order.
    std::map<qint64, pages::PageData> data; // by question type
    {
        // Ids grouped by type; a type without a level table gets no PageData, so its entries are
        // dropped in the loop below.
        std::map<qint64, std::vector<qint64>> ids;
        for (const Entry &e : entries)
            if (!db::levelTable(e.type).isEmpty())
                ids[e.type].push_back(e.id);
        const auto selection = [](const std::vector<qint64> &values) {
            db::ValueList list = db::valueList(values);
            return pages::Selection{std::move(list.placeholders), std::move(list.values)};
        };
        for (const auto &[type, list] : ids) {
            // The type's PageData is built from dm and the type code as text only when the type is
            // first met.
            pages::PageData &d = data.try_emplace(type, dm, QString::number(type)).first->second;
            const QString table = db::levelTable(type);
            d.loadById(table, selection(list));
            // Sub-questions name their stem through upper (above 0); the stems are loaded into the
            // same PageData so their text can be printed above.
            std::vector<qint64> stems;
            for (const qint64 id : list)
                if (const pages::QuestionRow *row = d.byId(QString::number(id));
                    row && row->upper.toLongLong() > 0)
                    stems.push_back(row->upper.toLongLong());
            if (!stems.empty())
                d.loadById(table, selection(stems));
            // Options are read only for types that have an option table.
            if (!db::optionTable(type).isEmpty())
                d.loadOptions(db::optionTable(type), selection(list));
        }
    }
    std::map<qint64, std::pair<QString, qint64>> chapters; // title and place in the tree
    std::vector<std::pair<Entry, const pages::QuestionRow *>> rows;
    for (Entry &e : entries) {
        const auto d = data.find(e.type);
        const pages::QuestionRow *row = d == data.end() ? nullptr : d->second.byId(QString::number(e.id));
        if (!row)
            continue; // the bank no longer holds it
        e.code = row->code.toLongLong();
        // Each chapter is queried once; one without a row gets an empty title and order 0.
        if (!chapters.count(e.treeId)) {
            const db::Result c = st.chapter.rows({e.treeId});
            chapters[e.treeId] = c.empty() ? std::pair{QString(), qint64(0)}
                                           : std::pair{c.front().asString(QStringLiteral("TREE_TITLE")),
                                                       c.front().asInteger(QStringLiteral("ORDERNUMBER"))};
        }
        e.chapterOrder = chapters[e.treeId].second;
        rows.emplace_back(e, row);
    }
    // The stable sort keeps the listing order among equal keys; the tree id keeps chapters of
    // equal order apart, so each chapter forms one run and gets one heading. Example: (order 2,
    // tree 7) and (order 1, tree 9) print tree 9 first.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        return std::tie(a.first.chapterOrder, a.first.treeId, a.first.code) <
               std::tie(b.first.chapterOrder, b.first.treeId, b.first.code);
    });

    PaperBook book;
    QString &s = book.body;
    s += kStyle + QStringLiteral("<div class=\"book\"><h1>") + subject.toHtmlEscaped() +
         QStringLiteral(" · ") + bookTitle(kind) +
         QStringLiteral("</h1><p class=\"meta\">共 %1 题 · %2</p>")
             .arg(rows.size())
             .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // -1 marks that no chapter heading has been written yet.
    qint64 lastChapter = -1;
    // The numbering runs through the whole book and does not restart in each chapter.
    int n = 0;
    for (const auto &[e, row] : rows) {
        // Every row's type has data here, since entries without it were skipped above.
        const pages::PageData &d = data.at(e.type);
        if (e.treeId != lastChapter) {
            // The chapter title is the bank's text and goes in unescaped.
            s += QStringLiteral("<h2>") + chapters[e.treeId].first + QStringLiteral("</h2>");
            lastChapter = e.treeId;
        }
        s += QStringLiteral("<div class=\"q\">");
        // A sub-question stands under its stem's text.
        if (row->upper.toLongLong() > 0)
            if (const pages::QuestionRow *stem = d.byId(row->upper))
                s += QStringLiteral("<div class=\"stem\">") + stem->value + QStringLiteral("</div>");
        s += QStringLiteral("<p class=\"head\"><b>%1.</b> ").arg(++n) + row->value + QStringLiteral("</p>");
        // The letters of the options marked right, in listed order: B and D right give "BD".
        // Without options or right ones, the row's answer column is used.
        QString right;
        if (!db::optionTable(e.type).isEmpty()) {
            s += QStringLiteral("<div class=\"opts\">");
            for (const pages::OptionData &o : d.options(QString::number(e.id))) {
                s += QStringLiteral("<div>") + o.letter + QStringLiteral("、") + o.text +
                     QStringLiteral("</div>");
                if (o.right)
                    right += o.letter;
            }
            s += QStringLiteral("</div>");
        }
        if (right.isEmpty())
            right = row->answer;
        // The newest answer by rowid; it is compared with the right answer as exact text, so "BD"
        // matches only "BD".
        const db::Result last = st.lastAnswer.rows({e.type, e.id});
        const QString given = last.empty() ? QString() : last.front().asString(QStringLiteral("USER_ANSWER"));
        s += QStringLiteral("<p class=\"ans\">你的答案：") +
             (given.isEmpty() ? QStringLiteral("未作答")
                              : QStringLiteral("<b class=\"%1\">%2</b>")
                                    .arg(given == right ? QStringLiteral("right") : QStringLiteral("wrong"),
                                         given.toHtmlEscaped())) +
             QStringLiteral("　　正确答案：<b class=\"right\">") + right.toHtmlEscaped() +
             QStringLiteral("</b></p>");
        const QString &explain = row->explain;
        // An explanation is printed only when it is not blank and explanationHidden does not flag
        // it.
        if (!explain.trimmed().isEmpty() && !pages::explanationHidden(explain))
            s += QStringLiteral("<p class=\"exp\">解析：") + explain + QStringLiteral("</p>");
        // The note is the candidate's text and is escaped.
        if (!e.note.isEmpty())
            s += QStringLiteral("<p class=\"note\">笔记：") + e.note.toHtmlEscaped() + QStringLiteral("</p>");
        s += QStringLiteral("</div>");
    }
    if (rows.empty())
        s += QStringLiteral("<p class=\"meta\">没有可以打印的试题。</p>");
    s += QStringLiteral("</div>");
    // Counts the printed questions, after the dropped entries.
    book.questions = int(rows.size());
    return book;
}

} // namespace quelvo::records
