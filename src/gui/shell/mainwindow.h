#pragma once
#include "core/exam/paper.h"
#include "core/practice/practiceset.h"
#include "core/records/prediction.h"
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
class SyncRunner;
class SyncWindow;
class PictureButton;
class QuestionBankPanel;
class CollectionPanel;
class OutlinePanel;
class SoftwareUpdate;
class TitleBar;

// The feature on view in the main window.
enum class MainView {
    Home,          // the home panel
    QuestionBank,  // the subject tree and the chapter list
    Favourites,    // 我的收藏
    Notes,         // 学习笔记
    ExamMistakes,  // 错题题库: the wrong answers of the exam
    SearchResults, // 试题查询
};

// The window the user works in: a title bar, a toolbar of picture buttons, four feature panels
// of which one is visible, and a status bar. Its feature state is (visible panel, view). It owns its panels
// and the dialogs its pictures open (search, backup, restore, exam date); the exam's windows belong to the
// exam entry it is given.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(db::DataModule &dm, RunValues &run, ExamEntry &exam);
    ~MainWindow() override;

    // The feature on view; the outline leaves it unchanged.
    MainView view() const { return view_; }

    // The panels and the dialogs the window owns.
    QuestionBankPanel *questionBankPanel() const { return questionBankPanel_; }
    CollectionPanel *collectionPanel() const { return collectionPanel_; }
    OutlinePanel *outlinePanel() const { return outlinePanel_; }
    SoftwareUpdate *softUpdate() const { return softUpdate_; }
    SearchWindow *searchWindow() const { return searchWindow_; }
    BackupDialog *backupWindow() const { return backupDialog_; }
    RestoreDialog *restoreWindow() const { return restoreDialog_; }
    ExamDateDialog *dateWindow() const { return examDateDialog_; }
    SyncWindow *syncWindow() const { return syncWindow_; }
    SyncRunner *syncRunner() const { return syncRunner_; }

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void build();
    void firstShown();
    // The subject (title and update address), the exam countdown and the number of questions,
    // from the bank.
    void showBankData();
    void layoutFrame();
    void statePicture(PictureButton *b, const QString &suffix);
    void wireToolButton(PictureButton *b);
    void wireHomePicture(PictureButton *b);
    void openQuestionBankPanel();

    void hideAllPanels();
    void showPanel(QWidget *panel);
    // Clears the collection panel's page.
    void clearCollectionPage();

    // Handlers of the controls.
    void homeClicked();
    void maximiseClicked();
    void minimiseClicked();
    void closeClicked();
    void examDateLinkClicked();
    // The date window saved a new exam date: the countdown follows it.
    void examDateSaved(const QDateTime &exam);
    // Question-bank panel: the subject tree and the chapter list of the selected section.
    void questionBankClicked();
    void mockExamClicked();
    // Collection panel: favourites, notes and wrong answers of the exam.
    void favouritesClicked();
    void notesClicked();
    void examMistakesClicked();
    void searchClicked();
    // The simulated exam: its login window, or the exam window while one is open.
    void examClicked();
    // Outline panel: the exam outline and the text of its leaves (the view unchanged).
    void outlineClicked();
    // Backup and restore windows (home-panel pictures 数据备份 and 数据还原).
    void backupClicked();
    void restoreClicked();
    // Update check: once, a second after the window is first shown, and on the button 软件升级.
    void checkForUpdate();
    void updateClicked();
    // The home panel's study card: answered questions, accuracy, reviews due today, mastered.
    void showStudy();
    // The plan's card over the banner: today's new questions against the target, the reviews, and
    // the score forecast of a mock paper.
    void showPlan();
    void showForecast(const records::ScoreForecast &f, exam::TitleLevel level, bool today);
    // 学习统计, whose weak chapters each open a practice of their own.
    void statisticsClicked();
    // Records came in (a sync or a records file): the home card and a collection on view follow.
    void showRecordsChanged();
    // 导出学习记录 / 导入学习记录: a records file for another computer, or one from it merged in.
    void exportRecordsClicked();
    void importRecordsClicked();
    // 错题重练: the chapters of the open mistakes to choose from, then their window; a message when
    // there are none.
    void btnMistakesClick();
    // 今日复习: the review window on the questions due today, or a message when none is.
    void btnReviewClick();
    // 组卷练习: the set dialog, then the set's window; 随机练习: 20 questions of the whole subject.
    void practiceSetClicked();
    void randomPracticeClicked();
    // Draws the request's set and opens it, or shows whenEmpty when nothing could be drawn.
    void drawAndOpenSet(const practice::SetRequest &request, const QString &title, const QString &whenEmpty);
    void openPracticeSet(const practice::SetRequest &request, std::vector<practice::SetQuestion> set,
                         const QString &title);

    db::DataModule &dm_;
    RunValues &run_;
    ExamEntry &exam_;
    MainView view_ = MainView::Home;

    TitleBar *titleBar_;
    QWidget *titleBand, *toolBar, *bottomBar, *statusBar;
    QLabel *subjectLabel, *countdownLabel, *examDateLink;
    QLabel *statusPanels[4];
    PictureButton *imgMin, *imgMax, *imgClose;
    PictureButton *homeButton, *questionBankButton, *outlineButton, *favouritesButton, *examButton,
        *searchButton, *examMistakesButton, *updateButton;
    PictureButton *notesButton, *phoneButton, *onlineQuestionsButton, *backupButton, *restoreButton,
        *mockExamButton, *homePageLinkButton, *supportChatButton;
    QWidget *homePanel, *outlinePanelArea, *questionBankArea, *collectionArea;
    QLabel *lblStudyProgress_, *lblStudyDue_, *lblMistakes_, *lblSyncStatus_;
    QLabel *lblPlan_, *lblPrediction_, *lblPredictionNote_;
    SyncRunner *syncRunner_;
    bool forecastRunning_ = false, forecastAgain_ = false;
    SyncWindow *syncWindow_;
    QPushButton *btnReview_, *btnMistakes_, *btnPracticeSet_;
    QuestionBankPanel *questionBankPanel_;
    CollectionPanel *collectionPanel_;
    OutlinePanel *outlinePanel_;
    SoftwareUpdate *softUpdate_;
    // The update check's one-second delay ("Timer2").
    QTimer updateDelay_{this};
    SearchWindow *searchWindow_;
    BackupDialog *backupDialog_;
    RestoreDialog *restoreDialog_;
    ExamDateDialog *examDateDialog_;
    bool shown_ = false;
};

// Proc_Screen: the right mouse button does nothing anywhere in the application.
void installProcScreen();

} // namespace quelvo
