#pragma once
// The note window: the question for reference, the note editor, save and close.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace quelvo {

namespace db {
class TDm_Sqlite;
}
namespace pages {
class TWebBrowser;
}

class TFrm_Notes : public QDialog {
    Q_OBJECT
public:
    // The question, its type code and chapter come from the page that opens the window.
    TFrm_Notes(db::TDm_Sqlite &dm, qint64 questionId, qint64 levelType, qint64 chapter,
               QWidget *parent = nullptr);

    void SpeedButton1Click(); // 确定: stores the note, the window stays open
    void SpeedButton2Click(); // 取消

    pages::TWebBrowser *WebBrowser1;
    QPlainTextEdit *Memo1;
    QPushButton *SpeedButton1, *SpeedButton2;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void FormShow();
    db::TDm_Sqlite &dm_;
    qint64 id_, type_, chapter_;
    bool shown_ = false;
};

} // namespace quelvo
