#pragma once
// Question-type codes and the tables each one keeps its questions and options in. Every reader
// of the level tables (page builders, counts, paper generation, the bank tool) takes the table
// names from here.
#include <QString>
#include <optional>

namespace quelvo::db {

// Question-type codes of tree nodes (level_type) and of exercise items.
enum class QuestionType {
    Single = 1,
    Multiple = 2,
    CaseAnalysis = 3,
    Exercise = 4,
    Subjective = 6,
    CaseMulti = 7, // an exercise case whose sub-questions have several answers
    BType = 8,
};

// The type of a code, when it is one of the codes above.
std::optional<QuestionType> questionType(qint64 code);
inline qint64 code(QuestionType t) {
    return qint64(t);
}
inline QString codeText(QuestionType t) {
    return QString::number(code(t));
}

// The level table of a chapter type ("ICOM_RADIO_LEVEL_TABLE" for single choice …); empty for
// codes that have no table of their own (7 lives in the exercise table).
QString levelTable(qint64 code);
// The option table of a chapter type; empty for types without options (subjective, B-type).
QString optionTable(qint64 code);

// True when the chapter type has a practice page (1, 2, 3, 4, 6, 8).
bool hasPracticePage(qint64 code);

} // namespace quelvo::db
