#include "core/maintenance/examdate.h"

#include "core/base/changestamp.h"
#include "core/database/datamodule.h"

namespace quelvo {

namespace {
// The exam day as stored, read once per opening of the bank: answers consult it at every grading.
// Every write of the date goes through saveExamDate, which keeps it.
class ExamDayStore : public db::Store {
public:
    explicit ExamDayStore(db::DataModule &dm)
        : dm_(dm), read_(dm.connection, QStringLiteral("select KAOSDATE from TBL_SETDATE limit 1")),
          count(dm.connection, QStringLiteral("select count(*) from TBL_SETDATE")),
          update(dm.connection,
                 QStringLiteral("update TBL_SETDATE set KAOSDATE=?, id=? where rowid=(select rowid "
                                "from TBL_SETDATE limit 1)")),
          insert(dm.connection, QStringLiteral("insert into TBL_SETDATE (KAOSDATE, id) values (?,?)")),
          clear(dm.connection, QStringLiteral("delete from TBL_SETDATE")),
          changed(dm.connection,
                  QStringLiteral(
                      "insert or replace into user_meta (NAME, VALUE) values ('exam_date_changed', ?), "
                      "('exam_date_sent', ?)")),
          change(dm.connection,
                 QStringLiteral("select NAME, VALUE from user_meta where NAME in ('exam_date_changed', "
                                "'exam_date_sent')")) {}
    std::optional<QDate> day() {
        if (generation_ != dm_.connection.generation() || !dm_.connection.connected()) {
            const std::optional<QDateTime> d = stored();
            day_ = d && d->isValid() ? std::optional<QDate>(d->date()) : std::nullopt;
            generation_ = dm_.connection.generation();
        }
        return day_;
    }
    void forget() { generation_ = 0; }
    // The stored date: none without a row or with NULL; an invalid time for a date that does not read.
    std::optional<QDateTime> stored() {
        const db::Result r = read_.rows();
        if (r.empty() || r.front().isNull(QStringLiteral("KAOSDATE")))
            return std::nullopt;
        return r.front().asDateTime(QStringLiteral("KAOSDATE"));
    }
    // The stored text as it reads ("" without a row).
    QString storedText() {
        const db::Result r = read_.rows();
        return r.empty() ? QString() : r.front().asString(QStringLiteral("KAOSDATE"));
    }

private:
    db::DataModule &dm_;
    db::Statement read_;

public:
    db::Statement count, update, insert, clear, changed, change;

private:
    quint64 generation_ = 0;
    std::optional<QDate> day_;
};
} // namespace

QDateTime storedExamDate(db::DataModule &dm, const QDateTime &now) {
    const std::optional<QDateTime> d = dm.store<ExamDayStore>().stored();
    return d && d->isValid() ? *d : now;
}

std::optional<QDate> examDay(db::DataModule &dm) {
    return dm.store<ExamDayStore>().day();
}

QDate examDateToShow(db::DataModule &dm) {
    ExamDayStore &st = dm.store<ExamDayStore>();
    if (st.storedText().isEmpty())
        return QDate::currentDate();
    const std::optional<QDateTime> d = st.stored();
    return d ? d->date() : QDate();
}

namespace {
// Writes the day (none: cleared) with the time of its change; `sent` when it came from another
// computer, which has it already.
void writeExamDay(db::DataModule &dm, const std::optional<QDate> &day, const QString &changedAt, bool sent) {
    ExamDayStore &st = dm.store<ExamDayStore>();
    db::Transaction t(dm.connection);
    if (!day)
        st.clear.run({});
    else if (const QDateTime exam(*day, QTime(0, 0)); st.count.scalar() >= 1)
        st.update.run({exam, 1});
    else
        st.insert.run({exam, 1});
    st.changed.run({changedAt, sent ? QStringLiteral("1") : QStringLiteral("0")});
    t.commit();
    st.forget();
}
} // namespace

namespace {
// The time of a change made here: the clock's, or just after the date's last change when that one
// is later (another computer's clock ahead of this one's); "+" sorts after the stamp it follows and
// before any later one.
QString laterStamp(db::DataModule &dm) {
    const QString last = examDateChange(dm).changedAt;
    return std::max(changeStamp(), last.isEmpty() ? QString() : last + QLatin1Char('+'));
}
} // namespace

QDateTime saveExamDate(db::DataModule &dm, const QDate &date) {
    writeExamDay(dm, date, laterStamp(dm), false);
    return QDateTime(date, QTime(0, 0));
}

void clearExamDate(db::DataModule &dm) {
    writeExamDay(dm, std::nullopt, laterStamp(dm), false);
}

ExamDateChange examDateChange(db::DataModule &dm) {
    ExamDayStore &st = dm.store<ExamDayStore>();
    ExamDateChange c;
    c.day = examDay(dm);
    for (const db::Result::Row r : st.change.rows()) {
        if (r.asString(QStringLiteral("NAME")) == QLatin1String("exam_date_changed"))
            c.changedAt = r.asString(QStringLiteral("VALUE"));
        else
            c.sent = r.asString(QStringLiteral("VALUE")) == QLatin1String("1");
    }
    if (c.changedAt.isEmpty())
        c.sent = true; // never changed on this computer: nothing to send
    return c;
}

void setExamDateFromPeer(db::DataModule &dm, const std::optional<QDate> &day, const QString &changedAt) {
    writeExamDay(dm, day, changedAt, true);
}

void markExamDateSent(db::DataModule &dm, const QString &changedAt) {
    ExamDayStore &st = dm.store<ExamDayStore>();
    if (examDateChange(dm).changedAt == changedAt)
        st.changed.run({changedAt, QStringLiteral("1")});
}

} // namespace quelvo
