#pragma once
// The question search: questions whose text or an option's text contains a phrase, in up to
// three families, recorded as the marks of the search-result kind (the last search only).
#include <QString>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::records {

class SearchText;

// The longest phrase searched, in characters.
inline constexpr int kMaxPhraseLength = 1000;

struct SearchScopes {
    bool single = false;   // "1"
    bool multiple = false; // "2"
    bool cases = false;    // "3": hits are recorded under their stem
};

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
SearchOutcome searchQuestions(db::DataModule &dm, const QString &phrase, const SearchScopes &scopes,
                              const SearchText *text = nullptr);

// The search statement of a family (0 single, 1 multiple, 2 case): the distinct question ids
// and chapters (and stems) whose text or an option's text is like the bound pattern :P.
QString searchStatement(int family);

// The phrase as it is searched: leading and trailing blanks and control characters removed.
QString searchPhrase(const QString &text);

} // namespace quelvo::records
