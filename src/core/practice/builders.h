#pragma once
// Builders of practice pages: each turns the questions of one chapter into the HTML body of the
// chapter's page. The body goes into the page shell and the practice window's browser; the same
// functions serve the bank tool's preview.
#include "core/pages/pagecommand.h"
#include "core/practice/context.h"

#include <QString>
#include <map>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::practice {

// Single choice ("1", radio buttons) or multiple choice ("2", check boxes); any other type gives
// an empty body.
QString Single_Multi_Problem(db::DataModule &dm, const QString &levelType, const QString &treeId,
                             pages::CommandTargets *targets = nullptr);
// Case analysis: stems with their sub-questions ("3" only).
QString CaseAnalyse(db::DataModule &dm, const QString &levelType, const QString &treeId,
                    pages::CommandTargets *targets = nullptr);
// Free-answer questions ("6" only).
QString Subjective(db::DataModule &dm, const QString &levelType, const QString &treeId,
                   pages::CommandTargets *targets = nullptr);
// B-type stems whose items share one list of letters ("8" only).
QString B_Radio(db::DataModule &dm, const QString &levelType, const QString &treeId,
                pages::CommandTargets *targets = nullptr);
// Exercise chapters mixing every kind ("4").
QString Exercise(db::DataModule &dm, const QString &levelType, const QString &treeId,
                 pages::CommandTargets *targets = nullptr);

// The items of the chapter's page written without a numbered box (subjective and B-type items,
// also inside exercise chapters): card number → the id of the item's element ("problem_" + id),
// so a card button can still bring its item into view.
std::map<int, QString> unboxedItems(db::DataModule &dm, const PracticeContext &ctx);

// The head of a question of a single- or multiple-choice chapter page (up to "id=problem_"),
// also the review page's.
QString chapterQuestionSpan();

// True when the chapter type has a page builder (1, 2, 3, 4, 6, 8).
bool hasBuilder(qint64 levelType);
// The body of the chapter's practice page, by the chapter's type; empty for types without a
// builder. The builders of practice pages add the commands' targets they place to `targets`.
QString practicePageBody(db::DataModule &dm, const PracticeContext &ctx,
                         pages::CommandTargets *targets = nullptr);

} // namespace quelvo::practice
