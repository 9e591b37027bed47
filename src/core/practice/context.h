#pragma once
#include <QString>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::practice {

// The chapter a practice window works on: a copy of the chapter list's row taken when the window
// opens, so whatever the list shows later, the window, its page commands and the windows it
// opens keep working on their own chapter.
struct PracticeContext {
    qint64 treeId = 0;
    QString treeTitle;
    qint64 levelType = 0; // question-type code of the chapter
    qint64 problemCount = 0;

    QString treeIdText() const { return QString::number(treeId); }
    QString levelTypeText() const { return QString::number(levelType); }
};

// The context of the chapter `treeId` read from the question tree, with its question count.
// Throws when the bank has no such node.
PracticeContext contextForChapter(db::DataModule &dm, qint64 treeId);

} // namespace quelvo::practice
