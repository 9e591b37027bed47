#include "core/exam/answersheet.h"

#include "core/database/datamodule.h"

namespace quelvo::exam {

using db::Query;

std::vector<CardPart> answerCard(db::DataModule &dm, const std::vector<PartListRow> &parts,
                                 TitleLevel level) {
    Query q(dm.connection, QStringLiteral("ExamCard"));
    std::vector<CardPart> card;
    int sum = 0;
    for (const PartListRow &p : parts) {
        qint64 d;
        if (p.subjectTypeId == 3)
            d = q.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine where level_type =99 "));
        else if (p.subjectTypeId == 7)
            d = q.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine where level_type =88 "));
        else
            d = level == TitleLevel::AssociateSenior ? p.problemNo : 21;
        CardPart part;
        part.title = p.title;
        for (qint64 k = 1; k <= d; ++k) {
            const int n = sum + int(k);
            q.reopen(QStringLiteral("select serino from ICOM_Person_Machine where level_type<>3 and "
                                    "level_type<>7 and lsid=") +
                     QString::number(n));
            part.buttons.push_back({n, q.eof() ? QString() : q.asString(QStringLiteral("serino"))});
        }
        q.close();
        sum += int(d);
        card.push_back(std::move(part));
    }
    return card;
}

Recorded recordAnswer(db::DataModule &dm, qint64 serial, const QString &result, const QString &letters) {
    Query q(dm.connection, QStringLiteral("ExamAnswer"));
    q.reopen(
        QStringLiteral("select * from ICOM_Person_Machine where LEVEL_TYPE<>3 and LEVEL_TYPE<>7 and LSID=") +
        QString::number(serial));
    Recorded r;
    // A question whose every box has been unticked again is unanswered, whatever its grading said.
    r.state = letters.trimmed().isEmpty()         ? Unanswered
              : result == QStringLiteral("right") ? Right
              : result == QStringLiteral("error") ? Wrong
                                                  : Unanswered;
    if (!q.eof()) {
        q.edit();
        q.setValue(QStringLiteral("IF_TRUE"), int(r.state));
        q.setValue(QStringLiteral("USER_ANSWER"), letters);
        q.post();
    }
    r.answered = q.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine where IF_TRUE in (1,2)"));
    return r;
}

std::vector<QuestionState> questionStates(db::DataModule &dm, bool forReview) {
    Query q(dm.connection, QStringLiteral("ExamStates"));
    q.reopen(
        forReview
            ? QStringLiteral("select * from ICOM_Person_Machine where LEVEL_TYPE<>3 and LEVEL_TYPE<>7")
            : QStringLiteral("select * from ICOM_Person_Machine where LEVEL_TYPE <>3 and level_type<>7"));
    std::vector<QuestionState> states;
    states.reserve(size_t(q.recordCount()));
    for (q.first(); !q.eof(); q.next()) {
        const qint64 t = q.asInteger(QStringLiteral("if_true"));
        states.push_back({int(q.asInteger(QStringLiteral("LSID"))), t == 1   ? Right
                                                                    : t == 2 ? Wrong
                                                                             : Unanswered});
    }
    return states;
}

} // namespace quelvo::exam
