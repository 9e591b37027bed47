#pragma once
#include <QString>
#include <exception>
#include <functional>

class QObject;

namespace quelvo {

// True when no other instance runs, neither of this user nor on this installation. The first
// instance takes two locks that the system releases when the process ends, however it ends: the
// marker file "VX_MUTEX" in a folder only the user can write, and the installation's bank.
bool isOnlyInstance();
// The local socket the running instance listens on for later starts (in the user's private
// folder, so only the same user reaches it).
QString instanceSocketPath();
// A later start: asks the running instance to show itself; false when none answered.
bool showRunningInstance();
// The running instance: listens for later starts and calls `show` for each (the listener lives
// as long as `parent`). A socket left by a crashed run is replaced.
void listenForLaterStarts(QObject *parent, std::function<void()> show);
// After the bank file was replaced (a restore), moves the installation's lock to the new file.
void renewInstallationLock();

// Modal information box (kind 0) and confirmation box (kind 3). askOkCancel returns 1 when
// confirmed, 2 when cancelled or when the box cannot be shown; a failure is written to the log.
void showInfo(const QString &text);
int askOkCancel(const QString &text);
// Question box with 是/否 (kind 4): 6 for yes, 7 for no (also when it cannot be shown).
int askYesNo(const QString &text);
// Closes every box of showInfo and askOkCancel still open, as if cancelled (information boxes as
// if confirmed); their calls return once the event loop gets back to them.
void closeOpenMessageBoxes();

// The general error display: the innermost error's message, with "." appended unless it ends
// in "." or a character below it, in a system message box captioned "Quelvo".
QString generalErrorText(const std::exception &e);
QString generalErrorText(const QString &message);
void showGeneralError(const std::exception &e);

// The system's own message box (not the skinned one).
enum class SystemIcon { Information, Warning, Error };
void systemMessageBox(const QString &caption, const QString &text, SystemIcon icon);

// Starts `program` with one argument, detached; false when it could not be started.
bool openWithProgram(const QString &program, const QString &argument);
// Starts the program a setting names (`settingKey`, "Programs/Calculator"), with one argument;
// when it cannot be started, says so in the information box, naming the program and the setting.
void openConfiguredProgram(const QString &program, const QString &settingKey, const QString &argument);

// The system's file dialogs: the chosen file's path, or empty when cancelled. `filter` is in the
// dialogs' own form ("Name (patterns)"); the patterns in its last parentheses are not shown, so
// "All files (*.db3) (*)" shows as "All files (*.db3)" and lists every file. Saving onto an
// existing file is not questioned.
enum class FileDialogKind { Open, Save };
QString chooseFile(FileDialogKind kind, const QString &caption, const QString &startPath,
                   const QString &filter);

// Test hooks, so that tests never wait on a modal window: when set, the hook answers instead of
// a window being shown.
using DialogHook = std::function<int(int kind, const QString &text)>;
void setDialogHook(DialogHook hook);
using SystemBoxHook = std::function<void(const QString &caption, const QString &text, SystemIcon icon)>;
void setSystemBoxHook(SystemBoxHook hook);
using ShellHook = std::function<void(const QString &program, const QString &argument)>;
void setShellHook(ShellHook hook);
using FileDialogHook = std::function<QString(FileDialogKind kind, const QString &caption,
                                             const QString &startPath, const QString &filter)>;
void setFileDialogHook(FileDialogHook hook);

} // namespace quelvo
