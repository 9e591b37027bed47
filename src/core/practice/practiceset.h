#pragma once
// 组卷练习: a set of questions drawn by scope, kind and the candidate's history, practised on one
// page like the review page, and its result at the end.
#include "core/records/study.h"

#include <QString>
#include <map>
#include <set>
#include <vector>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::practice {

// Where the questions come from.
enum class SetSource {
    All,           // every question of the scope and kinds
    NotDone,       // never answered
    WrongLastTime, // answered wrong the last time
    Favourites,    // 我的收藏
    Due,           // due for review today
    OpenMistakes,  // 错题重练's open mistakes
};
enum class SetOrder { Random, ChapterOrder };

// The question tables a set can draw from: single choice, multiple choice, case sub-questions,
// exercise items and B-type items.
inline const std::vector<qint64> kSetKinds = {1, 2, 3, 4, 8};
inline constexpr int kMinSetSize = 10, kMaxSetSize = 200;

struct SetRequest {
    std::vector<qint64> chapters; // the chapters ticked; empty: the whole subject
    std::set<qint64> kinds{kSetKinds.begin(), kSetKinds.end()};
    SetSource source = SetSource::All;
    int count = 20; // kMinSetSize … kMaxSetSize
    SetOrder order = SetOrder::Random;
    int minutes = 0; // a time limit; 0: none
};

// 随机练习: the whole subject, every kind, 20 questions in a random order.
SetRequest randomPracticeRequest();

// A question of a set, with its place in its chapter (its number on the chapter's page), so its
// answer counts for the chapter as any practice does.
struct SetQuestion {
    records::QuestionKey key;
    qint64 treeId = 0;
    qint64 chapterNumber = 0;
    auto operator<=>(const SetQuestion &) const = default;
};

// Draws the set `request` asks for: the questions of its scope, kinds and source; at most
// `count` of them, either a random sample in a random order (from `seed`) or the first ones in
// chapter and page order. Fewer when the pool is smaller; none when it is empty.
std::vector<SetQuestion> drawSet(db::DataModule &dm, const SetRequest &request, quint32 seed);

// The end of a set: right of answered (the answers that count), and the chapters it went worst in.
struct SetResult {
    int total = 0;    // questions in the set
    int answered = 0; // questions answered
    int right = 0;
    struct Chapter {
        qint64 treeId = 0;
        QString title;
        int right = 0, answered = 0;
    };
    std::vector<Chapter> weakest; // at most three, the lowest share right first (answered ones only)
    // "答对 18 / 20 题（正确率 90%），用时 5 分 12 秒" and the weakest chapters, one line each.
    QString text(qint64 seconds) const;
};
SetResult setResult(db::DataModule &dm, const std::vector<SetQuestion> &set,
                    const std::map<records::QuestionKey, bool> &counted);

} // namespace quelvo::practice
