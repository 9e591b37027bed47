/*
 * Prepares the bank and opens the data module at start-up, and installs Qt's Chinese translations.
 * startDataModule runs in a fixed order: it makes sure the user's bank copy exists, clears restore
 * leftovers, takes over a newer shipped bank when the user's copy is in use, opens the module, and
 * then checks whether the bank can be written. A failure before the module is open ends with one
 * error message and false. A failed update or a read-only bank only brings a warning, and the run
 * goes on.
 */
#include "gui/shell/startup.h"

#include "core/base/apppath.h"
#include "core/base/processlog.h"
#include "core/database/datamodule.h"
#include "core/maintenance/bankupdate.h"
#include "core/maintenance/databackup.h"
#include "gui/kit/dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <unistd.h>

namespace quelvo {

bool startDataModule(db::DataModule &dm, const std::function<void()> &beforeUpdate) {
    // What an interrupted restore left beside the bank goes first.
    // A system-wide installation that users cannot write: the user's own copy of the bank.
    QString copyError;
    // A failed copy stops start-up before anything touches the bank, and copyError holds the text
    // that is shown.
    if (!prepareUserBank(&copyError)) {
        systemMessageBox(QStringLiteral("Quelvo"), copyError, SystemIcon::Error);
        return false;
    }
    maintenance::removeRestoreLeftovers(bankFile());
    // A newer shipped bank: the user's records move to a fresh copy of it.
    if (usesUserBank() && maintenance::updateMayBeDue(shippedBankFile(), bankFile())) {
        // beforeUpdate defaults to an empty std::function, and calling an empty one would throw
        // std::bad_function_call.
        if (beforeUpdate)
            beforeUpdate();
        const maintenance::BankUpdate update = maintenance::updateUserBank(shippedBankFile(), bankFile());
        // Only a failed update leaves the shipped bank unremembered.
        if (update.outcome != maintenance::BankUpdate::Failed)
            maintenance::rememberShipped(shippedBankFile(), bankFile());
        // The original bank and its records stay in use, and start-up goes on to open the module.
        if (update.outcome == maintenance::BankUpdate::Failed) {
            ProcessLog(QStringLiteral("bank update failed: ") + update.reason);
            systemMessageBox(QStringLiteral("Quelvo"),
                             QStringLiteral("题库更新没有完成，仍使用原来的题库和您的全部记录。"),
                             SystemIcon::Warning);
        }
        // Example: with 120 records carried and 3 orphaned, the log reads "转入 120 条记录，另行保存 3
        // 条（…）". The bracketed part is left out when no record is orphaned.
        if (update.outcome == maintenance::BankUpdate::Updated) {
            renewInstallationLock(); // the lock follows the new file
            ProcessLog(QStringLiteral("题库已更新：转入 %1 条记录，另行保存 %2 条%3")
                           .arg(update.carried())
                           .arg(update.orphaned())
                           .arg(update.orphaned() > 0 ? QStringLiteral("（%1）").arg(update.orphanedText())
                                                      : QString()));
        }
        // The user is told only when some records had no matching question in the new bank.
        if (update.outcome == maintenance::BankUpdate::Updated && update.orphaned() > 0) {
            systemMessageBox(
                QStringLiteral("Quelvo"),
                QStringLiteral(
                    "题库已更新，您的记录已转入新题库。其中 %1 条记录（%2）对应的试题已不在新题库中，"
                    "已另行保存在题库文件里。")
                    .arg(update.orphaned())
                    .arg(update.orphanedText()),
                SystemIcon::Information);
        }
    }
    try {
        // Any exception while opening ends start-up with a general error message.
        dm.open();
    } catch (const std::exception &e) {
        systemMessageBox(QStringLiteral("Quelvo"), generalErrorText(e), SystemIcon::Error);
        return false;
    }
    // The path comes from the open connection, so the warning names the file that was actually
    // opened.
    const QString bank = dm.connection.database();
    // A read-only bank still returns true.
    if (!bankWritable(bank))
        systemMessageBox(
            QStringLiteral("Quelvo"),
            QStringLiteral("题库文件“%1”或其所在的文件夹是只读的：可以浏览和练习，但您的收藏、笔记、"
                           "错题和考试成绩将无法保存。")
                .arg(bank),
            SystemIcon::Warning);
    return true;
}

bool installChineseTranslations() {
    // Once a translator is installed, later calls return true without loading another.
    static bool installed = false;
    if (installed)
        return true;
    const QStringList folders{AppPath() + QStringLiteral("translations"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    // The folders are tried in order, the installation's own first, and the first one that loads
    // wins.
    for (const QString &folder : folders) {
        // Parented to qApp so that it lives as long as the application; one that fails to load is
        // deleted at once.
        auto *qt = new QTranslator(qApp);
        if (qt->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
                     folder)) {
            QCoreApplication::installTranslator(qt);
            installed = true;
            return true;
        }
        delete qt;
    }
    return false;
}

} // namespace quelvo
