#pragma once
#include "core/database/treerows.h"

#include <QString>
#include <vector>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::practice {

// The bank's subject (the first row of kemu): its title and the code of its update folder (mz).
struct BankSubject {
    QString id;
    QString code;
};
BankSubject bankSubject(db::DataModule &dm);
// The questions of the whole bank, over every chapter of the question tree.
qint64 totalQuestionCount(db::DataModule &dm);

// The subjects (parent -1) and their sections, in ORDERNUMBER order; chapters are not part of it.
std::vector<db::TreeRow> subjectTree(db::DataModule &dm);

// The whole question tree: subjects, sections and chapters in ORDERNUMBER order, each with its
// question type code as its kind (0 for a node that holds chapters).
std::vector<db::TreeRow> questionTree(db::DataModule &dm);

// One row of the chapter list.
struct ChapterRow {
    qint64 treeId = 0;
    QString label; // "第1章"
    QString title;
    qint64 levelType = 0;
    qint64 questions = 0;
};

// Refills the chapter list (tbl_temp_threetree) with the chapters under the section `sectionId`:
// one row per chapter in ORDERNUMBER order, labelled "第1章", "第2章" …, with its question count,
// and returns its rows. The rows are written in one transaction; a rebuild that fails part-way is
// rolled back and leaves the list empty.
std::vector<ChapterRow> rebuildChapterList(db::DataModule &dm, qint64 sectionId);

// The size of a chapter's answer card: its question count, bounded by the chapter's rows (a
// damaged question number must not make thousands of buttons).
qint64 cardSize(db::DataModule &dm, qint64 levelType, qint64 treeId, qint64 questionCount);
// The question count of a chapter (0 for a type without questions).
qint64 questionCount(db::DataModule &dm, qint64 levelType, qint64 treeId);

// The chapter list as it stands, in its order.
std::vector<ChapterRow> chapterList(db::DataModule &dm);

} // namespace quelvo::practice
