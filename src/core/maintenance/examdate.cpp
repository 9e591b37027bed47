#include "core/maintenance/examdate.h"

#include "core/database/datamodule.h"

namespace quelvo {

namespace {
// The exam day as stored, read once per opening of the bank: answers consult it at every grading.
// Every write of the date goes through saveExamDate, which keeps it.
class ExamDayStore : public db::Store {
public:
    explicit ExamDayStore(db::DataModule &dm) : dm_(dm) {}
    std::optional<QDate> day() {
        if (generation_ != dm_.connection.generation() || !dm_.connection.connected()) {
            day_ = read();
            generation_ = dm_.connection.generation();
        }
        return day_;
    }
    void forget() { generation_ = 0; }

private:
    std::optional<QDate> read() {
        db::Query q(dm_.connection, QStringLiteral("ExamDay"),
                    QStringLiteral("select KAOSDATE from TBL_SETDATE"));
        q.open();
        q.first();
        if (q.eof() || q.isNull(QStringLiteral("KAOSDATE")))
            return std::nullopt;
        const QDateTime d = q.asDateTime(QStringLiteral("KAOSDATE"));
        if (!d.isValid())
            return std::nullopt;
        return d.date();
    }
    db::DataModule &dm_;
    quint64 generation_ = 0;
    std::optional<QDate> day_;
};
} // namespace

QDateTime storedExamDate(db::DataModule &dm, const QDateTime &now) {
    db::Query &q = dm.Qry_SetDate;
    q.close();
    q.open();
    q.first();
    if (q.eof() || q.isNull(QStringLiteral("KAOSDATE")))
        return now;
    const QDateTime d = q.asDateTime(QStringLiteral("KAOSDATE"));
    return d.isValid() ? d : now;
}

std::optional<QDate> examDay(db::DataModule &dm) {
    return dm.store<ExamDayStore>().day();
}

QDate examDateToShow(db::DataModule &dm) {
    db::Query &q = dm.Qry_SetDate;
    q.close();
    q.open();
    q.first();
    const bool stored = !q.eof() && !q.asString(QStringLiteral("KAOSDATE")).isEmpty();
    const QDate d = stored ? q.asDateTime(QStringLiteral("KAOSDATE")).date() : QDate::currentDate();
    q.close();
    return d;
}

QDateTime saveExamDate(db::DataModule &dm, const QDate &date) {
    db::Query &q = dm.Qry_SetDate;
    q.close();
    q.open();
    if (dm.Qry_Temp.scalar(QStringLiteral("select count(*) from TBL_SETDATE")) >= 1) {
        q.first();
        q.edit();
    } else {
        q.insert();
    }
    const QDateTime exam(date, QTime(0, 0));
    q.setValue(QStringLiteral("KAOSDATE"), exam);
    q.setValue(QStringLiteral("id"), 1);
    q.post();
    dm.store<ExamDayStore>().forget();
    return exam;
}

void clearExamDate(db::DataModule &dm) {
    dm.Qry_SetDate.close();
    dm.Qry_Temp.executeSql(QStringLiteral("delete from TBL_SETDATE"));
    dm.store<ExamDayStore>().forget();
}

} // namespace quelvo
