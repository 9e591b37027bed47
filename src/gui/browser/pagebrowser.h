#pragma once
#include "core/base/preferences.h"
#include "core/pages/pageaccess.h"
#include "core/pages/pagecommand.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWebEngineScript>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>

class QWebEngineView;
class QWebEngineLoadingInfo;

class QPrinter;

namespace quelvo::pages {

class BrowserPage;

// The embedded browser every question page is shown in; the only class that touches Qt
// WebEngine. It gives the windows what their pages need:
//  - pages of any size loaded from bytes (served through an internal scheme, UTF-8);
//  - page commands: a navigation the window's parser recognises ("http://ctfk12" arrives as
//    "http://ctfk12/") is cancelled, the page values its word needs are read in one script call,
//    and the command is delivered with them, one at a time and in the order the page sent them;
//    every other navigation the page asks for is dropped;
//  - the old page idioms: "window.location.href('…')" called as a function navigates,
//    "document.location.href = '#anchor'" scrolls within the page, document.selection.empty();
//  - no context menu and no right mouse button inside pages;
//  - pages are content: they run their own scripts and show pictures of the installation, but
//    cannot connect anywhere (no XMLHttpRequest, fetch, WebSocket or beacon, so no file reads
//    by script), embed frames, objects or workers, open windows, or navigate; a script or event
//    handler that a question's text brings does not run at all (pagepolicy); and a page sends
//    only commands for the questions it was built with, each right after a click or key of the
//    user's in this browser.
class PageBrowser : public QWidget, public PageAccess {
    Q_OBJECT
public:
    // Registers the internal page scheme. Must run before the QApplication is created.
    static void registerSchemes();
    // How this process runs the engine; call before the QApplication is created. The pages are
    // drawn as the Display/SceneGraphBackend setting says for a machine with or without a GPU
    // render node (QT_QUICK_BACKEND, unless the environment names one), and the heap keeps to
    // two arenas (unless MALLOC_ARENA_MAX says otherwise): the engine's many threads would
    // otherwise each grow one, about a megabyte more for every open page.
    static void prepareProcess();

    explicit PageBrowser(QWidget *parent = nullptr);
    ~PageBrowser() override;

    // Navigation to "about:blank" gives an empty document.
    void Navigate(const QString &address);
    // 0 uninitialised, 1 loading, 4 complete (3 is never reported on its own).
    int ReadyState() const { return readyState_; }
    bool Busy() const { return readyState_ < 4; }
    // True once a document (blank or loaded) is present.
    bool HasDocument() const { return hasDocument_; }
    // Replaces the document by the page in `bytes` (UTF-8 HTML); its scripts become live. Its
    // commands are those of `targets` (the ids the page was built with); others are dropped.
    void loadBytes(const QByteArray &bytes, const CommandTargets &targets = CommandTargets());

    // Which navigations of the page are commands of this browser's window.
    using CommandParser = std::function<std::optional<PageCommand>(const QString &url)>;
    void setCommandParser(CommandParser parser) { parser_ = std::move(parser); }

    // PageAccess: writes and scripts run in order, after earlier ones; nothing waits.
    void setValue(const QString &id, const QString &value) override;
    void execScript(const QString &code) override;
    // Calls the application's page function `function` (scripts/*.js: quelvo.<function>) with
    // `args`, in the application's script world.
    void call(const QString &function, const QVariantList &args);
    // The same once the page being loaded is complete (at once when it is); a later load drops
    // it, so it never runs on another page.
    void callWhenLoaded(const QString &function, const QVariantList &args);

    // Prints the document on view to a PDF file at `path` (A4, portrait) through the engine;
    // `done(ok)` follows once the file is written or the printing failed.
    void printToPdf(const QString &path, std::function<void(bool)> done);
    // Prints the document on view on `printer`; `done(ok)` follows.
    void print(QPrinter *printer, std::function<void(bool)> done);

    // Inspection for tests and tools, never for a command handler: these wait for the page's
    // answer in a nested event loop. The element's value ("" when there is none), and the value
    // of a script.
    QString getValue(const QString &id);
    QVariant evaluate(const QString &code, int timeoutMs = 10000,
                      QWebEngineScript::ScriptWorldId world = QWebEngineScript::MainWorld);

    // The address of the current document ("about:blank" or the internal page address).
    QString LocationURL() const;
    QWebEngineView *view() const { return view_; }

    // Escapes `text` as a JavaScript string literal.
    static QString jsString(const QString &text);

    // How every question page looks: the user's text size (zoom) and page theme, kept in the
    // preferences. A change reaches every open page at once and every page loaded later. Ctrl+=
    // (or Ctrl++), Ctrl+- and Ctrl+0 in any page change the size.
    static void setPageZoom(double zoom);
    static void stepPageZoom(int steps); // ±1: one 10% step; 0: back to 100%
    static void setPageTheme(prefs::PageTheme theme);
    double zoom() const;

    // Answering from the keyboard in the pages this browser loads from now on. Practice: the
    // question box nearest the top of the view is current (outlined); A–E or 1–5 choose its
    // option (a check box toggles), ↓/J and ↑/K move to the next or previous question, Space shows
    // or hides its answer, F collects it, N opens its note. Exam: A–E or 1–5 choose an option of
    // the question on the page; other keys are the window's. Typing in a text field is never
    // taken.
    enum class KeyAnswering { None, Practice, Exam };
    void setKeyAnswering(KeyAnswering mode);

signals:
    // A page command with the values its word needs. The next one waits until the handler of
    // this one has returned (a handler may show a modal box meanwhile). The navigation itself
    // is never carried out: only the application's own loads and anchor jumps move the page.
    void commandArrived(const quelvo::pages::PageCommand &cmd);
    // The current load has finished.
    void DocumentComplete(const QString &url);

private:
    friend class BrowserPage;
    friend class InputFilter;
    bool acceptNavigation(const QUrl &url, bool isMainFrame);
    void loadingChanged(const QWebEngineLoadingInfo &info);
    void readCommands();
    void valuesRead(quint64 seq, const QVariant &result);
    void deliverCommands();
    void startLoad(const QUrl &url);
    // The policy of the documents loaded from now on.
    void setPolicy(const QString &policy);
    // Puts the current zoom and theme on this browser's page and on the pages it will load.
    void applyLook();

    QWebEngineView *view_ = nullptr;
    BrowserPage *page_ = nullptr;
    int readyState_ = 0;
    bool hasDocument_ = false;
    QUrl loading_;
    QStringList onLoaded_;
    QString pageKey_;
    CommandParser parser_;
    CommandTargets targets_;
    // When the view (or one of its pop-ups) last received a press or key of the user's; a page
    // command is acted on only within kUserInputMs of it.
    QElapsedTimer lastInput_;
    static constexpr qint64 kUserInputMs = 2000;
    // Addresses the page navigated to, not yet parsed.
    std::deque<QString> arrived_;
    bool readScheduled_ = false;
    // Commands in the order sent, each waiting for its values.
    struct Pending {
        quint64 seq;
        PageCommand cmd;
        bool ready;
    };
    std::deque<Pending> commands_;
    quint64 nextSeq_ = 0;
    bool delivering_ = false;
};

} // namespace quelvo::pages
