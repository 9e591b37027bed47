#include "core/base/filecheck.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvo {

TargetProblem targetProblem(const QString &path) {
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return TargetProblem::Companion;
    struct stat st {};
    // What a new file renamed over the path would replace: the path itself, not a link's target.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return TargetProblem::None; // nothing there yet
    if (S_ISLNK(st.st_mode) && ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return TargetProblem::None; // a dangling link: only the link is replaced
    return S_ISREG(st.st_mode) ? TargetProblem::None : TargetProblem::NotARegularFile;
}

bool bankWritable(const QString &bankFile) {
    const QFileInfo info(bankFile);
    return ::access(QFile::encodeName(info.absoluteFilePath()).constData(), W_OK) == 0 &&
           ::access(QFile::encodeName(info.absolutePath()).constData(), W_OK | X_OK) == 0;
}

InputProblem inputProblem(const QString &path, qint64 maxBytes) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return InputProblem::Missing;
    if (!S_ISREG(st.st_mode))
        return InputProblem::NotARegularFile;
    return qint64(st.st_size) > maxBytes ? InputProblem::TooLarge : InputProblem::None;
}

} // namespace quelvo
