#pragma once
// The question search: questions whose text or an option's text contains a phrase, in up to five
// families, recorded as the marks of the search-result kind (the last search only).
#include <QString>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::records {

class SearchText;

// The longest phrase searched, in characters.
inline constexpr int kMaxPhraseLength = 1000;

// The families searched, in family order (0 … 4).
struct SearchScopes {
    bool single = false;   // "1"
    bool multiple = false; // "2"
    bool cases = false;    // "3": hits are recorded under their stem
    bool bType = false;    // "8": an item is found by its own text or its stem's (the choices)
    bool exercise = false; // "4": an item is found by its own text or its options'
};
inline constexpr int kSearchFamilies = 5;

enum class SearchOutcome {
    Done,     // the previous results were replaced
    NoScope,  // "请选择查询范围！"
    TooShort, // "您输入的查询条件不符合,请重新输入，必须大于2个字！"
    TooLong,  // more than kMaxPhraseLength characters: no question is found by a text that long
    Failed,   // "您输入的查询条件不符合,请不要输入特殊字符！"
};

// The phrase is matched literally ("%", "_" and quotes are ordinary characters) anywhere in a
// question's text or one of its options' texts. A refused search (no scope, a phrase shorter
// than three characters once trimmed) changes nothing; a search replaces the previous results
// in one transaction, so a failure leaves them whole. Each found question (a case by its stem)
// is recorded once, with its chapter path in the kind's tree.
// With `text` (the bank's searched text in memory), no table is scanned: the same rows come from
// the copy.
// `recorded`, when given, receives the number of questions recorded.
SearchOutcome searchQuestions(db::DataModule &dm, const QString &phrase, const SearchScopes &scopes,
                              const SearchText *text = nullptr, qint64 *recorded = nullptr);

// The search statement of a family (0 single, 1 multiple, 2 case, 3 B-type, 4 exercise): the
// distinct question ids and chapters (and stems) whose text or an option's text (a B-type item's
// stem's text) is like the pattern bound to both of its parameters.
QString searchStatement(int family);

// The phrase as it is searched: leading and trailing blanks and control characters removed.
QString searchPhrase(const QString &text);

} // namespace quelvo::records
