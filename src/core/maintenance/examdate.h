#pragma once
// The exam date the user sets (TBL_SETDATE, one row): read for the countdown and the date
// window, written by the date window.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace quelvo::db {
class DataModule;
}

namespace quelvo {

// The stored exam date: KAOSDATE of the first row of TBL_SETDATE, or `now` when there is no row
// or no usable date.
QDateTime storedExamDate(db::DataModule &dm, const QDateTime &now);
// The day of the stored exam, if one is stored. Reads through a query of its own, so it may run
// from page commands at any time.
std::optional<QDate> examDay(db::DataModule &dm);
// The date the date window starts from: the stored date, or today.
QDate examDateToShow(db::DataModule &dm);
// Stores `date` (at midnight) in the one row of TBL_SETDATE, editing it when there is one;
// returns the stored date and time.
QDateTime saveExamDate(db::DataModule &dm, const QDate &date);
// Removes the stored exam date: readers then take the current date and time, and no exam day bounds
// the review plan.
void clearExamDate(db::DataModule &dm);

// The exam date as it travels between computers: the latest change wins, a clearing included.
struct ExamDateChange {
    std::optional<QDate> day; // none: no date (cleared, or never set)
    QString changedAt;        // the change's time (see changeStamp); empty when never changed here
    bool sent = true;         // false when changed here since it was last sent
};
ExamDateChange examDateChange(db::DataModule &dm);
// Takes another computer's change (already sent: the other side has it).
void setExamDateFromPeer(db::DataModule &dm, const std::optional<QDate> &day, const QString &changedAt);
// The change of `changedAt` reached the other side; a later change made meanwhile still waits.
void markExamDateSent(db::DataModule &dm, const QString &changedAt);

} // namespace quelvo
