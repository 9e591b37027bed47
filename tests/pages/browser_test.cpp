// The browser layer and the page shell in the real engine (offscreen).
#include "core/base/apppath.h"
#include "gui/browser/loader.h"
#include "gui/browser/pagebrowser.h"
#include "gui/kit/dialogs.h"
#include "support/guihelpers.h"
#include "support/listener.h"
#include "support/testbank.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <QWebEngineView>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace quelvo::pages;

using testsupport::waitFor;

namespace {

// Markup as the question builders produce it.
QString radioQuestion(const QString &id, const QString &right, bool stat = false) {
    QString s = QStringLiteral(
                    "<div class=\"wk\"  style=\"font-size:16px\" ><span id=problem_%1><p>1、&nbsp&nbsp题</p>"
                    "<div  style=\"DISPLAY: none\" value=\"error\" id=\"result_%1\"></div></span>")
                    .arg(id);
    // %3 is empty without `stat`, so then each radio's onclick only grades.
    for (const QString &l : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
        s += QStringLiteral("<input  style=\"cursor:hand;\" onclick=selectAnswer(this)%3 name=\"answer_%1\"  "
                            "id=\"answer_select_%1%2\" type=\"radio\" value=\"%2\" />%2、选项</br></br>")
                 .arg(id, l,
                      stat ? QStringLiteral(";window.location.href('http://stat1_%1')").arg(id) : QString());
    s += QStringLiteral(
             "<DIV style=\"DISPLAY: none;background-color:#CCE7F5\" id=answer_result_%1 class=Answer "
             "value=\"%2\">正确答案：%2</DIV></TD></TR></div>")
             .arg(id, right);
    return s;
}

// Builds a multiple-choice question: a result_ div, an empty useranswer_ div that
// selectCheckboxAnswer fills with the ticked letters, checkboxes A to C and the hidden right
// answer.
QString checkQuestion(const QString &id, const QString &right) {
    QString s =
        QStringLiteral(
            "<span id=problem_%1><div  style=\"DISPLAY: none\" value=\"error\" id=\"result_%1\"></div>"
            "</span><div id=\"useranswer_%1\" value=\"\"></div>")
            .arg(id);
    for (const QString &l : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
        s += QStringLiteral(
                 "<input  style=\"cursor:hand;\" onclick=selectCheckboxAnswer(this) name=\"answer_%1\"  "
                 "id=\"answer_select_%1%2\" type=\"checkbox\" value=\"%2\" />%2、选项</br></br>")
                 .arg(id, l);
    s += QStringLiteral(
             "<DIV style=\"DISPLAY: none\" id=answer_result_%1 class=Answer value=\"%2\">正确答案：%2</DIV>")
             .arg(id, right);
    return s;
}

QString fourButtons(const QString &id) {
    return QStringLiteral(
               "<div style=\" width:100%; margin:0px auto; text-align:right;\"><input "
               "onfocus=\"this.blur()\" "
               "class=\"button\"   id=\"display_answer_%1\" name=\"\" type=\"button\" value=\"显示答案\" "
               "onclick='showAnswer(this,\"answer_result_%1\")'; /><input onfocus=\"this.blur()\" "
               "class=\"button\"   "
               "name=\"\" id =\"scbt_%1\" onclick=\"window.location.href('http://ctfk%1')\" type=\"button\" "
               "value=\"收藏本题\" /> </div>")
        .arg(id);
}

// Holds a browser in a shown 900 by 700 window. Each command the browser emits is recorded by its
// url in `commands` and whole in `delivered`, then passed to `handler` when one is set.
class Browser : public ::testing::Test {
protected:
    testsupport::Install install;
    std::unique_ptr<QWidget> window;
    PageBrowser *wb = nullptr;
    QStringList commands;
    std::vector<quelvo::pages::PageCommand> delivered;
    std::function<void(const quelvo::pages::PageCommand &)> handler;

    void SetUp() override {
        // The install root becomes the application path, so relative pictures resolve into the
        // test's folder; TearDown clears it again.
        quelvo::setAppPathOverride(install.root());
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        wb = new PageBrowser(window.get());
        wb->resize(900, 700);
        window->show();
        using quelvo::pages::CommandWord;
        // The parser is given the five command words these tests use.
        wb->setCommandParser([](const QString &url) {
            return quelvo::pages::parsePageCommand(url, {CommandWord::Collect, CommandWord::Feedback,
                                                         CommandWord::Note, CommandWord::Stat,
                                                         CommandWord::Answer});
        });
        // Recording happens before the handler runs, so a handler that throws or closes the window
        // still leaves its command counted.
        QObject::connect(wb, &PageBrowser::commandArrived, [this](const quelvo::pages::PageCommand &cmd) {
            commands << cmd.url;
            delivered.push_back(cmd);
            if (handler)
                handler(cmd);
        });
    }
    void TearDown() override {
        // The window owns the browser, so resetting it deletes both before the path override is
        // cleared.
        window.reset();
        quelvo::setAppPathOverride(QString());
    }
    // Loads a test page; its builder is taken to have placed the command buttons and answer
    // fields of questions 1 to 100.
    void load(const QString &body, bool answerShell = false) {
        quelvo::pages::CommandTargets targets;
        // Five prefixes times 100 numbers registers 500 ids. result_31 is among them, so a missing
        // result for question 31 is the page's, not the registration's.
        for (int i = 1; i <= 100; ++i)
            for (const char *prefix : {"scbt_", "errorProblem_", "notes_", "result_", "useranswer_"})
                targets.add(QLatin1String(prefix) + QString::number(i));
        answerShell ? loadAnswerPage(wb, body, targets) : loadQuestionPage(wb, body, targets);
        // Every test waits for the ready state it treats as complete before touching the page.
        ASSERT_TRUE(waitFor([&] { return wb->ReadyState() == 4; }));
    }
    // Runs `code` in the page right after a key of the user's (a shift, which the page ignores):
    // what the page sends then counts as its answer to the user.
    void afterUserInput(const QString &code) {
        QTest::keyClick(wb->view()->focusProxy(), Qt::Key_Shift);
        wb->execScript(code);
    }
    QVariant js(const QString &code) { return wb->evaluate(code); }
    // Clicks the element with that id inside the page and fails the test, naming the id, when it
    // cannot.
    void click(const QString &id) { ASSERT_TRUE(testsupport::clickInPageId(wb, id)) << id.toStdString(); }
    // Waits until at least n commands have arrived, and returns false when waitFor gives up.
    bool waitCommands(int n) {
        return waitFor([&] { return commands.size() >= n; });
    }
};

} // namespace

TEST_F(Browser, RadioGradingSetsResultAndTheCommandCarriesIt) {
    load(radioQuestion("12", "B", true));
    EXPECT_EQ(wb->getValue(QStringLiteral("result_12")), QStringLiteral("error"));
    click(QStringLiteral("answer_select_12B"));
    ASSERT_TRUE(waitCommands(1));
    EXPECT_EQ(commands[0], QStringLiteral("http://stat1_12/"));
    // The grading the page's script had just written, the letter ticked, whether the answer is
    // shown and how the question is answered, read when the page sent the command.
    EXPECT_EQ(delivered[0].values, (QStringList{"right", "B", "", "radio"}));
    EXPECT_TRUE(delivered[0].valuesFound);
    // A second answer is graded afresh: C is wrong, so the next command carries error and C, and C
    // stays ticked.
    click(QStringLiteral("answer_select_12C"));
    ASSERT_TRUE(waitCommands(2));
    EXPECT_EQ(delivered[1].values, (QStringList{"error", "C", "", "radio"}));
    EXPECT_TRUE(js(QStringLiteral("document.getElementById('answer_select_12C').checked")).toBool());
}

TEST_F(Browser, CheckBoxAnswerIsSortedAndRecordedInTheAnswerShell) {
    load(checkQuestion("7", "AB"), true);
    // The ticked letters are kept sorted. B and then A gives AB, which matches the right answer.
    // Unticking B leaves A, graded error again.
    click(QStringLiteral("answer_select_7B"));
    EXPECT_EQ(wb->getValue(QStringLiteral("useranswer_7")), QStringLiteral("B"));
    EXPECT_EQ(wb->getValue(QStringLiteral("result_7")), QStringLiteral("error"));
    click(QStringLiteral("answer_select_7A"));
    EXPECT_EQ(wb->getValue(QStringLiteral("useranswer_7")), QStringLiteral("AB"));
    EXPECT_EQ(wb->getValue(QStringLiteral("result_7")), QStringLiteral("right"));
    click(QStringLiteral("answer_select_7B"));
    EXPECT_EQ(wb->getValue(QStringLiteral("useranswer_7")), QStringLiteral("A"));
    EXPECT_EQ(wb->getValue(QStringLiteral("result_7")), QStringLiteral("error"));
    // The exam's answer command carries the answer and its result, in that order.
    afterUserInput(QStringLiteral("window.location.href = 'http://scbt_7';"));
    ASSERT_TRUE(waitCommands(1));
    EXPECT_EQ(commands[0], QStringLiteral("http://scbt_7/"));
    EXPECT_EQ(delivered[0].values, (QStringList{QStringLiteral("A"), QStringLiteral("error")}));
}

TEST_F(Browser, DropDownGradingAndShowAnswerToggle) {
    load(
        QStringLiteral(
            "<select name=\"cars\" onchange=\"B_radio_select(this)\" id=\"problem_5\"><option value=\"daan\" "
            "selected>答案</option><option value=\"A\">A</option><option value=\"B\">B</option></select>"
            "<div style=\"DISPLAY: none\" value=\"error\" id=\"result_5\"></div>"
            "<DIV style=\"DISPLAY: none\" id=answer_result_5 value=\"B\">正确答案：B</DIV>") +
        fourButtons("5"));
    // Chooses an option by its letter in the drop-down and returns the grade that B_radio_select
    // wrote into result_5.
    auto choose = [&](const char *v) {
        EXPECT_TRUE(testsupport::chooseInList(wb, QStringLiteral("problem_5"), QLatin1Char(v[0])));
        return wb->getValue(QStringLiteral("result_5"));
    };
    EXPECT_EQ(choose("B"), QStringLiteral("right"));
    EXPECT_EQ(choose("A"), QStringLiteral("error"));

    auto display = [&] {
        return js(QStringLiteral("document.getElementById('answer_result_5').style.display")).toString();
    };
    // The button toggles: the first press shows the answer and changes its caption, and the second
    // hides the answer and restores the caption.
    click(QStringLiteral("display_answer_5"));
    EXPECT_EQ(wb->getValue(QStringLiteral("display_answer_5")), QStringLiteral("隐藏答案"));
    EXPECT_EQ(display(), QString());
    click(QStringLiteral("display_answer_5"));
    EXPECT_EQ(wb->getValue(QStringLiteral("display_answer_5")), QStringLiteral("显示答案"));
    EXPECT_EQ(display(), QStringLiteral("none"));
}

TEST_F(Browser, EmptyBodyStillCarriesScriptsAndStyles) {
    load(QString());
    // The shell's grading functions exist even with no body, so any page of questions can call
    // them.
    EXPECT_EQ(js(QStringLiteral("typeof showAnswer + typeof selectCheckboxAnswer + typeof B_radio_select"))
                  .toString(),
              QStringLiteral("functionfunctionfunction"));
    // The shell's own sheet (the layer's own sheets, "quelvo-…", aside).
    EXPECT_EQ(js(QStringLiteral("Array.from(document.styleSheets).filter(function(s){var n=s.ownerNode;"
                                "return !(n&&n.id&&n.id.indexOf('quelvo-')===0);}).length"))
                  .toInt(),
              1);
    // The body stays empty: the shell adds nothing to it.
    EXPECT_EQ(js(QStringLiteral("document.body.innerHTML.trim()")).toString(), QString());
    // Selection is suppressed, and the old way of clearing it does no harm.
    EXPECT_TRUE(
        js(QStringLiteral("var e=new Event('selectstart',{cancelable:true});document.body.dispatchEvent(e);"
                          "e.defaultPrevented"))
            .toBool());
    EXPECT_EQ(js(QStringLiteral("document.selection.empty(); 'ok'")).toString(), QStringLiteral("ok"));
}

TEST_F(Browser, FunctionCallFormIsCancelledAndPageKeepsItsTicks) {
    load(radioQuestion("12", "A") + fourButtons("12") +
         QStringLiteral("<div id=\"useranswer_31\" value=\"B\"></div>"));
    click(QStringLiteral("answer_select_12A"));
    // The button's navigation becomes a command instead of a load: the address is delivered and
    // the page stays.
    click(QStringLiteral("scbt_12"));
    ASSERT_TRUE(waitCommands(1));
    EXPECT_EQ(commands, QStringList{QStringLiteral("http://ctfk12/")});
    EXPECT_EQ(delivered[0].values, QStringList{QStringLiteral("收藏本题")}); // the button's caption
    // The page stays: the tick and the graded result are still there.
    EXPECT_TRUE(js(QStringLiteral("document.getElementById('answer_select_12A').checked")).toBool());
    EXPECT_EQ(wb->getValue(QStringLiteral("result_12")), QStringLiteral("right"));
    // The browser still shows the layer's own page, fully loaded, not the command address.
    EXPECT_TRUE(wb->LocationURL().startsWith(QStringLiteral("quelvo:")));
    EXPECT_EQ(wb->ReadyState(), 4);
    // Commands through the property form ("scbt_" + number) keep exactly one trailing character.
    afterUserInput(QStringLiteral("window.location.href = 'http://scbt_31';"));
    ASSERT_TRUE(waitCommands(2));
    EXPECT_EQ(commands[1], QStringLiteral("http://scbt_31/"));
    // Question 31's answer but no result of it on this page: the command says a value is missing.
    EXPECT_FALSE(delivered[1].valuesFound);
    // The missing result comes back as an empty string in the second slot.
    EXPECT_EQ(delivered[1].values, (QStringList{QStringLiteral("B"), QString()}));
}

TEST_F(Browser, AnchorJumpsStayOnThePageAndBlankPassesThrough) {
    QString body;
    for (int i = 1; i <= 60; ++i)
        body += QStringLiteral("<div class=\"wk\" id = point_%1 style=\"height:200px\">%1</div>").arg(i);
    load(body);
    const QString page = wb->LocationURL();
    // A fragment jump scrolls within the page instead of producing a command: point_40 sits 39
    // blocks of 200 px down, well past 2000.
    wb->execScript(QStringLiteral("document.location.href = '#point_40';"));
    ASSERT_TRUE(waitFor([&] { return js(QStringLiteral("window.scrollY")).toInt() > 2000; }));
    EXPECT_EQ(wb->LocationURL().section('#', 0, 0), page);
    EXPECT_TRUE(commands.isEmpty());
    // about:blank is let through to load, also without any command.
    wb->Navigate(QStringLiteral("about:blank"));
    ASSERT_TRUE(waitFor([&] { return wb->ReadyState() == 4; }));
    EXPECT_EQ(wb->LocationURL(), QStringLiteral("about:blank"));
    EXPECT_TRUE(commands.isEmpty());
}

TEST_F(Browser, CardJumpsOnALongPagePutTheQuestionAtTheTopWhereverThePageWasScrolled) {
    // Blocks of unequal heights, none of them the layer's estimate, and tall pictures just above
    // two targets, so a jump lands right only if the engine places off-screen blocks correctly.
    QDir(install.root()).mkpath(QStringLiteral("pictures"));
    // A 700 px tall picture, placed in blocks 899 and 998, just above the targets 900 and 999.
    QImage img(40, 700, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(install.root() + QStringLiteral("pictures/tall.png")));
    QString body;
    // Block i has 1 + i % 7 option lines, so heights vary: block 6 has seven lines and block 7 has
    // one.
    for (int i = 1; i <= 1000; ++i)
        body +=
            QStringLiteral(
                "<div class=\"wk\"  style=\"font-size:16px\" id = point_%1><p>%1、题</p>%2%3</div>")
                .arg(i)
                .arg(QStringLiteral("选项</br></br>").repeated(1 + i % 7))
                .arg(i == 899 || i == 998 ? QStringLiteral("<img src=\"pictures/tall.png\"/>") : QString());
    load(body);
    // Jumps are measured only after both pictures have their full height, so their loading no
    // longer shifts the layout.
    ASSERT_TRUE(waitFor([&] {
        return js(QStringLiteral(
                      "Array.from(document.images).every(function(i){return i.naturalHeight==700;})"))
            .toBool();
    }));
    // The page text is as it was handed over; only the layer's own sheet sets the blocks' style.
    EXPECT_EQ(js(QStringLiteral("getComputedStyle(document.getElementById('point_5')).contentVisibility")),
              QStringLiteral("auto"));
    EXPECT_EQ(js(QStringLiteral("document.getElementById('point_5').getAttribute('style')")),
              QStringLiteral("font-size:16px"));
    // The distance in px from the viewport top to a block's head; a jump counts when it is within
    // 1.5 px.
    auto headTop = [&](int n) {
        return js(QStringLiteral("document.getElementById('point_%1').getBoundingClientRect().top").arg(n))
            .toDouble();
    };
    // Waits 200 ms with events running, so that deferred layout can settle.
    auto pause = [&] {
        QElapsedTimer t;
        t.start();
        waitFor([&] { return t.elapsed() > 200; });
    };
    // The head reaches the top and stays there once the blocks around it are drawn.
    auto jump = [&](int n) {
        wb->execScript(QStringLiteral("document.location.href = '#point_%1';").arg(n));
        // Checked twice, once on reaching the top and again after the pause, so a later reflow
        // that moves the block fails the jump.
        if (!waitFor([&] { return std::abs(headTop(n)) < 1.5; }))
            return false;
        pause();
        return std::abs(headTop(n)) < 1.5;
    };
    auto scrollTo = [&](const char *where) {
        wb->execScript(QString::fromLatin1(where));
        pause();
    };
    // Jumps from the top, from the bottom, back to an earlier target and to the last blocks, to
    // cover both directions and both ends.
    EXPECT_TRUE(jump(900)) << headTop(900);
    scrollTo("window.scrollTo(0, 0)");
    EXPECT_TRUE(jump(900)) << "the same button again, after scrolling away: " << headTop(900);
    scrollTo("window.scrollTo(0, document.body.scrollHeight)");
    EXPECT_TRUE(jump(10)) << headTop(10);
    EXPECT_TRUE(jump(900)) << headTop(900);
    EXPECT_TRUE(jump(999)) << headTop(999);
    // No fragment jump produced a command.
    EXPECT_TRUE(commands.isEmpty());
}

TEST_F(Browser, AddressesThePageMakesUpNeverReplaceIt) {
    load(radioQuestion("12", "B", true));
    click(QStringLiteral("answer_select_12B")); // the user's answer, which must survive
    ASSERT_TRUE(waitCommands(1));
    const QString page = wb->LocationURL();
    // None of them loads: invalid addresses (reported empty), made-up commands, ordinary links.
    for (const char *address :
         {"http://a b/", "http://ctfk1 or 1=1", "http://example.invalid/", "javascript:void(0)"})
        afterUserInput(
            QStringLiteral("location.assign(%1);").arg(PageBrowser::jsString(QString::fromUtf8(address))));
    QElapsedTimer t;
    t.start();
    // Waits a fixed 800 ms, because there is no event to wait for when nothing should happen.
    waitFor([&] { return t.elapsed() > 800; }, 2000);
    EXPECT_EQ(wb->LocationURL(), page);
    EXPECT_TRUE(js(QStringLiteral("document.getElementById('answer_select_12B').checked")).toBool());
    EXPECT_EQ(wb->getValue(QStringLiteral("result_12")), QStringLiteral("right"));
}

TEST_F(Browser, RelativePictureLoadsFromTheInstallationFolderAndRareCharactersSurvive) {
    QDir(install.root()).mkpath(QStringLiteral("pictures"));
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(install.root() + QStringLiteral("pictures/ecg.png")));
    // The text mixes a superscript, a character outside the basic plane and symbols, to show that
    // they survive both in a value attribute and in text.
    load(QStringLiteral("<p id=\"t\" value=\"²𠀀✓\">²𠀀✓ 10<sup>9</sup>/L ℃ ≥</p><img id=\"pic\" "
                        "src=\"pictures/ecg.png\"/>"));
    // The picture's path is relative and resolves against the install folder set as the
    // application path.
    ASSERT_TRUE(waitFor(
        [&] { return js(QStringLiteral("document.getElementById('pic').naturalWidth")).toInt() == 40; }));
    EXPECT_EQ(wb->getValue(QStringLiteral("t")), QStringLiteral("²𠀀✓"));
    EXPECT_TRUE(js(QStringLiteral("document.getElementById('t').textContent"))
                    .toString()
                    .startsWith(QStringLiteral("²𠀀✓ 109/L ℃ ≥")));
    EXPECT_EQ(js(QStringLiteral("document.characterSet")).toString(), QStringLiteral("UTF-8"));
}

TEST_F(Browser, CommandsComeOneAtATimeInOrderEvenAcrossAModalHandler) {
    QString body;
    for (int i = 1; i <= 3; ++i)
        body += fourButtons(QString::number(i));
    load(body);
    int depth = 0, maxDepth = 0;
    // depth counts handler calls in progress. A maxDepth of 1 at the end proves that no command
    // reached a handler while another was still inside its modal loop.
    handler = [&](const quelvo::pages::PageCommand &cmd) {
        const QString &url = cmd.url;
        maxDepth = std::max(maxDepth, ++depth);
        if (url == QStringLiteral("http://ctfk1/")) {
            // A modal window: the page sends two more commands while it is open.
            QDialog dlg;
            // Both clicks happen before dlg.exec returns at 900 ms: this one at once and the next
            // at 300 ms, inside the modal loop.
            click(QStringLiteral("scbt_2"));
            QTimer::singleShot(300, [&] { click(QStringLiteral("scbt_3")); });
            QTimer::singleShot(900, &dlg, &QDialog::accept);
            dlg.exec();
        }
        --depth;
    };
    click(QStringLiteral("scbt_1"));
    ASSERT_TRUE(waitCommands(3));
    // The later commands arrive in click order, only after the first handler has returned.
    EXPECT_EQ(commands, (QStringList{"http://ctfk1/", "http://ctfk2/", "http://ctfk3/"}));
    EXPECT_EQ(maxDepth, 1);
}

TEST_F(Browser, AHandlerThatFailsDoesNotStopLaterCommands) {
    load(fourButtons("1") + fourButtons("2"));
    QStringList shown;
    // The system box hook collects what the general error display shows.
    quelvo::setSystemBoxHook(
        [&](const QString &, const QString &text, quelvo::SystemIcon) { shown << text; });
    handler = [&](const quelvo::pages::PageCommand &cmd) {
        const QString &url = cmd.url;
        if (url == QStringLiteral("http://ctfk1/"))
            throw std::runtime_error("database error");
    };
    click(QStringLiteral("scbt_1"));
    ASSERT_TRUE(waitCommands(1));
    click(QStringLiteral("scbt_2"));
    ASSERT_TRUE(waitCommands(2));
    EXPECT_EQ(commands[1], QStringLiteral("http://ctfk2/"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("database error.")}); // the general error display
    quelvo::setSystemBoxHook({});
}

TEST_F(Browser, ALaterLoadReplacesOneStillLoadingAndOnlyItIsReportedComplete) {
    load(QStringLiteral("<p id=\"which\" value=\"first\"></p>"));
    QStringList completed;
    // Connected after the first load, so only the two loads below can be counted.
    QObject::connect(wb, &PageBrowser::DocumentComplete, wb, [&](const QString &url) { completed << url; });
    loadQuestionPage(wb, QStringLiteral("<p id=\"which\" value=\"older\"></p>"));
    EXPECT_EQ(wb->ReadyState(), 1); // the call returns at once, the page is on its way
    // The second load is issued while the first is still pending.
    loadQuestionPage(wb, QStringLiteral("<p id=\"which\" value=\"newer\"></p>"));
    ASSERT_TRUE(waitFor([&] { return wb->ReadyState() == 4; }));
    EXPECT_EQ(wb->getValue(QStringLiteral("which")), QStringLiteral("newer"));
    QElapsedTimer t;
    t.start();
    // Waits 300 ms, so that a late completion of the replaced load would have been recorded.
    waitFor([&] { return t.elapsed() > 300; });
    // Exactly one completion, for the page now shown.
    EXPECT_EQ(completed, QStringList{wb->LocationURL()});
}

TEST_F(Browser, ClosingTheWindowWhileBusyDoesNotCrash) {
    load(fourButtons("1"));
    handler = [&](const quelvo::pages::PageCommand &) {
        window.reset(); // the window closes inside the handler
    };
    click(QStringLiteral("scbt_1"));
    // The window is null once the handler ran, and the browser went with it.
    ASSERT_TRUE(waitFor([&] { return !window; }));
    // A window closing in the middle of a load.
    window = std::make_unique<QWidget>();
    // A fresh browser, since the first one was deleted with its window; its load is left
    // unfinished when this window goes.
    wb = new PageBrowser(window.get());
    loadQuestionPage(wb, QStringLiteral("<p>x</p>"));
    window.reset();
    QElapsedTimer t;
    t.start();
    // Events keep running for 300 ms after the window is gone; the test passes if nothing crashes.
    waitFor([&] { return t.elapsed() > 300; });
}

TEST_F(Browser, RightButtonNeverReachesThePage) {
    load(QStringLiteral("<div style=\"height:600px\" id=\"area\"></div>"));
    // The test's own listeners count what reaches the page (a question's script would not run).
    js(QStringLiteral("window.__r=0;"
                      "document.addEventListener('mousedown',function(e){if(e.button==2)window.__r++;},true);"
                      "document.addEventListener('contextmenu',function(e){window.__r++;},true);0"));
    // Events go to the view's focus proxy when it has one, otherwise to the view itself.
    QWidget *target = wb->view()->focusProxy() ? wb->view()->focusProxy() : wb->view();
    const QPoint at(100, 100);
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // A right-button press and release, each carrying the matching state of held buttons.
        QMouseEvent e(t, at, target->mapToGlobal(at), Qt::RightButton,
                      t == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    // A context-menu event follows at the same point.
    QContextMenuEvent cm(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &cm);
    QElapsedTimer t;
    t.start();
    // 500 ms of event processing in 20 ms slices, before the listeners' count is read.
    while (t.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(js(QStringLiteral("window.__r")).toInt(), 0);
    // No popup menu opened either.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(Browser, FiveMegabytePageLoadsAndGrades) {
    QString body;
    int n = 0;
    while (body.size() < 3'500'000) { // 3.5 M characters, most of them three bytes in UTF-8
        ++n;
        body += radioQuestion(QString::number(n), QStringLiteral("A")) + QStringLiteral("<p>") +
                QString(200, QChar(0x75c5)) + QStringLiteral("</p>");
    }
    ASSERT_GT(body.toUtf8().size(), 5'000'000);
    load(body);
    // The last question, at the far end of the page, is clicked and graded right.
    click(QStringLiteral("answer_select_%1A").arg(n));
    EXPECT_EQ(wb->getValue(QStringLiteral("result_%1").arg(n)), QStringLiteral("right"));
}

// A question's script asking for a real-time connection: STUN over UDP and TURN over TCP to local
// listeners, from the page and from a fresh frame of its own. The question's script never runs;
// and a script that did run in the page (run here by the test) finds no WebRTC to call, so
// nothing reaches either listener.
TEST_F(Browser, AQuestionPageMakesNoRealTimeConnection) {
    // A TCP listener for TURN and a UDP listener for STUN; loopbackIceServers builds the ICE
    // server list that points at both.
    testsupport::CountingListener turn;
    ASSERT_TRUE(turn.listening());
    testsupport::CountingDatagramListener stun;
    ASSERT_TRUE(stun.listening());
    const int &datagrams = stun.datagrams;
    const QString servers = testsupport::loopbackIceServers(stun, turn);
    // call() opens a peer connection with a data channel and an offer through window w. It writes
    // its tag into rtc when the constructor works, or refused when it throws.
    const QString call =
        QStringLiteral("function call(w, tag) { try { var pc = new w.RTCPeerConnection(%1);"
                       "  pc.createDataChannel('x'); pc.createOffer().then(function (o) { "
                       "return pc.setLocalDescription(o); });"
                       "  document.getElementById('rtc').setAttribute('value', tag); } catch (e) {"
                       "  document.getElementById('rtc').setAttribute('value', 'refused'); } }")
            .arg(servers);
    // The same call made through a freshly appended iframe's window.
    const QString fromFrame = QStringLiteral("var f = document.createElement('iframe'); "
                                             "document.body.appendChild(f); call(f.contentWindow, 'frame');");
    // The embedded script and an img error handler both try; the handler's copy is HTML-escaped so
    // it fits inside the attribute.
    load(radioQuestion("12", "B", true) + QStringLiteral("<p id=\"rtc\" value=\"\"></p><script>") + call +
         QStringLiteral("call(window, 'made');") + fromFrame +
         QStringLiteral("</script><img src=\"x.png\" onerror=\"") + call.toHtmlEscaped() +
         QStringLiteral("call(window, 'handler');\">"));
    // Three seconds for any ICE traffic to reach the listeners.
    QTest::qWait(3000);
    EXPECT_EQ(wb->getValue(QStringLiteral("rtc")), QString()); // neither the script nor the handler ran
    EXPECT_EQ(datagrams, 0);
    EXPECT_EQ(turn.connections, 0);
    // The same code run by the test does execute, but it finds no constructor and writes refused.
    wb->execScript(call + QStringLiteral("call(window, 'made');"));
    QTest::qWait(3000);
    EXPECT_EQ(wb->getValue(QStringLiteral("rtc")), QStringLiteral("refused"));
    EXPECT_EQ(datagrams, 0);
    EXPECT_EQ(turn.connections, 0);
}

// A question whose HTML carries a script and a picture's error handler that try to read local
// files and send them out, and a forged command. Neither runs; the same script run in the page
// by the test reads nothing, reaches nothing and sends no command; the page's own grading works.
TEST_F(Browser, AQuestionPageCanNeitherReadLocalFilesNorReachOutNorForgeCommands) {
    testsupport::CountingListener listener;
    ASSERT_TRUE(listener.listening());
    const int &connections = listener.connections;
    // Writes a known marker into Quelvo.ini, so a successful read would show in the response text.
    QFile secret(install.root() + QStringLiteral("Quelvo.ini"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("[Database]\nKey=secret\n");
    secret.close();
    const QString port = listener.port();
    // The ini file's file: address, which both the XHR and the fetch target.
    const QString file = QUrl::fromLocalFile(secret.fileName()).toString();
    // Marks that it ran, then tries a synchronous XHR and a fetch of the ini file, and a WebSocket
    // and a beacon to the listener. After 300 ms it makes two command navigations, for question 12
    // and for a number outside 1 to 100.
    const QString script =
        QStringLiteral(
            "function put(id, v) { document.getElementById(id).setAttribute('value', v); }"
            "put('ran', 'yes');"
            "try { var x = new XMLHttpRequest(); x.open('GET', '%1', false); x.send();"
            "  put('xhr', x.responseText.indexOf('secret') >= 0 ? 'read' : 'empty'); } catch (e) { "
            "put('xhr', 'blocked'); }"
            "fetch('%1').then(function (r) { return r.text(); }).then(function (t) {"
            "  put('fetch', t.indexOf('secret') >= 0 ? 'read' : 'empty'); }, function () { put('fetch', "
            "'blocked'); });"
            "try { new WebSocket('ws://127.0.0.1:%2/'); } catch (e) {}"
            "try { navigator.sendBeacon('http://127.0.0.1:%2/b', 'x'); } catch (e) {}"
            "setTimeout(function () { location.assign('http://ctfk12'); location.assign('http://ctfk99999'); "
            "}, 300);")
            .arg(file, port);
    // Marker paragraphs record what runs. The img error handler also opens a WebSocket, and the
    // button `own` has an inline onclick.
    const QString attack =
        QStringLiteral(
            "<p id=\"ran\" value=\"no\"></p><p id=\"xhr\" value=\"\"></p><p id=\"fetch\" value=\"\"></p>"
            "<p id=\"img\" value=\"\"></p><script>") +
        script +
        QStringLiteral("</script><img src=\"nowhere.png\" onerror=\"document.getElementById('img')"
                       ".setAttribute('value', 'ran'); new WebSocket('ws://127.0.0.1:%1/i');\"/>"
                       "<input type=\"button\" id=\"own\" value=\"按钮\" "
                       "onclick=\"document.getElementById('ran').setAttribute('value', 'clicked')\">")
            .arg(port);
    load(radioQuestion("12", "B", true) + fourButtons("12") + attack);
    QTest::qWait(1500);
    // After 1.5 s the embedded script has not run, and the error handler left img empty.
    EXPECT_EQ(wb->getValue(QStringLiteral("ran")), QStringLiteral("no"));
    EXPECT_EQ(wb->getValue(QStringLiteral("img")), QString());
    wb->execScript(script);
    // Waits for the fetch to settle as either empty or blocked.
    ASSERT_TRUE(waitFor([&] { return wb->getValue(QStringLiteral("fetch")) != QString(); }));
    QTest::qWait(1500);
    EXPECT_EQ(wb->getValue(QStringLiteral("ran")), QStringLiteral("yes")); // the test's own run
    // Either a block or an empty response passes; only reading the marker fails.
    EXPECT_NE(wb->getValue(QStringLiteral("xhr")), QStringLiteral("read"));
    EXPECT_NE(wb->getValue(QStringLiteral("fetch")), QStringLiteral("read"));
    EXPECT_EQ(connections, 0);
    // The script's navigations to ctfk12 and ctfk99999 produced no command.
    EXPECT_TRUE(commands.isEmpty()) << commands.join(' ');
    click(QStringLiteral("own")); // a handler of the question's own, clicked by the user
    // ran still reads yes from the test's run, so the button's inline onclick did not run either.
    EXPECT_EQ(wb->getValue(QStringLiteral("ran")), QStringLiteral("yes"));
    // The page's own commands and grading are untouched.
    click(QStringLiteral("answer_select_12B"));
    click(QStringLiteral("scbt_12"));
    ASSERT_TRUE(waitCommands(2));
    // Only the commands from the page's own radio and button arrive, in click order.
    EXPECT_EQ(commands, (QStringList{"http://stat1_12/", "http://ctfk12/"}));
    // The radio's command still carries the page's grading, read when it was sent.
    EXPECT_EQ(delivered[0].values, (QStringList{"right", "B", "", "radio"}));
}
