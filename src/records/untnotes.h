#pragma once
// The note window: the question for reference, the note editor, save and close. Its widgets are
// those of its form (untnotes.ui): "WebBrowser1", "Memo1", "SpeedButton1" 确定, "SpeedButton2" 取消.
#include <QDialog>
#include <memory>

namespace Ui {
class TFrm_Notes;
}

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

    ~TFrm_Notes() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void SpeedButton1Click(); // 确定: stores the note, the window stays open
    void SpeedButton2Click(); // 取消
    void FormShow();
    db::TDm_Sqlite &dm_;
    qint64 id_, type_, chapter_;
    std::unique_ptr<Ui::TFrm_Notes> ui_;
    bool shown_ = false;
};

} // namespace quelvo
