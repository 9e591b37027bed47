#include "core/base/processlog.h"

#include "core/base/apppath.h"

#include <QFile>

namespace quelvo {

namespace {
std::function<QDateTime()> &clock() {
    static std::function<QDateTime()> c;
    return c;
}
QDateTime now() {
    return clock() ? clock()() : QDateTime::currentDateTime();
}
} // namespace

void setLogClock(std::function<QDateTime()> c) {
    clock() = std::move(c);
}

void ProcessLog(const QString &text) {
    const QString line = now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral("  ") + text;
    // The file's date is read separately from the line's, so a line written at midnight may
    // carry the previous day's time in the next day's file.
    const QString path =
        logFolder() + now().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("Log.txt");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        throw std::runtime_error(QStringLiteral("I/O error: cannot write the log file %1 (%2)")
                                     .arg(path, f.errorString())
                                     .toStdString());
    const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
    if (f.write(bytes) != bytes.size())
        throw std::runtime_error(
            QStringLiteral("I/O error: cannot write the log file %1").arg(path).toStdString());
}

} // namespace quelvo
