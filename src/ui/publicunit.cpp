/*
 * Holds the shared dialogs and process helpers: message boxes, file dialogs, starting external
 * programs, the single-instance check and the top-level error box. Each dialog or shell action
 * first looks at its own replaceable hook, kept in a function-local static. When that hook is set
 * it takes the call in place of Qt, so tests can run without windows. A failure inside a message
 * box is written to the process log instead of being passed on.
 */
#include "ui/publicunit.h"

#include "base/processlog.h"
#include "ui/umessagebox.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <cxxabi.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <typeinfo>
#include <unistd.h>

namespace quelvo {

TFrmMessageBox *FrmMessageBox = nullptr;

namespace {
// Each hook is created on first use and stays empty until its setter assigns it.
DialogHook &dialogHook() {
    static DialogHook h;
    return h;
}
SystemBoxHook &systemBoxHook() {
    static SystemBoxHook h;
    return h;
}
ShellHook &shellHook() {
    static ShellHook h;
    return h;
}
FileDialogHook &fileDialogHook() {
    static FileDialogHook h;
    return h;
}

QString className(const std::exception &e) {
    int status = 0;
    const char *mangled = typeid(e).name();
    // __cxa_demangle returns a malloc'd buffer, so it is released with std::free. When status is
    // nonzero the raw mangled name is used.
    std::unique_ptr<char, void (*)(void *)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                 std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : mangled);
}

QString innermostMessage(const std::exception &e) {
    try {
        // If e carries a nested exception, that exception is rethrown and recursed into, so the
        // deepest message wins. A nested exception that is not a std::exception stops the walk at
        // e.
        std::rethrow_if_nested(e);
    } catch (const std::exception &inner) {
        return innermostMessage(inner);
    } catch (...) {
    }
    return QString::fromUtf8(e.what());
}

int runBox(int kind, const QString &text) {
    if (dialogHook())
        return dialogHook()(kind, text);
    auto *box = new TFrmMessageBox(nullptr);
    // The global pointer tracks the box that is open now. The destroyed handler clears it only if
    // no newer box has replaced it in the meantime.
    FrmMessageBox = box;
    QObject::connect(box, &QObject::destroyed, [box] {
        if (FrmMessageBox == box)
            FrmMessageBox = nullptr;
    });
    // The kind becomes the box's tag: the callers below pass 0 for information and 3 for
    // OK/Cancel.
    box->setTag(kind);
    box->ViewCaption = text;
    return box->exec();
}

void logFailure(const std::exception &e, const char *which) {
    // The log line holds the exception text, the name of the calling function and the demangled
    // exception class.
    try {
        ProcessLog(QStringLiteral("  ---->  [") + QString::fromUtf8(e.what()) + QStringLiteral("] \"") +
                   QString::fromUtf8(which) + QStringLiteral("调用错误\" ----> 错误单元： [") + className(e) +
                   QStringLiteral("]"));
    } catch (...) {
        // The log itself cannot be written: nothing else records the failure.
    }
}
} // namespace

void setDialogHook(DialogHook hook) {
    dialogHook() = std::move(hook);
}
void setSystemBoxHook(SystemBoxHook hook) {
    systemBoxHook() = std::move(hook);
}
void setShellHook(ShellHook hook) {
    shellHook() = std::move(hook);
}
void setFileDialogHook(FileDialogHook hook) {
    fileDialogHook() = std::move(hook);
}

QString FileDialog(FileDialogKind kind, const QString &caption, const QString &startPath,
                   const QString &filter) {
    if (fileDialogHook())
        return fileDialogHook()(kind, caption, startPath, filter);
    // Qt's file dialogs return an empty string when the user cancels.
    return kind == FileDialogKind::Open ? QFileDialog::getOpenFileName(nullptr, caption, startPath, filter)
                                        : QFileDialog::getSaveFileName(nullptr, caption, startPath, filter);
}

bool IsOneInstance() {
    // QUELVO_INSTANCE_DIR overrides where the lock file goes; otherwise the system temp folder is
    // used. The file name carries the user id, so the one-instance rule applies to each user
    // separately.
    QString dir = qEnvironmentVariable("QUELVO_INSTANCE_DIR");
    if (dir.isEmpty())
        dir = QDir::tempPath();
    const QByteArray path = QFile::encodeName(dir + QStringLiteral("/VX_MUTEX-%1.lock").arg(getuid()));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true; // no marker can be made: do not refuse to start
    // With LOCK_NB, flock fails at once when another process of this user already holds the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The descriptor stays open for the life of the process; the system drops the lock with it.
    return true;
}

void InfoDlg(const QString &text) {
    try {
        runBox(0, text);
    } catch (const std::exception &e) {
        logFailure(e, "InfoDlg");
    }
}

int OKCancelDlg(const QString &text) {
    try {
        return runBox(3, text);
    } catch (const std::exception &e) {
        logFailure(e, "OKCancelDlg");
        // A box that fails is logged, and the caller gets 2.
        return 2;
    }
}

QString generalErrorText(const QString &message) {
    QString text = message;
    // A period is added when the last character's code is above that of '.'. For example, "Disk
    // full" becomes "Disk full.", while text ending in '.' or '!' stays as it is. An empty message
    // stays empty.
    if (!text.isEmpty() && text.back() > QChar(u'.'))
        text += QChar(u'.');
    return text;
}

QString generalErrorText(const std::exception &e) {
    return generalErrorText(innermostMessage(e));
}

void ShowGeneralError(const std::exception &e) {
    // An error raised while an error box is up (its showing moves the pointer, repaints, runs
    // timers) is logged instead of opening a box inside the box.
    static int showing = 0;
    const QString text = generalErrorText(e);
    if (showing > 0) {
        try {
            ProcessLog(QStringLiteral("  ---->  [") + text + QStringLiteral("]"));
        } catch (...) {
        }
        return;
    }
    ++showing;
    // The destructor lowers the count even if SystemMessageBox throws, so later errors can open a
    // box again.
    struct Done {
        ~Done() { --showing; }
    } done;
    SystemMessageBox(QStringLiteral("Quelvo"), text, SystemIcon::Error);
}

void SystemMessageBox(const QString &caption, const QString &text, SystemIcon icon) {
    if (systemBoxHook()) {
        systemBoxHook()(caption, text, icon);
        return;
    }
    // Any icon other than Error or Warning is shown as Information.
    QMessageBox box(icon == SystemIcon::Error     ? QMessageBox::Critical
                    : icon == SystemIcon::Warning ? QMessageBox::Warning
                                                  : QMessageBox::Information,
                    caption, text, QMessageBox::Ok);
    box.exec();
}

void ShellOpen(const QString &program, const QString &argument) {
    if (shellHook()) {
        shellHook()(program, argument);
        return;
    }
    QStringList args;
    // An empty argument is left out instead of being passed as an empty parameter. startDetached
    // does not wait for the program.
    if (!argument.isEmpty())
        args << argument;
    QProcess::startDetached(program, args);
}

} // namespace quelvo
