/*
 * Restore window. Browsing stores every dialog choice in lastChosen_ so the next dialog starts
 * there. Only a file that passes carriesBackupMark becomes source_ and fills Edit1. Confirming
 * hands source_ to restoreDatabase and maps its outcome to a message, adding the reason when the
 * file is refused.
 */
#include "maintenance/untdatahuif.h"

#include "database/dm_sqlite.h"
#include "maintenance/databackup.h"
#include "ui/publicunit.h"

#include <QLineEdit>

namespace quelvo {

TFrm_data_huiF::TFrm_data_huiF(db::TDm_Sqlite &dm, QWidget *parent)
    : TDataFileWindow(QStringLiteral("Frm_data_huiF"), QStringLiteral("数据还原"),
                      QStringLiteral("DataHuiFBg.png"), parent),
      dm_(dm) {}

void TFrm_data_huiF::SpeedButton1Click() {
    const QString path = FileDialog(FileDialogKind::Open, QStringLiteral("数据还原"),
                                    startPath(lastChosen_, QString()), fileFilter());
    if (path.isEmpty())
        return;
    lastChosen_ = path;
    // A refused file leaves source_ and Edit1 untouched, so an earlier accepted file stays the one
    // that gets restored.
    if (!maintenance::carriesBackupMark(path)) {
        InfoDlg(QStringLiteral("请恢复您备份的文件！"));
        return;
    }
    source_ = path;
    Edit1->setText(path);
}

void TFrm_data_huiF::SpeedButton2Click() {
    if (Edit1->text().trimmed().isEmpty()) {
        InfoDlg(QStringLiteral("请选择恢复路径！"));
        return;
    }
    const maintenance::RestoreResult r = maintenance::restoreDatabase(dm_, source_);
    switch (r.outcome) {
    case maintenance::RestoreResult::Restored:
        // The installation lock is renewed only after a successful restore, and before the success
        // message.
        renewInstallationLock();
        InfoDlg(QStringLiteral("成功恢复数据！"));
        accept();
        break;
    case maintenance::RestoreResult::NotABank:
        // The reason follows the fixed text on a new line.
        InfoDlg(QStringLiteral("请恢复您备份的文件！\r") + r.reason);
        break;
    case maintenance::RestoreResult::Failed:
        InfoDlg(QStringLiteral("恢复失败，请重试!"));
        break;
    }
}

} // namespace quelvo
