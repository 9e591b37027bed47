/*
 * Builds fixtures for tests that work on a question bank. Source text such as tinySource() goes
 * through parse() into a temporary file and qbank::parseSource, then Install::buildBank() writes
 * the bank into the install's folder. DataModule points the application path at the install's
 * root, opens that bank with kKey and prepares the user tables. It clears the path override again
 * when destroyed. waitFor() pumps the event loop until a condition holds or time runs out.
 */
#include "support/testbank.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <stdexcept>

namespace testsupport {

QString tinySource() {
    return QStringLiteral(R"(
kemu nkx 内科学（测试）
geshu 测试
typetitle 1 A1型题
typetitle 3 X型题
typetitle 4 共用题干题
typetitle 5 案例分析题
typetitle 6 B1型题
typetitle 7 简答题
config 1 1
config 3 3
config 4 4
config 5 5
config 6 6
config 7 7
exampart 1 1 1 20 单选题
exampart 2 2 2 10 多选题
exampart 3 3 99 0 共用题干单选题
exampart 4 7 88 0 案例分析题
node 1 -1 0 内科学
node 10 1 0 心血管
node 20 1 0 综合
node 101 10 1 高血压
node 102 10 2 冠心病
node 103 10 3 病例
node 201 20 4 练习
node 202 20 6 简答
node 203 20 8 配伍
outline 1 -1 内科学
outline 2 1 心血管
outline 3 2 高血压
| <p>掌握诊断标准。</p>
chapter 101
heading 1
q 高血压的诊断标准是
- A 130/80 mmHg
+ B 140/90 mmHg
- C 160/100 mmHg
x 诊室血压≥140/90 mmHg。
q 首选降压药之一是
+ A ACEI
- B 硝酸甘油
x 略
chapter 102
heading 3
q 稳定型心绞痛的诱因有
+ A 劳力
+ B 情绪激动
- C 静息
x
chapter 103
stem kind=0 config=4 患者，男，60岁，胸痛2小时。
sub 最可能的诊断是
+ A 急性心肌梗死
- B 胃炎
sub 首选检查是
+ A 心电图
- B 胃镜
stem kind=1 config=5 患者，女，50岁，心悸。
sub 可能的诊断有
+ A 房颤
+ B 甲亢
- C 胃炎
- D 肺炎
- E 贫血
- F 哮喘
chapter 201
heading 1
q kind=1 单选一
+ A 对
- B 错
heading 3
q kind=2 多选一
+ A 对
+ B 也对
- C 错
heading 4
stem kind=3 共用题干
sub 子题一
+ A 对
- B 错
heading 7
stem kind=6 简答题干
sub 简答一
x 模型答案
heading 6
stem kind=8 letters=4 A．甲<br/>B．乙<br/>C．丙<br/>D．丁
sub answer=C 配伍一
chapter 202
heading 7
stem 病例：患者，男，45岁。
sub 请写出诊断
x 原发性高血压
sub 请写出治疗
x 生活方式干预加药物
chapter 203
heading 6
stem letters=5 A．甲<br/>B．乙<br/>C．丙<br/>D．丁<br/>E．戊
sub answer=A 配伍一
sub answer=E 配伍二
)");
}

qbank::Bank parse(const QString &text, const QString &name) {
    // The folder and file vanish at the end of this function, after parsing, which is one reason
    // places are rewritten below.
    QTemporaryDir dir;
    const QString path = dir.path() + '/' + name;
    QFile f(path);
    // Failure is thrown, since a test cannot go on without its source.
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write source");
    f.write(text.toUtf8());
    f.close();
    // Fixture sources leave ids to the tool, in file order.
    qbank::Bank b = qbank::parseSource({path}, qbank::SourceOptions{.autoIds = true});
    // Report places by the bare file name.
    auto fix = [&](qbank::Place &p) { p.where = name; };
    for (auto &n : b.nodes)
        fix(n.at);
    for (auto &o : b.outlines)
        fix(o.at);
    for (auto &[t, list] : b.items)
        for (auto &it : list) {
            fix(it.at);
            for (auto &o : it.options)
                fix(o.at);
        }
    for (auto &p : b.parts)
        fix(p.at);
    for (auto &c : b.configs)
        fix(c.at);
    return b;
}

// The install's temporary folder gets data, log and Images subfolders.
Install::Install() {
    QDir d(dir.path());
    d.mkpath(QStringLiteral("data"));
    d.mkpath(QStringLiteral("log"));
    d.mkpath(QStringLiteral("Images"));
}

void Install::buildBank(const QString &source, const QString &key) const {
    // Parses with parse()'s default name and writes the bank file, encrypted with `key`.
    qbank::writeBank(parse(source), bankFile(), key);
}

void Install::copyPictures() const {
    // Only plain files of the application's Images folder are copied, not subfolders.
    const QString from = QStringLiteral(QUELVO_APP_DIR "/Images/");
    for (const QString &f : QDir(from).entryList(QDir::Files))
        QFile::copy(from + f, root() + QStringLiteral("Images/") + f);
}

// An unreadable file gives an empty array, the same as an empty file.
QByteArray fileBytes(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace testsupport

namespace testsupport {

// The condition is checked before any wait, so it returns true at once when it already holds. Each
// turn handles events for at most 20 ms.
bool waitFor(const std::function<bool()> &pred, int ms) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace testsupport

#include "core/base/apppath.h"
#include "core/database/datamodule.h"

namespace testsupport {

// The reference is bound to a heap object deleted in the destructor. The path override is set
// before the bank opens so application paths resolve under the install's root.
DataModule::DataModule(const Install &install) : dm(*new quelvo::db::DataModule) {
    quelvo::setAppPathOverride(install.root());
    quelvo::db::openBank(dm.connection, install.bankFile(), kKey);
    dm.prepareUserTables(); // as the application's opening does
}

DataModule::~DataModule() {
    // Closed before deletion; the override is cleared last.
    dm.close();
    delete &dm;
    quelvo::setAppPathOverride(QString());
}

void DataModule::exec(const QString &sql) {
    dm.connection.execute(sql);
}

qint64 DataModule::count(const QString &sql) {
    return dm.connection.scalar(sql);
}

// Each row becomes its cells' text joined by "|", so a row with 1 and a gives "1|a".
QStringList rowsAsText(quelvo::db::Connection &c, const QString &sql) {
    const quelvo::db::Result rows = c.read(sql);
    QStringList out;
    for (const quelvo::db::Result::Row r : rows) {
        QStringList cells;
        for (int i = 0; i < rows.fields().size(); ++i)
            cells << quelvo::db::toText(r.value(i));
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Only the first column of each row is read.
QStringList DataModule::column(const QString &sql) {
    QStringList out;
    for (const quelvo::db::Result::Row r : dm.connection.read(sql))
        out << quelvo::db::toText(r.value(0));
    return out;
}

} // namespace testsupport
