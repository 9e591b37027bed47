/*
 * Backup window. The browse step proposes today's backup name in the folder of the last choice and
 * records the pick. 确定 passes the open connection and that path to the backup routine, shows a
 * message for each outcome, and closes only on success.
 */
#include "gui/maintenance/backupdialog.h"

#include "core/database/datamodule.h"
#include "core/maintenance/databackup.h"
#include "gui/kit/dialogs.h"

#include <QDate>
#include <QLineEdit>

namespace quelvo {

BackupDialog::BackupDialog(db::DataModule &dm, QWidget *parent)
    : DataFileWindow(QStringLiteral("Frm_data_bak"), QStringLiteral("数据备份"),
                     QStringLiteral("DataBakBg.png"), parent),
      dm_(dm) {
    // The backup writes to chosen_, not to the box text. Keeping the box read-only stops the box
    // from showing a path other than the one written.
    pathBox()->setReadOnly(true);
}

void BackupDialog::browseClicked() {
    const QString path =
        chooseFile(FileDialogKind::Save, QStringLiteral("数据备份"),
                   startPath(chosen_, maintenance::backupFileName(QDate::currentDate())), fileFilter());
    if (path.isEmpty())
        return;
    chosen_ = path;
    pathBox()->setText(path);
}

void BackupDialog::okClicked() {
    if (pathBox()->text().trimmed().isEmpty()) {
        showInfo(QStringLiteral("请选择备份路径！"));
        return;
    }
    // Only an outcome of Done closes the window; every other outcome keeps it open so the user can
    // choose another path.
    switch (maintenance::backupDatabase(dm_.connection, chosen_)) {
    case maintenance::BackupOutcome::Done:
        showInfo(QStringLiteral("备份成功！"));
        accept();
        break;
    case maintenance::BackupOutcome::LiveTarget:
        showInfo(QStringLiteral("不能备份到正在使用的数据文件上，请另选备份路径！"));
        break;
    case maintenance::BackupOutcome::BadTarget:
        showInfo(QStringLiteral("所选备份路径不是普通文件（或是数据库的日志文件名），请另选备份路径！"));
        break;
    case maintenance::BackupOutcome::Failed:
        showInfo(QStringLiteral("备份失败，请重试！"));
        break;
    }
}

} // namespace quelvo
