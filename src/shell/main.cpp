// Entry of the application. Until the windows exist it opens the shipped bank and reports
// what it holds on the terminal.
#include "database/counts.h"
#include "database/dm_sqlite.h"
#include "shell/apppath.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    quelvo::db::TDm_Sqlite dm;
    try {
        dm.DataModuleCreate();
        dm.UniQuery2.setSql(QStringLiteral("select * from kemu "));
        dm.UniQuery2.open();
        const qint64 total = quelvo::db::totalQuestionCount(dm.Qry_Temp, dm.Qry_Temp_Detail);
        out << "Quelvo: " << dm.UniQuery2.asString(QStringLiteral("ID")) << "\n"
            << "正式版试题量：" << total << "\n"
            << "(installation folder " << quelvo::AppPath() << ")\n";
    } catch (const std::exception &e) {
        err << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    return 0;
}
