/*
 * Keeps the answer card and the answers in the paper's scratch table ICOM_Person_Machine. One
 * AnswerSheetStore per data module holds the statements that all three functions share. answerCard
 * numbers the buttons across the parts and looks up each caption by serial. recordAnswer writes a
 * question's state and letters, then recounts the answered rows. questionStates reads every
 * question row back, where a question row is one whose level type is neither 3 nor 7.
 */
#include "core/exam/answersheet.h"

#include "core/database/datamodule.h"

namespace quelvo::exam {

namespace {
// serino, answer and states skip level types 3 and 7, so a serial is looked up among question rows
// only; rowsOfKind counts rows of one level type with no such filter.
class AnswerSheetStore : public db::Store {
public:
    explicit AnswerSheetStore(db::DataModule &dm)
        : rowsOfKind(dm.connection,
                     QStringLiteral("select count(*) from ICOM_Person_Machine where level_type =? ")),
          serino(dm.connection,
                 QStringLiteral("select serino from ICOM_Person_Machine where level_type<>3 and "
                                "level_type<>7 and lsid=? limit 1")),
          answer(dm.connection,
                 QStringLiteral("update ICOM_Person_Machine set IF_TRUE=?, USER_ANSWER=? where rowid="
                                "(select rowid from ICOM_Person_Machine where LEVEL_TYPE<>3 and "
                                "LEVEL_TYPE<>7 and LSID=? limit 1)")),
          answered(dm.connection,
                   QStringLiteral("select count(*) from ICOM_Person_Machine where IF_TRUE in (1,2)")),
          states(dm.connection,
                 QStringLiteral("select LSID, IF_TRUE from ICOM_Person_Machine where LEVEL_TYPE <>3 "
                                "and level_type<>7")) {}
    db::Statement rowsOfKind, serino, answer, answered, states;
};
} // namespace

std::vector<CardPart> answerCard(db::DataModule &dm, const std::vector<PartListRow> &parts,
                                 TitleLevel level) {
    AnswerSheetStore &st = dm.store<AnswerSheetStore>();
    std::vector<CardPart> card;
    int sum = 0;
    for (const PartListRow &p : parts) {
        qint64 d;
        // A part of subject type 3 gets one button per row of level type 99, and a part of type 7
        // one per row of type 88.
        if (p.subjectTypeId == 3)
            d = st.rowsOfKind.scalar({99});
        else if (p.subjectTypeId == 7)
            d = st.rowsOfKind.scalar({88});
        else
            d = level == TitleLevel::AssociateSenior ? p.problemNo : 21;
        CardPart part;
        part.title = p.title;
        for (qint64 k = 1; k <= d; ++k) {
            // Serials run on across parts: after a first part of 21 buttons, the second part
            // starts at 22. A serial with no matching row gets an empty caption.
            const int n = sum + int(k);
            const db::Result found = st.serino.rows({n});
            part.buttons.push_back(
                {n, found.empty() ? QString() : found.front().asString(QStringLiteral("serino"))});
        }
        sum += int(d);
        card.push_back(std::move(part));
    }
    return card;
}

Recorded recordAnswer(db::DataModule &dm, qint64 serial, const QString &result, const QString &letters) {
    AnswerSheetStore &st = dm.store<AnswerSheetStore>();
    Recorded r;
    // A question whose every box has been unticked again is unanswered, whatever its grading said.
    r.state = letters.trimmed().isEmpty()         ? Unanswered
              : result == QStringLiteral("right") ? Right
              : result == QStringLiteral("error") ? Wrong
                                                  : Unanswered;
    // The state is stored as its integer IF_TRUE. The subquery picks a single matching row by
    // rowid, so a serial with no question row updates nothing, and answered is still counted over
    // the whole table.
    st.answer.run({int(r.state), letters, serial});
    r.answered = st.answered.scalar();
    return r;
}

std::vector<QuestionState> questionStates(db::DataModule &dm) {
    std::vector<QuestionState> states;
    for (const db::Result::Row q : dm.store<AnswerSheetStore>().states.rows()) {
        // Any IF_TRUE other than 1 or 2 reads as Unanswered.
        const qint64 t = q.asInteger(QStringLiteral("if_true"));
        states.push_back({int(q.asInteger(QStringLiteral("LSID"))), t == 1   ? Right
                                                                    : t == 2 ? Wrong
                                                                             : Unanswered});
    }
    return states;
}

} // namespace quelvo::exam
