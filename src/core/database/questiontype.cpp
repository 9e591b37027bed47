/*
 * Maps question-type codes to an enum value and to the names of the level and option tables each
 * type's rows live in. Codes outside the switches get nullopt or an empty name, and callers detect
 * an unknown code that way.
 */
#include "core/database/questiontype.h"

namespace quelvo::db {

// Only the listed codes are accepted: 5 or 9 give nullopt, while 7 is a valid type even though
// levelTable has no table for it.
std::optional<QuestionType> questionType(qint64 code) {
    switch (code) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
        return QuestionType(code);
    default:
        return std::nullopt;
    }
}

QString levelTable(qint64 code) {
    switch (code) {
    case 1:
        return QStringLiteral("ICOM_RADIO_LEVEL_TABLE");
    case 2:
        return QStringLiteral("ICOM_CHECK_LEVEL_TABLE");
    case 3:
        return QStringLiteral("ICOM_ALL_LEVEL_TABLE");
    case 4:
        return QStringLiteral("ICOM_EXERCISE_LEVEL_TABLE");
    case 6:
        return QStringLiteral("ICOM_MAIN_LEVEL_TABLE");
    // Code 7 is missing here, so it gets an empty name even though questionType accepts it.
    case 8:
        return QStringLiteral("ICOM_B_RADIO_LEVEL_TABLE");
    default:
        return QString();
    }
}

// Only the four choice-like types have options; 6, 7 and 8 give an empty name just like unknown
// codes.
QString optionTable(qint64 code) {
    switch (code) {
    case 1:
        return QStringLiteral("ICOM_RADIO_QUESTION_TABLE");
    case 2:
        return QStringLiteral("ICOM_CHECK_QUESTION_TABLE");
    case 3:
        return QStringLiteral("ICOM_ALL_QUESTION_TABLE");
    case 4:
        return QStringLiteral("ICOM_EXERCISE_QUESTION_TABLE");
    default:
        return QString();
    }
}

bool hasPracticePage(qint64 code) {
    // True for 1, 2, 3, 4, 6 and 8 and false for everything else: 7 is excluded explicitly, and 5
    // because levelTable gives it an empty name.
    return code != 7 && !levelTable(code).isEmpty();
}

} // namespace quelvo::db
