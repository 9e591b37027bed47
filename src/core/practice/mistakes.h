#pragma once
// 错题重练: the candidate's open mistakes grouped by chapter, in the order of the question tree, for
// the window that chooses which to practise again.
#include "core/records/study.h"

#include <QString>
#include <vector>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::practice {

struct MistakeChapter {
    qint64 treeId = 0;
    QString group; // the chapter's subject and section, "内科学 / 心血管"
    QString title; // the chapter's own title
    std::vector<records::QuestionKey> questions;
};

// The open mistakes (records::openMistakes) by chapter, chapters in the tree's order; a mistake
// whose chapter the tree no longer has comes last, under "其他".
std::vector<MistakeChapter> mistakeChapters(db::DataModule &dm);

} // namespace quelvo::practice
