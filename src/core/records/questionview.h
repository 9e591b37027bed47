#pragma once
// The question as the note and error-report windows show it for reference: its head (with the
// stem of a case or B-type item above it) and its options as inputs that do nothing. No box, no
// buttons, no answer.
#include <QString>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::records {

// How an empty answer mode of a case stem counts: the note window takes it as one answer
// (radio buttons), the error report as no known mode (no inputs).
enum class EmptyStemMode { Radio, NoInputs };

// The view of question `id` of chapter type `type` (1 single, 2 multiple, 3 case, 4 exercise,
// 6 subjective, 8 B-type). Subjective and B-type items show their head (a B-type item under its
// stem) without options. Throws for any other type.
QString questionView(db::DataModule &dm, qint64 id, qint64 type, EmptyStemMode emptyStem);

} // namespace quelvo::records
