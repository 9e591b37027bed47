#pragma once
#include <QLabel>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "core/base/runvalues.h"

class QPushButton;

namespace quelvo {

namespace db {
class DataModule;
}
class ExamEntry;
class SearchWindow;
class BackupDialog;
class RestoreDialog;
class ExamDateDialog;
class PictureButton;
class QuestionBankPanel;
class CollectionPanel;
class OutlinePanel;
class SoftwareUpdate;
class TitleBar;

// The window the user works in: a title bar, a toolbar of picture buttons, four feature panels
// of which one is visible, and a status bar. Its feature state is (visible panel,
// main_function_type). It owns its panels and the dialogs its pictures open (search, backup,
// restore, exam date); the exam's windows belong to the exam entry it is given.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(db::DataModule &dm, RunValues &run, ExamEntry &exam);
    ~MainWindow() override;

    // The feature on view: "99" home, "9" question bank, "1" favourites, "2" study notes,
    // "3" wrong answers of the exam, "4" search results. The outline leaves it unchanged.
    const QString &functionType() const { return main_function_type; }

    // The panels and the dialogs the window owns.
    QuestionBankPanel *questionBankPanel() const { return questionBankPanel_; }
    CollectionPanel *collectionPanel() const { return collectionPanel_; }
    OutlinePanel *outlinePanel() const { return outlinePanel_; }
    SoftwareUpdate *softUpdate() const { return softUpdate_; }
    SearchWindow *searchWindow() const { return Frm_Problem_Search; }
    BackupDialog *backupWindow() const { return Frm_data_bak; }
    RestoreDialog *restoreWindow() const { return Frm_data_huiF; }
    ExamDateDialog *dateWindow() const { return Frm_SetDate; }

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void FormCreate();
    void FormShow();
    // The subject (title and update address), the exam countdown and the number of questions,
    // from the bank.
    void showBankData();
    void layoutFrame();
    void statePicture(PictureButton *b, const QString &suffix);
    void wireToolButton(PictureButton *b);
    void wireHomePicture(PictureButton *b);
    void openQuestionBankPanel();

    void hideAllPanel();
    void showPanel(QWidget *panel);
    // Clears the collection panel's page.
    void initPanel();

    // Handlers of the controls.
    void Img_HomePageClick();
    void imgMaxClick();
    void imgMinClick();
    void imgCloseClick();
    void Label2Click();
    // The date window saved a new exam date: the countdown follows it.
    void examDateSaved(const QDateTime &exam);
    // Question-bank panel: the subject tree and the chapter list of the selected section.
    void Img_KaoSTKClick();
    void Img_MnksClick();
    // Collection panel: favourites, notes and wrong answers of the exam.
    void Img_MySCClick();
    void img_study_notesClick();
    void Img_ErrorProblemClick();
    void Img_ProblemSearchClick();
    // The simulated exam: its login window, or the exam window while one is open.
    void ImgPeopleMachineClick();
    // Outline panel: the exam outline and the text of its leaves (main_function_type unchanged).
    void Img_KaoSTGClick();
    // Backup and restore windows (home-panel pictures 数据备份 and 数据还原).
    void Image1Click();
    void Image12Click();
    // Update check: once, a second after the window is first shown, and on the button 软件升级.
    void Timer2Timer();
    void Img_SoftUpdateClick();
    // The home panel's study card: answered questions, accuracy, reviews due today, mastered.
    void showStudy();
    // 错题重练: the chapters of the open mistakes to choose from, then their window; a message when
    // there are none.
    void btnMistakesClick();
    // 今日复习: the review window on the questions due today, or a message when none is.
    void btnReviewClick();

    db::DataModule &dm_;
    RunValues &run_;
    ExamEntry &exam_;
    QString main_function_type;

    TitleBar *titleBar_;
    QWidget *rzpnlTop, *pnlTool, *Pnl_Bottom, *StatusBar1;
    QLabel *Label1, *lbl_showDate, *Label2;
    QLabel *statusPanels[4];
    PictureButton *imgMin, *imgMax, *imgClose;
    PictureButton *Img_HomePage, *Img_KaoSTK, *Img_KaoSTG, *Img_MySC, *ImgPeopleMachine, *Img_ProblemSearch,
        *Img_ErrorProblem, *Img_SoftUpdate;
    PictureButton *img_study_notes, *Img_phone, *on_line_problem, *Image1, *Image12, *Img_Mnks, *Image14,
        *Image15;
    QWidget *rzpnlMain_Home, *rzpnlKaoSDG, *rzpnlKaoSProblem, *rzpnlCommon;
    QLabel *lblStudyProgress_, *lblStudyDue_, *lblMistakes_;
    QPushButton *btnReview_, *btnMistakes_;
    QuestionBankPanel *questionBankPanel_;
    CollectionPanel *collectionPanel_;
    OutlinePanel *outlinePanel_;
    SoftwareUpdate *softUpdate_;
    // The update check's one-second delay ("Timer2").
    QTimer Timer2{this};
    SearchWindow *Frm_Problem_Search;
    BackupDialog *Frm_data_bak;
    RestoreDialog *Frm_data_huiF;
    ExamDateDialog *Frm_SetDate;
    bool shown_ = false;
};

// Proc_Screen: the right mouse button does nothing anywhere in the application.
void installProcScreen();

} // namespace quelvo
