// Vx_Pc: the entry of the application.
#include "database/dm_sqlite.h"
#include "exam/untknowledge.h"
#include "exam/untpeoplemachinelogin.h"
#include "exam/untpeoplemachinetype.h"
#include "maintenance/untdatabak.h"
#include "maintenance/untdatahuif.h"
#include "maintenance/untsetdate.h"
#include "pages/browser.h"
#include "records/unitproblemsearch.h"
#include "shell/splash.h"
#include "shell/startup.h"
#include "shell/untmain.h"
#include "ui/publicunit.h"
#include "ui/tapplication.h"
#include "ui/windowkit.h"

#include <QTimer>

using namespace quelvo;

int main(int argc, char **argv) {
    // A second start ends at once: nothing shown, nothing logged.
    if (!IsOneInstance())
        return 0;
    pages::TWebBrowser::registerSchemes();
    TApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    // The long-lived windows and the data module, in this order; the splash covers the time the
    // others need, and its timer hands over to the main window.
    frmSplash = new TfrmSplash;
    QObject::connect(frmSplash, &TfrmSplash::finished, &app, &QCoreApplication::quit);
    Frm_Main = new TFrm_Main;
    db::Dm_Sqlite = new db::TDm_Sqlite;
    if (!startDataModule(*db::Dm_Sqlite)) {
        // A bank that cannot be used: its one message has been shown; nothing else can work.
        delete Frm_Main;
        delete frmSplash;
        frmSplash = nullptr;
        delete db::Dm_Sqlite;
        db::Dm_Sqlite = nullptr;
        return 1;
    }
    Frm_PeopleMachineLogin = new TFrm_PeopleMachineLogin;
    Frm_PeopleMachineType = new TFrm_PeopleMachineType;
    Frm_data_bak = new TFrm_data_bak;
    Frm_data_huiF = new TFrm_data_huiF;
    Frm_Problem_Search = new TFrm_Problem_Search;
    Frm_Knowledge = new TFrm_Knowledge;
    Frm_SetDate = new TFrm_SetDate;
    QObject::connect(Frm_SetDate, &TFrm_SetDate::examDateSaved, Frm_Main, &TFrm_Main::examDateSaved);
    frmSplash->show();

    const int rc = app.exec();

    // Windows made per use (practice, exam, notes …) that are still open go first: their
    // browsers must not outlive the engine.
    closePerUseWindows();

    delete Frm_SetDate;
    delete Frm_Knowledge;
    delete Frm_Problem_Search;
    Frm_Problem_Search = nullptr;
    delete Frm_data_huiF;
    delete Frm_data_bak;
    delete Frm_PeopleMachineType;
    delete Frm_PeopleMachineLogin;
    delete Frm_Main;
    delete frmSplash;
    frmSplash = nullptr;
    db::Dm_Sqlite->DataModuleDestroy();
    delete db::Dm_Sqlite;
    db::Dm_Sqlite = nullptr;
    return rc;
}
