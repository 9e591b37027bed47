#pragma once
// The common frame of the backup and restore windows: a small framed window over its background
// picture (the label 数据备份文件 and the explanation are part of the picture), the path box, a
// browse button over the picture's "…" box, and "确定" / "取消". Its widgets are those of its form
// (datafilewindow.ui): "Edit1", "SpeedButton1" (browse), "SpeedButton2" 确定, "SpeedButton3" 取消.
#include <QDialog>
#include <memory>

class QLineEdit;

namespace Ui {
class DataFileWindow;
}

namespace quelvo {

class DataFileWindow : public QDialog {
    Q_OBJECT
public:
    // The filter of both file dialogs: one entry, shown as "All files (*.db3)", listing every
    // file (backups carry no extension).
    static QString fileFilter();
    ~DataFileWindow() override;

protected:
    DataFileWindow(const QString &objectName, const QString &caption, const QString &background,
                   QWidget *parent);
    void showEvent(QShowEvent *e) override;
    // Where a file dialog starts: `fileName` in the folder of `last` (the home folder when there is
    // no last choice); without a file name, `last` itself.
    static QString startPath(const QString &last, const QString &fileName);
    // The path box "Edit1".
    QLineEdit *pathBox() const;
    // The browse button "SpeedButton1", "确定" "SpeedButton2" and "取消" "SpeedButton3".
    void setButtonsEnabled(bool on);

private:
    virtual void browseClicked() = 0;
    virtual void okClicked() = 0;
    void cancelClicked() { reject(); }
    std::unique_ptr<Ui::DataFileWindow> ui_;
};

} // namespace quelvo
