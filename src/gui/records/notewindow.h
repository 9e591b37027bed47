#pragma once
// The note window: the question for reference, the note editor, save and close. Its widgets are
// those of its form (notewindow.ui): "WebBrowser1", "Memo1", "SpeedButton1" 确定, "SpeedButton2" 取消.
#include <QDialog>
#include <memory>

namespace Ui {
class NoteWindow;
}

namespace quelvo {

namespace db {
class DataModule;
}
namespace pages {
class PageBrowser;
}

class NoteWindow : public QDialog {
    Q_OBJECT
public:
    // The question, its type code and chapter come from the page that opens the window.
    NoteWindow(db::DataModule &dm, qint64 questionId, qint64 levelType, qint64 chapter,
               QWidget *parent = nullptr);

    ~NoteWindow() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void okClicked();     // 确定: stores the note, the window stays open
    void cancelClicked(); // 取消
    void firstShown();
    db::DataModule &dm_;
    qint64 id_, type_, chapter_;
    std::unique_ptr<Ui::NoteWindow> ui_;
    bool shown_ = false;
};

} // namespace quelvo
