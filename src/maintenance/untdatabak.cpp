/*
 * Backup window. The browse step picks a target with a save dialog that proposes a name stamped
 * with today's date. The confirm step passes the open connection and chosen_ to
 * maintenance::backupDatabase and shows a separate message for each of its four outcomes. Only
 * success closes the window.
 */
#include "maintenance/untdatabak.h"

#include "database/dm_sqlite.h"
#include "maintenance/databackup.h"
#include "ui/publicunit.h"

#include <QDate>
#include <QLineEdit>

namespace quelvo {

TFrm_data_bak::TFrm_data_bak(db::TDm_Sqlite &dm, QWidget *parent)
    : TDataFileWindow(QStringLiteral("Frm_data_bak"), QStringLiteral("数据备份"),
                      QStringLiteral("DataBakBg.png"), parent),
      dm_(dm) {
    // The box is read-only, so its text can only come from the dialog and always matches chosen_.
    pathBox()->setReadOnly(true);
}

void TFrm_data_bak::SpeedButton1Click() {
    const QString path =
        FileDialog(FileDialogKind::Save, QStringLiteral("数据备份"),
                   startPath(chosen_, maintenance::backupFileName(QDate::currentDate())), fileFilter());
    // A cancelled dialog leaves both chosen_ and the box unchanged.
    if (path.isEmpty())
        return;
    chosen_ = path;
    pathBox()->setText(path);
}

void TFrm_data_bak::SpeedButton2Click() {
    if (pathBox()->text().trimmed().isEmpty()) {
        InfoDlg(QStringLiteral("请选择备份路径！"));
        return;
    }
    // The box is tested only for emptiness; chosen_ is the path actually written.
    switch (maintenance::backupDatabase(dm_.UniConnection_Vx, chosen_)) {
    case maintenance::BackupOutcome::Done:
        InfoDlg(QStringLiteral("备份成功！"));
        accept();
        break;
    case maintenance::BackupOutcome::LiveTarget:
        InfoDlg(QStringLiteral("不能备份到正在使用的数据文件上，请另选备份路径！"));
        break;
    case maintenance::BackupOutcome::BadTarget:
        InfoDlg(QStringLiteral("所选备份路径不是普通文件（或是数据库的日志文件名），请另选备份路径！"));
        break;
    case maintenance::BackupOutcome::Failed:
        InfoDlg(QStringLiteral("备份失败，请重试！"));
        break;
    }
}

} // namespace quelvo
