#pragma once
// Error reports on questions: ten yes/no complaints and a remark, kept locally in
// TBL_ERROR_FEEDBACK (one report per question and type) and sent to the report server.
#include <QString>
#include <array>
#include <atomic>
#include <optional>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::records {

// The complaint columns, in the order of the window's check boxes (five left, five right).
inline constexpr std::array<const char *, 10> kComplaintColumns = {
    "image_not_show", "not_in_outline",  "not_in_subject",   "old_problem",      "error_word",
    "train_not_stem", "train_not_image", "train_not_answer", "train_error_word", "repeat_problem"};

struct FeedbackReport {
    std::array<bool, 10> complaints{};
    QString remark;
};

// The stored report of question `id` under `type`, when exactly one is stored.
std::optional<FeedbackReport> loadReport(db::DataModule &dm, qint64 id, qint64 type);
// Stores the report: the one existing report is replaced, otherwise a report is added.
void saveReportLocally(db::DataModule &dm, qint64 id, qint64 type, const FeedbackReport &report);

// What the report server receives besides the report.
struct ReportOrigin {
    QString lei = QStringLiteral("医药高级");
    QString xueke;     // the subject shown in the title
    QString firstRow1; // the chapter last opened for practice
};

// Sends the report to the report server through ODBC: updates its one row of the question or
// adds a row. Every value is bound as a parameter. Runs on the calling thread (it blocks up
// to the time-out); returns false on any failure (unreachable, refused, a statement error).
// `connection` and `timeoutSeconds` come from the settings; the connection text is a secret and
// appears in no message.
// Safe on a worker thread. When `abandoned` is set (the window gave up waiting, or the run is
// ending), nothing more is written: the connection is closed before any statement that would.
bool sendReport(const QString &connection, int timeoutSeconds, qint64 id, qint64 type,
                const FeedbackReport &report, const ReportOrigin &origin,
                const std::atomic<bool> *abandoned = nullptr);

} // namespace quelvo::records
