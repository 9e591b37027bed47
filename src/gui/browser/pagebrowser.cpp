#include "gui/browser/pagebrowser.h"

#include "core/base/apppath.h"
#include "core/base/settings.h"
#include "core/pages/markup.h"
#include "core/pages/pagepolicy.h"
#include "core/pages/pageshell.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QMutex>
#include <QPageLayout>
#include <QPageSize>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <memory>
#include <tuple>
#include <utility>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace quelvo::pages {

namespace {

// The application's page scripts, from the resource they are built into (pages/scripts), each
// read once.
QString pageScript(const char *name) {
    static QHash<QString, QString> loaded;
    const QString key = QString::fromLatin1(name);
    auto it = loaded.constFind(key);
    if (it == loaded.constEnd()) {
        QFile f(QStringLiteral(":/pagescripts/%1.js").arg(key));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("page script %s is missing from the build", name);
        it = loaded.insert(key, QString::fromUtf8(f.readAll()));
    }
    return *it;
}

constexpr const char *kScheme = "quelvo";
// The text of a call of the application's page function `function` with `args` (as JSON). A
// document without the application's functions (none loaded yet) gives null.
QString callText(const QString &function, const QVariantList &args) {
    return QStringLiteral("window.quelvo ? quelvo.%1.apply(null, %2) : null")
        .arg(function, QString::fromUtf8(
                           QJsonDocument(QJsonArray::fromVariantList(args)).toJson(QJsonDocument::Compact)));
}

// The application's scripts of its own world, in one source: its functions first, then what
// runs on every page (choice lists, reading aids).
QString applicationScripts() {
    QString source;
    for (const char *name : {"quelvo", "page", "theme", "policy", "keys", "choice-lists", "reading"})
        source += pageScript(name) + QLatin1Char('\n');
    return source;
}

// How long a command waits for its page values before it goes on without them.
constexpr int kValueTimeoutMs = 5000;

// Serves the pages of all browsers from memory, so a page has no size limit.
class PageStore : public QWebEngineUrlSchemeHandler {
public:
    static PageStore &instance() {
        static PageStore *store = [] {
            auto *s = new PageStore;
            QWebEngineProfile::defaultProfile()->installUrlSchemeHandler(kScheme, s);
            return s;
        }();
        return *store;
    }
    QString put(const QByteArray &bytes) {
        QMutexLocker lock(&mutex_);
        const QString key = QStringLiteral("%1://page/%2/").arg(QLatin1String(kScheme)).arg(++counter_);
        pages_.insert(key, bytes);
        return key;
    }
    void drop(const QString &key) {
        QMutexLocker lock(&mutex_);
        pages_.remove(key);
    }
    void requestStarted(QWebEngineUrlRequestJob *job) override {
        const QUrl url = job->requestUrl();
        QString key = url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
        QByteArray bytes;
        bool found;
        {
            QMutexLocker lock(&mutex_);
            found = pages_.contains(key);
            bytes = pages_.value(key);
        }
        if (!found) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto *buffer = new QBuffer(job);
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        job->reply(QByteArray(kPageContentType), buffer);
    }

private:
    QMutex mutex_;
    QHash<QString, QByteArray> pages_;
    quint64 counter_ = 0;
};

// No real-time connection from a page: WebRTC's constructors are taken from every frame's main
// world as it is created, before any script of the page runs (no page policy governs WebRTC).
// The script is pages/scripts/no-real-time.js.

// The page's own event handlers. The page policy lets no inline handler run (a question's text
// could carry any), so this script, from the main world before any of the page's scripts, runs
// the handler attributes the markup writes in their place: an attribute of one of the closed set
// of forms below is carried out as it would run, with the page's own grading functions; any
// other attribute does nothing. The handlers run in the order the engine would run them, from
// the event's target up to the document, ahead of every other listener. Also: the old
// "document.selection.empty()" works, and no context menu opens.
// The script is pages/scripts/handlers.js.

// The layer's own stylesheet, adopted by every document at its creation (the page text is left
// as it is). A question block off screen is neither styled nor laid out until it comes near the
// view; until then it counts with an estimated height, and once drawn with its real one. A long
// chapter page so costs the engine about what its first screen costs.
// The script is pages/scripts/layout.js.

// The page's Content-Security-Policy (pages/pagepolicy) is put in a meta element at the head of
// the document as the parser creates it, before any of the page's scripts runs, from the
// application's own script world. The served page stays as it was built.
// The script is pages/scripts/policy.js.

// A graded choice list (the B-type items: `<select … onchange="B_radio_select(this)"
// id="problem_<id>">` followed by the item's "<number>、" text) sends no command of its own. Once
// the page's handler has graded the choice, this sends the "stat" command a graded option sends,
// so the window's card and records follow a B-type answer like any other.
// The script is pages/scripts/choice-lists.js.

// Reading comfort, from the application's own script world (the page text is untouched):
//  - the shared stem of a case (a "font-size:18px" block that is not a heading, followed by its
//    sub-questions' boxes) stays at the top of the view while its sub-questions are on screen:
//    the stem and its boxes are gathered in a section of their own, in which the stem sticks;
//  - the B-type choice lists are drawn large enough to hit.
// The script is pages/scripts/reading.js.

// The page themes: rules over the page's own (every one !important, since the question markup
// colours its boxes and answer blocks in style attributes). The right and wrong colours are the
// answer card's, outside the page; the answer blocks stay apart from the question boxes.
const char *kEyeCareCss = "html,body{background:#f3ead3 !important;color:#3e3a30 !important;}"
                          ".quelvo-stem{background:#f3ead3 !important;}"
                          ".wk{background:#f8f1df !important;border-color:#cbbd95 !important;}"
                          ".wk:hover{background:#efe3c3 !important;}"
                          ".Answer{background:#e6f0dc !important;color:#2f3a28 !important;}";
const char *kNightCss =
    ":root{color-scheme:dark;}html,body{background:#1d1f23 !important;color:#d5d7db !important;}"
    ".quelvo-stem{background:#1d1f23 !important;}"
    ".wk{background:#25282d !important;border-color:#3d434d !important;color:#d5d7db !important;}"
    ".wk:hover{background:#2c3036 !important;}"
    ".Answer{background:#17303f !important;color:#cde3f0 !important;}"
    "select,textarea{background:#2c3036 !important;color:#d5d7db !important;border-color:#4a515c !important;}"
    "a{color:#8ab4f8 !important;}";
// Puts the theme's rules in a style element of the document as soon as it has a head (replacing
// an earlier one), from the application's own script world.
// The script is pages/scripts/theme.js.

// Answering from the keyboard (see setKeyAnswering), from the application's own script world:
// the page's markup stays as built. The question box (".wk") nearest the top of the view is the
// current one, outlined; the keys act on it as the mouse would, by clicking its own controls.
// The script is pages/scripts/keys.js.

// Tells every browser that the look changed; keeps the current look read once.
class LookNotifier : public QObject {
    Q_OBJECT
public:
    static LookNotifier &instance() {
        static LookNotifier *n = new LookNotifier;
        return *n;
    }
    double zoom = prefs::pageZoom();
    prefs::PageTheme theme = prefs::pageTheme();
signals:
    void changed();
};

QString themeCss(prefs::PageTheme t) {
    switch (t) {
    case prefs::PageTheme::EyeCare:
        return QString::fromLatin1(kEyeCareCss);
    case prefs::PageTheme::Night:
        return QString::fromLatin1(kNightCss);
    case prefs::PageTheme::Standard:
        break;
    }
    return QString();
}

// Returns the heap's free memory to the system. A page of a long chapter is built in strings of
// several megabytes that are freed once the page is served; without this the process would keep
// their pages for good.
void releaseFreedHeap() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

// Watches the input every page receives: right mouse button events are swallowed, and a press
// or key that reaches a browser (its view or the view's pop-ups, such as an open choice list) is
// noted as the user's, which its page's commands need.
class InputFilter : public QObject {
public:
    static void install() {
        static InputFilter *filter = [] {
            auto *f = new InputFilter;
            qApp->installEventFilter(f);
            return f;
        }();
        Q_UNUSED(filter);
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (PageBrowser *b = browserOf(watched)) {
                if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
                    return true;
                noteInput(b);
            }
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchEnd:
            if (PageBrowser *b = browserOf(watched))
                noteInput(b);
            break;
        case QEvent::ContextMenu:
            if (browserOf(watched))
                return true;
            break;
        default:
            break;
        }
        return false;
    }

private:
    static void noteInput(PageBrowser *b);
    static PageBrowser *browserOf(QObject *o) {
        for (; o; o = o->parent())
            if (auto *b = qobject_cast<PageBrowser *>(o))
                return b;
        return nullptr;
    }
};

void InputFilter::noteInput(PageBrowser *b) {
    b->lastInput_.start();
}

class BrowserPage : public QWebEnginePage {
public:
    BrowserPage(PageBrowser *owner) : QWebEnginePage(owner), owner_(owner) {}
    void detach() { owner_ = nullptr; }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override {
        return owner_ ? owner_->acceptNavigation(url, isMainFrame) : false;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int,
                                  const QString &) override {}

private:
    QPointer<PageBrowser> owner_;
};

void PageBrowser::prepareProcess() {
#ifdef __GLIBC__
    if (qEnvironmentVariableIsEmpty("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 2);
#endif
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        return;
    const bool renderNode =
        !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
    const QString backend = chooseSceneGraphBackend(Settings::sceneGraphBackend(), renderNode);
    if (!backend.isEmpty())
        qputenv("QT_QUICK_BACKEND", backend.toLatin1());
}

void PageBrowser::registerSchemes() {
    // No page policy governs WebRTC: the engine's WebRTC sends no UDP that is not proxied (and
    // there is no proxy), and each frame's WebRTC constructors are taken away as it is created
    // (no-real-time.js).
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--force-webrtc-ip-handling-policy")) {
        flags += " --force-webrtc-ip-handling-policy=disable_non_proxied_udp";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    }
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::LocalAccessAllowed | QWebEngineUrlScheme::LocalScheme |
                    QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
    QWebEngineUrlScheme::registerScheme(scheme);
}

PageBrowser::PageBrowser(QWidget *parent) : QWidget(parent) {
    PageStore::instance();
    InputFilter::install();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new QWebEngineView(this);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    page_ = new BrowserPage(this);
    // The application's functions come first: the scripts inserted later call them.
    for (const auto &[name, source, world] :
         {std::tuple{"quelvo-app", applicationScripts(), QWebEngineScript::ApplicationWorld},
          std::tuple{"quelvo-compat", pageScript("handlers"), QWebEngineScript::MainWorld},
          std::tuple{"quelvo-layout", pageScript("layout"), QWebEngineScript::MainWorld},
          std::tuple{"quelvo-no-real-time", pageScript("no-real-time"), QWebEngineScript::MainWorld}}) {
        QWebEngineScript script;
        script.setName(QString::fromLatin1(name));
        script.setSourceCode(source);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(world);
        script.setRunsOnSubFrames(qstrcmp(name, "quelvo-no-real-time") == 0); // every frame a page makes
        page_->scripts().insert(script);
    }
    setPolicy(blankPagePolicy());
    QWebEngineSettings *settings = page_->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    view_->setPage(page_);
    layout->addWidget(view_);
    connect(page_, &QWebEnginePage::loadingChanged, this, &PageBrowser::loadingChanged);

    applyLook();
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &PageBrowser::applyLook);
    // The text size keys work in every page.
    const std::pair<QKeySequence, int> keys[] = {{QKeySequence(Qt::CTRL | Qt::Key_Equal), 1},
                                                 {QKeySequence(Qt::CTRL | Qt::Key_Plus), 1},
                                                 {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal), 1},
                                                 {QKeySequence(Qt::CTRL | Qt::Key_Minus), -1},
                                                 {QKeySequence(Qt::CTRL | Qt::Key_0), 0}};
    for (const auto &[key, steps] : keys) {
        auto *shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [steps = steps] { stepPageZoom(steps); });
    }
}

void PageBrowser::applyLook() {
    const LookNotifier &look = LookNotifier::instance();
    view_->setZoomFactor(look.zoom);
    const QString script = callText(QStringLiteral("theme"), {themeCss(look.theme)});
    for (const QWebEngineScript &old : page_->scripts().find(QStringLiteral("quelvo-theme")))
        page_->scripts().remove(old);
    QWebEngineScript theme;
    theme.setName(QStringLiteral("quelvo-theme"));
    theme.setSourceCode(script);
    theme.setInjectionPoint(QWebEngineScript::DocumentCreation);
    theme.setWorldId(QWebEngineScript::ApplicationWorld);
    theme.setRunsOnSubFrames(false);
    page_->scripts().insert(theme);
    if (hasDocument_)
        page_->runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

void PageBrowser::setKeyAnswering(KeyAnswering mode) {
    for (const QWebEngineScript &old : page_->scripts().find(QStringLiteral("quelvo-keys")))
        page_->scripts().remove(old);
    if (mode == KeyAnswering::None)
        return;
    QWebEngineScript keys;
    keys.setName(QStringLiteral("quelvo-keys"));
    keys.setSourceCode(callText(QStringLiteral("keys"), {mode == KeyAnswering::Exam}));
    keys.setInjectionPoint(QWebEngineScript::DocumentCreation);
    keys.setWorldId(QWebEngineScript::ApplicationWorld);
    keys.setRunsOnSubFrames(false);
    page_->scripts().insert(keys);
}

double PageBrowser::zoom() const {
    return view_->zoomFactor();
}

void PageBrowser::setPageZoom(double zoom) {
    LookNotifier &look = LookNotifier::instance();
    prefs::setPageZoom(zoom);
    look.zoom = prefs::pageZoom();
    emit look.changed();
}

void PageBrowser::stepPageZoom(int steps) {
    setPageZoom(steps == 0 ? 1.0 : prefs::zoomStep(LookNotifier::instance().zoom, steps));
}

void PageBrowser::setPageTheme(prefs::PageTheme theme) {
    LookNotifier &look = LookNotifier::instance();
    prefs::setPageTheme(theme);
    look.theme = prefs::pageTheme();
    emit look.changed();
}

PageBrowser::~PageBrowser() {
    commands_.clear();
    arrived_.clear();
    // Nothing the engine reports during teardown may reach this half-destroyed object.
    disconnect(page_, nullptr, this, nullptr);
    page_->detach();
    delete view_;
    delete page_;
    if (!pageKey_.isEmpty())
        PageStore::instance().drop(pageKey_);
    // The window around this browser is still being taken apart: its heap goes back to the
    // system once that is done.
    QTimer::singleShot(0, qApp, [] { releaseFreedHeap(); });
}

void PageBrowser::startLoad(const QUrl &url) {
    readyState_ = 1;
    loading_ = url;
    onLoaded_.clear(); // scripts meant for the page being replaced
    page_->load(url);
}

void PageBrowser::call(const QString &function, const QVariantList &args) {
    page_->runJavaScript(callText(function, args), QWebEngineScript::ApplicationWorld);
}

void PageBrowser::callWhenLoaded(const QString &function, const QVariantList &args) {
    if (readyState_ == 4)
        call(function, args);
    else
        onLoaded_ << callText(function, args);
}

void PageBrowser::setPolicy(const QString &policy) {
    for (const QWebEngineScript &old : page_->scripts().find(QStringLiteral("quelvo-policy")))
        page_->scripts().remove(old);
    QWebEngineScript script;
    script.setName(QStringLiteral("quelvo-policy"));
    script.setSourceCode(callText(QStringLiteral("policy"), {policy}));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    page_->scripts().insert(script);
}

void PageBrowser::Navigate(const QString &address) {
    targets_ = CommandTargets();
    setPolicy(blankPagePolicy());
    startLoad(QUrl(address));
}

void PageBrowser::loadBytes(const QByteArray &bytes, const CommandTargets &targets) {
    targets_ = targets;
    setPolicy(pagePolicy(bytes));
    const QString old = pageKey_;
    pageKey_ = PageStore::instance().put(bytes);
    startLoad(QUrl(pageKey_));
    if (!old.isEmpty())
        PageStore::instance().drop(old);
}

QString PageBrowser::LocationURL() const {
    return page_->url().toString();
}

void PageBrowser::loadingChanged(const QWebEngineLoadingInfo &info) {
    // Only the end of the load we started counts: a cancelled page command, or a load that a
    // newer one replaced, ends with another address or as stopped.
    if (readyState_ == 4 || info.url() != loading_)
        return;
    if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus &&
        info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
        return;
    readyState_ = 4;
    hasDocument_ = true;
    // The engine holds the document now: the served bytes are no longer needed, and the heap
    // the page was built in goes back to the system.
    if (!pageKey_.isEmpty() && info.url() == QUrl(pageKey_)) {
        PageStore::instance().drop(pageKey_);
        pageKey_.clear();
        releaseFreedHeap();
    }
    // Calls waiting for this page run on it now, before anything else is sent to it.
    for (const QString &code : std::exchange(onLoaded_, {}))
        page_->runJavaScript(code, QWebEngineScript::ApplicationWorld);
    // Announced from the event loop, not from inside the engine's own task.
    const QString url = info.url().toString();
    QMetaObject::invokeMethod(
        this, [this, url] { emit DocumentComplete(url); }, Qt::QueuedConnection);
}

bool PageBrowser::acceptNavigation(const QUrl &url, bool isMainFrame) {
    if (!isMainFrame)
        return true;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String(kScheme) || scheme == QLatin1String("about") ||
        scheme == QLatin1String("data"))
        return true;
    const QString text = url.toString();
    if (url.hasFragment()) {
        const QUrl bare = url.adjusted(QUrl::RemoveFragment | QUrl::StripTrailingSlash);
        if (bare == page_->url().adjusted(QUrl::RemoveFragment | QUrl::StripTrailingSlash))
            return true; // an anchor of the page itself
        // "document.location.href = '#x'" resolves against the page's base folder; keep the
        // user on the page and move to the anchor instead.
        if (bare == QUrl::fromLocalFile(AppPath()).adjusted(QUrl::StripTrailingSlash)) {
            // Setting the hash it already has would not move the page (the same card button
            // pressed again after scrolling away), so then the anchor is scrolled to directly.
            call(QStringLiteral("jumpTo"), {url.fragment()});
            return false;
        }
    }
    // A command is the page's answer to the user: one that comes without a click or key the view
    // received just before (a script acting on its own) is dropped.
    if (!lastInput_.isValid() || lastInput_.elapsed() > kUserInputMs)
        return false;
    // Parsed and read from the event loop: the engine is inside its own navigation callback now.
    arrived_.push_back(url.toString());
    if (!readScheduled_) {
        readScheduled_ = true;
        QMetaObject::invokeMethod(this, &PageBrowser::readCommands, Qt::QueuedConnection);
    }
    return false;
}

void PageBrowser::readCommands() {
    readScheduled_ = false;
    while (!arrived_.empty()) {
        const QString url = arrived_.front();
        arrived_.pop_front();
        const std::optional<PageCommand> cmd = parser_ ? parser_(url) : std::nullopt;
        if (!cmd)
            continue; // no command of this window: the navigation is simply dropped
        if (!targets_.allows(*cmd))
            continue; // a malformed command, or one for a question the page was not built with
        const QStringList ids = valueIds(*cmd);
        const quint64 seq = ++nextSeq_;
        commands_.push_back(Pending{seq, *cmd, ids.isEmpty()});
        if (ids.isEmpty())
            continue;
        // All values of the command in one call, in the application's own script world (the
        // page's scripts cannot stand in for the DOM functions it uses). Calls and their answers
        // keep their order.
        QPointer<PageBrowser> self(this);
        page_->runJavaScript(callText(QStringLiteral("readValues"), {QVariant(ids)}),
                             QWebEngineScript::ApplicationWorld, [self, seq](const QVariant &result) {
                                 if (self)
                                     self->valuesRead(seq, result);
                             });
        // A page that never answers (its renderer gone) must not hold back later commands.
        QTimer::singleShot(kValueTimeoutMs, this, [this, seq] { valuesRead(seq, QVariant()); });
    }
    deliverCommands();
}

void PageBrowser::valuesRead(quint64 seq, const QVariant &result) {
    for (Pending &p : commands_) {
        if (p.seq != seq)
            continue;
        if (p.ready)
            return; // answered already (or timed out)
        p.ready = true;
        const QVariantList list = result.toList();
        const int wanted = int(valueIds(p.cmd).size());
        p.cmd.valuesFound = list.size() == wanted;
        for (int i = 0; i < wanted; ++i) {
            const QVariantList pair = i < list.size() ? list[i].toList() : QVariantList();
            const bool found = pair.size() == 2 && pair[0].toBool();
            p.cmd.values << (found ? pair[1].toString() : QString());
            p.cmd.valuesFound = p.cmd.valuesFound && found;
        }
        break;
    }
    // Handed over from the event loop, not from inside the engine's callback: a handler may show
    // a modal box, and what it throws reaches the application's error display.
    QMetaObject::invokeMethod(this, &PageBrowser::deliverCommands, Qt::QueuedConnection);
}

void PageBrowser::deliverCommands() {
    if (delivering_)
        return; // the running handler's loop picks up the rest
    QPointer<PageBrowser> self(this);
    delivering_ = true;
    // Also when a handler fails: the next command must still be delivered.
    struct Done {
        QPointer<PageBrowser> &self;
        ~Done() {
            if (!self)
                return;
            self->delivering_ = false;
            if (!self->commands_.empty() && self->commands_.front().ready)
                QMetaObject::invokeMethod(self.data(), &PageBrowser::deliverCommands, Qt::QueuedConnection);
        }
    } done{self};
    while (self && !commands_.empty() && commands_.front().ready) {
        const PageCommand cmd = std::move(commands_.front().cmd);
        commands_.pop_front();
        emit commandArrived(cmd);
    }
}

QString PageBrowser::jsString(const QString &text) {
    return pages::jsString(text);
}

QVariant PageBrowser::evaluate(const QString &code, int timeoutMs, QWebEngineScript::ScriptWorldId world) {
    struct State {
        bool done = false;
        QVariant value;
        QEventLoop loop;
    };
    auto state = std::make_shared<State>();
    QPointer<PageBrowser> self(this);
    page_->runJavaScript(code, world, [state](const QVariant &v) {
        state->value = v;
        state->done = true;
        state->loop.quit();
    });
    if (!state->done) {
        QTimer::singleShot(timeoutMs, &state->loop, &QEventLoop::quit);
        connect(this, &QObject::destroyed, &state->loop, &QEventLoop::quit);
        // When this wait starts inside the delivery of posted events (a queued call), the engine's
        // own work item may already sit in that delivery's queue, and the nested loop would not
        // be woken for it; the engine then stalls until the wait ends. Delivering posted events
        // from a timer keeps the engine running.
        QTimer pump;
        connect(&pump, &QTimer::timeout, &state->loop, [] { QCoreApplication::sendPostedEvents(); });
        pump.start(5);
        state->loop.exec();
    }
    if (!self)
        return QVariant();
    return state->value;
}

QString PageBrowser::getValue(const QString &id) {
    // Not a handler's way to read: see PageCommand::values.
    const QVariantList pair = evaluate(callText(QStringLiteral("readValues"), {QVariant(QStringList{id})}),
                                       10000, QWebEngineScript::ApplicationWorld)
                                  .toList()
                                  .value(0)
                                  .toList();
    return pair.value(1).toString();
}

void PageBrowser::setValue(const QString &id, const QString &value) {
    call(QStringLiteral("setValue"), {id, value});
}

void PageBrowser::printToPdf(const QString &path, std::function<void(bool)> done) {
    auto *once = new QObject(this);
    connect(page_, &QWebEnginePage::pdfPrintingFinished, once,
            [once, done = std::move(done)](const QString &, bool ok) {
                once->deleteLater();
                done(ok);
            });
    page_->printToPdf(path, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                        QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
}

void PageBrowser::print(QPrinter *printer, std::function<void(bool)> done) {
    auto *once = new QObject(this);
    connect(view_, &QWebEngineView::printFinished, once, [once, done = std::move(done)](bool ok) {
        once->deleteLater();
        done(ok);
    });
    view_->print(printer);
}

void PageBrowser::execScript(const QString &code) {
    page_->runJavaScript(code);
}

} // namespace quelvo::pages

#include "pagebrowser.moc"
