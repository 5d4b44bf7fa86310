// The program entry: the application's title, then the main window, the data
// module, the find dialog and the SQL window in this order, and the message
// loop. The program reads no command line.
#include <QApplication>
#include <memory>

#include "db/DB_Main.h"
#include "dialogs/F_RunSql.h"
#include "dbclient/OdbcProvider.h"
#include "main/F_Main.h"
#include "orastore/EmbeddedProvider.h"
#include "orastore/SqliteUtil.h"
#include "platform/QtMsgBox.h"
#include "platform/Translations.h"
#include "sheet/F_Find.h"
#include "sqlwin/F_Sql.h"

int main(int argc, char** argv) {
    ConfigureSqlite();  // before any store is opened
    RegisterEmbeddedProvider();
    RegisterOdbcProvider();
    QApplication app(argc, argv);
    InstallQtJapanese();  // Qt's own dialogs and menus speak Japanese too
    QtMsgBoxHandler boxes;
    QApplication::setApplicationName(QStringLiteral("Velmo"));
    SetAppHelpFile(u"");

    // The main window's FormCreate runs inside its construction, before the
    // data module exists.
    auto mainWindow = std::make_unique<TfrmMain>();
    DB = std::make_unique<TDB>();
    InstallFetchWindow(*DB);  // a load fetches its remaining rows behind the progress window
    auto find = std::make_unique<TfrmFind>();
    frmFind = find.get();
    auto sql = std::make_unique<TfrmSql>();
    frmSql = sql.get();
    sql->SetHost(mainWindow.get());
    // Only closing the main window ends the program.
    find->setAttribute(Qt::WA_QuitOnClose, false);
    sql->setAttribute(Qt::WA_QuitOnClose, false);

    mainWindow->show();
    app.exec();

    // The main window first; the data module last (it saves the changed
    // sheet layouts as it goes). The SQL window gives its host back first.
    sql->SetHost(nullptr);
    mainWindow.reset();
    sql.reset();
    frmSql = nullptr;
    find.reset();
    frmFind = nullptr;
    DB.reset();
    return 0;
}
