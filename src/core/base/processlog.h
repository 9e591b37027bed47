#pragma once
#include <QDateTime>
#include <QString>
#include <functional>
#include <stdexcept>

namespace quelvo {

// Appends one line to today's log file, installation folder + "log/" + "yyyy-MM-dd" + "Log.txt":
// the local time "yyyy-MM-dd hh:mm:ss", two spaces, the text, CR LF, in UTF-8. The log folder is
// not created here; when the file cannot be written a std::runtime_error reaches the caller.
void ProcessLog(const QString &text);

// The clock the log writer reads (tests replace it); an empty function restores the real one.
void setLogClock(std::function<QDateTime()> clock);

} // namespace quelvo
