#include "core/practice/reviewpage.h"

#include "core/practice/builders.h"

#include "core/database/datamodule.h"
#include "core/database/questiontype.h"
#include "core/pages/idmap.h"
#include "core/pages/questionwriter.h"

#include <memory>

namespace quelvo::practice {

using db::QuestionType;
using pages::Input;

namespace {

// The option inputs of a question row, by the table it lives in and, for a sub-question, the
// answer mode of its stem; null for a row without inputs.
pages::OptionMarkup optionsFor(qint64 type, const pages::QuestionRow &row, const pages::QuestionRow *stem) {
    auto mode = [](const QString &m, const QString &one, const QString &several) -> std::optional<Input> {
        if (m == one)
            return Input::Radio;
        if (m == several || m.isEmpty())
            return Input::Check;
        return std::nullopt;
    };
    std::optional<Input> kind;
    switch (type) {
    case 1:
        kind = Input::Radio;
        break;
    case 2:
        kind = Input::Check;
        break;
    case 3: // case sub-questions: the stem's mode, 0 one answer, 1 or empty several
        kind = stem ? mode(stem->levelType, QStringLiteral("0"), QStringLiteral("1")) : Input::Check;
        break;
    case 4: // exercise items: their own kind, or their stem's (3 one answer, 7 several)
        kind = stem ? mode(stem->levelType, QStringLiteral("3"), QStringLiteral("7"))
                    : mode(row.levelType, QStringLiteral("1"), QStringLiteral("2"));
        break;
    default:
        break;
    }
    return kind ? pages::practiceOptions(*kind, true) : pages::OptionMarkup();
}

// The chapters' titles, read once per opening of the bank: the tree does not change meanwhile.
class ChapterTitles : public db::Store {
public:
    explicit ChapterTitles(db::DataModule &dm) : dm_(dm) {}
    const pages::IdMap<QString> &all() {
        if (generation_ != dm_.connection.generation()) {
            titles_ = {};
            db::Statement s(dm_.connection,
                            QStringLiteral("select TREE_ID, TREE_TITLE from ICOM_QUESTION_TREE_TABLE"));
            for (bool row = s.query(); row; row = s.next()) {
                const QString id = QString::number(s.integer(0));
                if (!titles_.contains(id))
                    titles_[id] = s.text(1);
            }
            generation_ = dm_.connection.generation();
        }
        return titles_;
    }

private:
    db::DataModule &dm_;
    quint64 generation_ = 0;
    pages::IdMap<QString> titles_;
};

} // namespace

ReviewPage reviewPageBody(db::DataModule &dm, const std::vector<records::QuestionKey> &due) {
    ReviewPage page;
    // One writer per table: the statements are per type, the numbering follows `due`.
    std::map<qint64, std::vector<qint64>> byType;
    for (const auto &q : due)
        byType[q.levelType].push_back(q.levelId);
    struct Table {
        qint64 type;
        bool bType, hasStems;
        std::unique_ptr<pages::QuestionWriter> w;
        std::vector<pages::QuestionRow> rows;
        pages::IdMap<const pages::QuestionRow *> rowOf;
    };
    std::vector<Table> tables;
    for (const auto &[type, ids] : byType) {
        const QString table = db::levelTable(type);
        const QString optionTable = db::optionTable(type);
        const bool bType = type == db::code(QuestionType::BType);
        if (table.isEmpty() || (optionTable.isEmpty() && !bType))
            continue;
        Table t{type,
                bType,
                type == db::code(QuestionType::CaseAnalysis) || type == db::code(QuestionType::Exercise) ||
                    bType,
                std::make_unique<pages::QuestionWriter>(dm, QString::number(type), &page.targets),
                {},
                {}};
        // The ids are bound as one list; the options are read by the list itself.
        const db::ValueList list = db::valueList(ids);
        const pages::Selection listed{list.placeholders, list.values};
        const pages::RowSet set{table, QStringLiteral("LEVEL_ID in (") + listed.sql + QStringLiteral(")"),
                                QStringLiteral("LEVEL_ID"), QStringLiteral("LEVEL_ID"), listed.params};
        t.rows = t.w->data.rows(set);
        if (t.hasStems)
            t.w->data.loadById(table, set.select(QStringLiteral("UPPER_LEVEL_ID")));
        if (!bType)
            t.w->data.loadOptions(optionTable, listed);
        for (const auto &r : t.rows)
            t.rowOf[r.levelId] = &r;
        tables.push_back(std::move(t));
    }
    // Each run of questions of one chapter says which chapter it is from.
    const pages::IdMap<QString> &titles = dm.store<ChapterTitles>().all();
    QString lastChapter;
    const QString span = chapterQuestionSpan();
    for (Table &t : tables) {
        pages::QuestionWriter &w = *t.w;
        QString lastStem;
        // Questions without stems all take the same inputs: made once for the table.
        const pages::OptionMarkup plain =
            t.hasStems ? pages::OptionMarkup() : optionsFor(t.type, {}, nullptr);
        for (qint64 id : byType.at(t.type)) {
            const pages::QuestionRow *const *found = t.rowOf.find(QString::number(id));
            if (!found)
                continue;
            pages::QuestionRow row = **found;
            const pages::QuestionRow *stem =
                t.hasStems && row.upper != QStringLiteral("-1") ? w.data.byId(row.upper) : nullptr;
            const QString *title = titles.find(row.treeId);
            const QString chapter = title ? *title : QString();
            if (!chapter.isEmpty() && chapter != lastChapter)
                w.body += QStringLiteral("<div class=\"review-chapter\" style=\"color:#1565c0;font-size:14px;"
                                         "margin:10px 4px 2px\">所属章节：") +
                          chapter + QStringLiteral("</div>");
            lastChapter = chapter;
            if (stem && stem->levelId != lastStem)
                w.body += QStringLiteral("<div style=\"font-size:18px\"><p>") + stem->value +
                          QStringLiteral("</p></div>");
            lastStem = stem ? stem->levelId : QString();
            page.numbered.push_back(records::QuestionKey{t.type, id});
            row.code = QString::number(page.numbered.size());
            if (t.bType) {
                // A B-type item as its chapter shows it: its stem's letters in a choice list, in a
                // numbered box of its own so the card and the keys reach it.
                w.body += pages::anchoredQuestionBox(row.code) + QStringLiteral(">");
                w.bTypeItem(row, pages::bTypeOptions(stem ? stem->answerCount : 0), true);
                w.body += QStringLiteral("</div>");
                continue;
            }
            w.choice(row, pages::anchoredQuestionBox(row.code), span,
                     t.hasStems ? optionsFor(t.type, row, stem) : plain);
        }
        if (page.body.isEmpty())
            page.body = std::move(w.body);
        else
            page.body += w.body;
    }
    return page;
}

} // namespace quelvo::practice
