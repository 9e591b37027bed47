#include "gui/kit/dialogs.h"

#include "core/base/apppath.h"
#include "core/base/processlog.h"
#include "gui/kit/messagebox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <cerrno>
#include <cxxabi.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <typeinfo>
#include <unistd.h>

namespace quelvo {

namespace {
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
    std::unique_ptr<char, void (*)(void *)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                 std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : mangled);
}

QString innermostMessage(const std::exception &e) {
    try {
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
    auto *box = new MessageBox(nullptr); // frees itself on closing
    box->setTag(kind);
    box->ViewCaption = text;
    return box->exec();
}

void logFailure(const std::exception &e, const char *which) {
    try {
        ProcessLog(QStringLiteral("  ---->  [") + QString::fromUtf8(e.what()) + QStringLiteral("] \"") +
                   QString::fromUtf8(which) + QStringLiteral("调用错误\" ----> 错误单元： [") + className(e) +
                   QStringLiteral("]"));
    } catch (...) {
        // The log itself cannot be written: nothing else records the failure.
    }
}
} // namespace

void closeOpenMessageBoxes() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<MessageBox *>(w); box && box->isVisible())
            box->done(2); // the answer of the close image
}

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

QString chooseFile(FileDialogKind kind, const QString &caption, const QString &startPath,
                   const QString &filter) {
    if (fileDialogHook())
        return fileDialogHook()(kind, caption, startPath, filter);
    // A filter shows its name; the pattern in its last parentheses is not shown. Choosing an
    // existing file to save to asks nothing: the caller replaces it.
    const QFileDialog::Options options = QFileDialog::HideNameFilterDetails;
    return kind == FileDialogKind::Open
               ? QFileDialog::getOpenFileName(nullptr, caption, startPath, filter, nullptr, options)
               : QFileDialog::getSaveFileName(nullptr, caption, startPath, filter, nullptr,
                                              options | QFileDialog::DontConfirmOverwrite);
}

namespace {
// Takes an exclusive lock on `path` for the life of the process (the system drops it with the
// process, however it ends). 1: taken; 0: held by another process; -1: no lock file possible.
int lockFile(const QString &path, int flags, int *held = nullptr) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? 0 : -1;
    }
    if (held)
        *held = fd;
    return 1; // the descriptor stays open on purpose
}

// The descriptor holding the installation's lock on its bank, when taken.
int bankLock = -1;

// A folder only this user can create files in: the user's runtime folder, or a private cache
// folder made for the purpose. Never a shared temporary folder, where another user could hold
// the lock file.
QString privateLockFolder() {
    const QString configured = qEnvironmentVariable("QUELVO_INSTANCE_DIR");
    if (!configured.isEmpty())
        return configured;
    const auto owned = [](const QString &dir) {
        struct stat st {};
        return !dir.isEmpty() && ::stat(QFile::encodeName(dir).constData(), &st) == 0 &&
               S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0022) == 0;
    };
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (owned(runtime))
        return runtime;
    const QString home = QDir::homePath();
    const QString cache = home + QStringLiteral("/.cache/quelvo");
    QDir().mkpath(cache);
    QFile::setPermissions(cache, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return owned(cache) ? cache : QString();
}
} // namespace

QString instanceSocketPath() {
    const QString folder = privateLockFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/quelvo-%1.sock").arg(::getuid());
}

namespace {
// The local socket's bounds: connections held at once, how long one is held, a line's length.
constexpr int kMaxInstanceConnections = 8;
constexpr int kInstanceConnectionMs = 2000;
constexpr qint64 kMaxInstanceLine = 64;
} // namespace

bool showRunningInstance() {
    const QString path = instanceSocketPath();
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write("show\n");
    const bool sent = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return sent;
}

void listenForLaterStarts(QObject *parent, std::function<void()> show) {
    const QString path = instanceSocketPath();
    if (path.isEmpty())
        return;
    auto *server = new QLocalServer(parent);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(path); // this process holds the instance lock: any socket is stale
    if (!server->listen(path)) {
        delete server;
        return;
    }
    // A later start sends one short line and goes: at most a few connections are held, each for
    // a short time, and a line is read up to a small length.
    server->setMaxPendingConnections(kMaxInstanceConnections);
    QObject::connect(server, &QLocalServer::newConnection, server, [server, show = std::move(show)] {
        while (QLocalSocket *c = server->nextPendingConnection()) {
            QObject::connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
            if (server->findChildren<QLocalSocket *>().size() > kMaxInstanceConnections) {
                c->abort(); // too many held at once: this one is refused
                c->deleteLater();
                continue;
            }
            QTimer::singleShot(kInstanceConnectionMs, c, [c] { c->abort(); });
            QObject::connect(c, &QLocalSocket::readyRead, c, [c, show] {
                if (c->bytesAvailable() > kMaxInstanceLine) {
                    c->abort();
                    return;
                }
                if (!c->canReadLine())
                    return;
                const QByteArray line = c->readLine(kMaxInstanceLine + 1).trimmed();
                c->disconnectFromServer();
                if (line == "show")
                    show();
            });
        }
    });
}

bool isOnlyInstance() {
    // One instance per user…
    const QString folder = privateLockFolder();
    if (!folder.isEmpty() &&
        lockFile(folder + QStringLiteral("/VX_MUTEX-%1.lock").arg(::getuid()), O_RDWR | O_CREAT) == 0)
        return false;
    // …and one per installation, whoever started it and whatever their folders: the lock is
    // taken on the bank itself (read-only, so a read-only bank works too). SQLite's own locks
    // are of another kind and do not meet this one.
    const QString bank = bankFile();
    if (QFileInfo(bank).isFile() && lockFile(bank, O_RDONLY, &bankLock) == 0)
        return false;
    return true;
}

void renewInstallationLock() {
    if (bankLock < 0)
        return;
    int fd = -1;
    if (lockFile(bankFile(), O_RDONLY, &fd) == 1) {
        ::close(bankLock);
        bankLock = fd;
    }
}

void showInfo(const QString &text) {
    try {
        runBox(0, text);
    } catch (const std::exception &e) {
        logFailure(e, "InfoDlg");
    }
}

int askOkCancel(const QString &text) {
    try {
        return runBox(3, text);
    } catch (const std::exception &e) {
        logFailure(e, "OKCancelDlg");
        return 2;
    }
}

int askYesNo(const QString &text) {
    try {
        return runBox(4, text);
    } catch (const std::exception &e) {
        logFailure(e, "YesNoDlg");
        return 7;
    }
}

QString generalErrorText(const QString &message) {
    QString text = message;
    if (!text.isEmpty() && text.back() > QChar(u'.'))
        text += QChar(u'.');
    return text;
}

QString generalErrorText(const std::exception &e) {
    return generalErrorText(innermostMessage(e));
}

void showGeneralError(const std::exception &e) {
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
    struct Done {
        ~Done() { --showing; }
    } done;
    systemMessageBox(QStringLiteral("Quelvo"), text, SystemIcon::Error);
}

void systemMessageBox(const QString &caption, const QString &text, SystemIcon icon) {
    if (systemBoxHook()) {
        systemBoxHook()(caption, text, icon);
        return;
    }
    QMessageBox box(icon == SystemIcon::Error     ? QMessageBox::Critical
                    : icon == SystemIcon::Warning ? QMessageBox::Warning
                                                  : QMessageBox::Information,
                    caption, text, QMessageBox::Ok);
    box.exec();
}

bool openWithProgram(const QString &program, const QString &argument) {
    if (shellHook()) {
        shellHook()(program, argument);
        return true;
    }
    QStringList args;
    if (!argument.isEmpty())
        args << argument;
    return QProcess::startDetached(program, args);
}

void openConfiguredProgram(const QString &program, const QString &settingKey, const QString &argument) {
    if (!openWithProgram(program, argument))
        showInfo(
            QStringLiteral("无法启动程序“%1”。\r请安装它，或在设置文件 Quelvo.ini 的 %2 中指定另一个程序。")
                .arg(program, settingKey));
}

} // namespace quelvo
