#pragma once
// The common frame of the backup and restore windows: a small framed window over its background
// picture (the label 数据备份文件 and the explanation are part of the picture), the path box, a
// browse button over the picture's "…" box, and "确定" / "取消".
#include <QDialog>

class QLineEdit;
class QToolButton;

namespace quelvo {

class TDataFileWindow : public QDialog {
    Q_OBJECT
public:
    // The filter of both file dialogs: one entry, shown as "All files (*.db3)", listing every
    // file (backups carry no extension).
    static QString fileFilter();

    QLineEdit *Edit1;
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3;

    virtual void SpeedButton1Click() = 0;
    virtual void SpeedButton2Click() = 0;
    void SpeedButton3Click() { reject(); }

protected:
    TDataFileWindow(const QString &objectName, const QString &caption, const QString &background,
                    QWidget *parent);
    void showEvent(QShowEvent *e) override;
    // Where a file dialog starts: `fileName` in the folder of `last` (the home folder when there is
    // no last choice); without a file name, `last` itself.
    static QString startPath(const QString &last, const QString &fileName);
};

} // namespace quelvo
