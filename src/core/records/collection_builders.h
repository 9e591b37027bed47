#pragma once
// Builders of the collection panel's pages: for one chapter node of a mark kind's tree, the
// chapter's questions that carry a mark of that kind, each with its options, answer and the
// four buttons. They share the question writer and markup with the practice pages.
#include "core/pages/pagecommand.h"
#include "core/records/marks.h"

#include <QString>
#include <optional>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::records {

// Single-choice ("1") or multiple-choice ("2") chapters; nothing for any other type.
std::optional<QString> Single_Multi_Problem_Common(db::DataModule &dm, const QString &levelType,
                                                   const QString &treeId, MarkKind kind,
                                                   pages::CommandTargets *targets = nullptr);
// Case chapters ("3") whose marks are sub-questions: each marked sub-question under its stem.
std::optional<QString> CaseAnalyse_common(db::DataModule &dm, const QString &levelType, const QString &treeId,
                                          MarkKind kind, pages::CommandTargets *targets = nullptr);
// Case chapters ("3") whose marks are stems (search results): each stem with all its
// sub-questions.
std::optional<QString> CaseAnalyse_read(db::DataModule &dm, const QString &levelType, const QString &treeId,
                                        MarkKind kind, pages::CommandTargets *targets = nullptr);
// Exercise chapters ("4").
QString Exercise_Common(db::DataModule &dm, const QString &levelType, const QString &treeId, MarkKind kind,
                        pages::CommandTargets *targets = nullptr);
// Subjective ("6") and B-type ("8") chapters: the marked items with their stems, in the practice
// pages' markup.
std::optional<QString> Subjective_Common(db::DataModule &dm, const QString &levelType, const QString &treeId,
                                         MarkKind kind, pages::CommandTargets *targets = nullptr);
std::optional<QString> B_Radio_Common(db::DataModule &dm, const QString &levelType, const QString &treeId,
                                      MarkKind kind, pages::CommandTargets *targets = nullptr);

// The page of a chapter node of `kind`'s tree, by the node's question-type code; nothing for a
// code without a page. Throws when a statement fails. Each builder adds the commands' targets it
// places to `targets`.
std::optional<QString> collectionPageBody(db::DataModule &dm, qint64 levelType, qint64 treeId, MarkKind kind,
                                          pages::CommandTargets *targets = nullptr);

} // namespace quelvo::records
