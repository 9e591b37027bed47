#pragma once
// The page of the questions due for review: every question in a box of its own, numbered 1…n down
// the page (the review window's card), the questions of one table together in the order given,
// a sub-question under the text of its stem, with the practice option inputs (they grade and
// send "stat" with the page's number) and the four buttons.
#include "core/pages/pagecommand.h"
#include "core/records/study.h"

#include <QString>
#include <vector>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::practice {

struct ReviewPage {
    QString body;
    // The question of each number: numbered[n - 1] is question n. Questions the bank no longer
    // holds are left out.
    std::vector<records::QuestionKey> numbered;
    // The commands' targets the page's questions placed.
    pages::CommandTargets targets;
};

// Builds the page of `due` in a fixed number of statements per question type.
ReviewPage reviewPageBody(db::DataModule &dm, const std::vector<records::QuestionKey> &due);

} // namespace quelvo::practice
