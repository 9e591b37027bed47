// Time from handing a chapter page to the browser until its document is complete, for pages of
// 500 and 2,000 single-choice questions in the markup the question builders produce.
#include "enginebench.h"
#include "gui/browser/loader.h"
#include "gui/browser/pagebrowser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quelvo::pages;

// Builds the body of a chapter page with one block per question: a stem, five radio options, a
// show-answer button, a collect button and a hidden answer block. Question q gets the id 100000 +
// q, so question 3 has the id 100003 and its options the ids answer_select_100003A to
// answer_select_100003E.
static QString chapterPage(int questions) {
    QString body;
    for (int q = 1; q <= questions; ++q) {
        const QString id = QString::number(100000 + q);
        body +=
            QStringLiteral(
                "<div class=\"wk\"  style=\"font-size:16px\" id = point_%1><span  style=\"font-size:16px\"  "
                "id=problem_%2><p>%1、&nbsp&nbsp患者，男，58岁，反复胸闷2年，加重1周。下列处理最恰当的是</p>"
                "<div  style=\"DISPLAY: none\" value=\"error\" id=\"result_%2\"></div></span>")
                .arg(q)
                .arg(id);
        // 'A' + o runs over A to E, and each letter is both the option's value and the last
        // character of its id.
        for (int o = 0; o < 5; ++o) {
            const QString l(QChar('A' + o));
            body +=
                QStringLiteral(
                    "<input  style=\"cursor:hand;\" onclick=selectAnswer(this);window.location.href('http://"
                    "stat%1_%2') name=\"answer_%2\"  id=\"answer_select_%2%3\" type=\"radio\" value=\"%3\" />"
                    "%3、选项内容，含10<sup>9</sup>/L与mmol/L</br></br>")
                    .arg(q)
                    .arg(id, l);
        }
        // The closing block is keyed by the same id as the stem, so showAnswer on a question
        // reveals that question's answer_result block.
        body +=
            QStringLiteral(
                "<div style=\" width:100%; margin:0px auto; text-align:right;\"><input "
                "onfocus=\"this.blur()\" "
                "class=\"button\"   id=\"display_answer_%1\" name=\"\" type=\"button\" value=\"显示答案\" "
                "onclick='showAnswer(this,\"answer_result_%1\")'; /><input onfocus=\"this.blur()\" "
                "class=\"button\"   name=\"\" id =\"scbt_%1\" "
                "onclick=\"window.location.href('http://ctfk%1')\" "
                "type=\"button\" value=\"收藏本题\" /> </div><DIV style=\"DISPLAY: "
                "none;background-color:#CCE7F5\" "
                "id=answer_result_%1 class=Answer "
                "value=\"B\">正确答案：B<p>答案解析：本题考查要点。</p></DIV>"
                "</TD></TR></div>")
                .arg(id);
    }
    return body;
}

int main(int argc, char **argv) {
    bench::prepareEngine();
    QApplication app(argc, argv);
    PageBrowser wb;
    wb.resize(900, 700);
    wb.show();
    // An empty page is loaded and waited for before any timing, so the engine's start-up cost
    // stays out of the first timed run.
    loadQuestionPage(&wb, QString()); // warm-up: engine start
    // Events are processed in slices of at most 10 ms until the document is complete (ReadyState
    // 4); the same loop below uses 5 ms slices.
    while (wb.ReadyState() < 4)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (int n : {500, 2000}) {
        // The body is built once per size, outside the timed runs, so only the browser's work is
        // measured.
        const QString body = chapterPage(n);
        std::vector<double> ms;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer t;
            t.start();
            // Each run loads the same body again into the same browser.
            loadQuestionPage(&wb, body);
            while (wb.ReadyState() < 4)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // The page's scripts are live: wait for a script answer from the page.
            wb.evaluate(QStringLiteral("document.getElementsByTagName('input').length"));
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        // After sorting five runs, ms[2] is the median, front the minimum and back the maximum.
        std::sort(ms.begin(), ms.end());
        std::printf(
            "page of %d questions (%.1f MB): median %.0f ms, min %.0f ms, max %.0f ms to document-complete\n",
            n, double(body.toUtf8().size()) / 1e6, ms[2], ms.front(), ms.back());
    }
    return 0;
}
