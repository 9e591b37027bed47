#pragma once
#include "pages/pageaccess.h"

#include <QByteArray>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <deque>

class QWebEngineView;
class QWebEngineLoadingInfo;

namespace quelvo::pages {

class BrowserPage;

// The embedded browser every question page is shown in; the only class that touches Qt
// WebEngine. It gives the windows what their pages need:
//  - pages of any size loaded from bytes (served through an internal scheme, UTF-8);
//  - a before-navigate event for page commands ("http://ctfk12" arrives as "http://ctfk12/"),
//    delivered one at a time, in the order the page sent them, after the page's script has run,
//    so reading an element's value in the handler sees what the script just set;
//  - the old page idioms: "window.location.href('…')" called as a function navigates,
//    "document.location.href = '#anchor'" scrolls within the page, document.selection.empty();
//  - no context menu and no right mouse button inside pages.
class TWebBrowser : public QWidget, public PageAccess {
    Q_OBJECT
public:
    // Registers the internal page scheme. Must run before the QApplication is created.
    static void registerSchemes();

    explicit TWebBrowser(QWidget *parent = nullptr);
    ~TWebBrowser() override;

    // Navigation to "about:blank" gives an empty document.
    void Navigate(const QString &address);
    // 0 uninitialised, 1 loading, 4 complete (3 is never reported on its own).
    int ReadyState() const { return readyState_; }
    bool Busy() const { return readyState_ < 4; }
    // True once a document (blank or loaded) is present.
    bool HasDocument() const { return hasDocument_; }
    // Replaces the document by the page in `bytes` (UTF-8 HTML); its scripts become live.
    void LoadFromBytes(const QByteArray &bytes);

    // PageAccess: element "value" by id, and scripts. Reads wait for the page's answer; they
    // are safe in a page-command handler. Writes and scripts run in order, after earlier ones.
    QString getValue(const QString &id) override;
    void setValue(const QString &id, const QString &value) override;
    void execScript(const QString &code) override;
    // Runs `code` and waits for its value (tests and callers that need a result).
    QVariant evaluate(const QString &code, int timeoutMs = 10000);

    // The address of the current document ("about:blank" or the internal page address).
    QString LocationURL() const;
    QWebEngineView *view() const { return view_; }

    // Escapes `text` as a JavaScript string literal.
    static QString jsString(const QString &text);

signals:
    // A navigation the page asked for: the address in canonical form and a cancel flag. The
    // handler sets `cancel` for the commands it recognises; the navigation itself is never
    // carried out (only the application's own loads and anchor jumps move the page).
    void BeforeNavigate2(const QString &url, bool &cancel);
    // The current load has finished.
    void DocumentComplete(const QString &url);

private:
    friend class BrowserPage;
    bool acceptNavigation(const QUrl &url, bool isMainFrame);
    void loadingChanged(const QWebEngineLoadingInfo &info);
    void processCommands();
    void startLoad(const QUrl &url);

    QWebEngineView *view_ = nullptr;
    BrowserPage *page_ = nullptr;
    int readyState_ = 0;
    bool hasDocument_ = false;
    QUrl loading_;
    QString pageKey_;
    std::deque<QString> commands_;
    bool processing_ = false;
    bool processScheduled_ = false;
};

} // namespace quelvo::pages
