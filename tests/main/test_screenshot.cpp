// Renders the pictures of the README from the real windows on the demo
// schema into the folder named by the environment variable VELMO_SCREENSHOT
// (skipped when it is not set): the main window after a login with a table
// selected, a data window in edit mode with a changed row, and the SQL window beside the main
// window. From the repository's top folder:
//
//   VELMO_SCREENSHOT=docs QT_QPA_PLATFORM=offscreen build/release/test_main --gtest_filter='Screenshot*'
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTabBar>

#include "MySqlFixture.h"

namespace {

class ScreenshotTest : public MySqlTest {
protected:
    static bool Save(const QPixmap& picture, const std::string& folder, const char* name) {
        return picture.save(QString::fromStdString(folder + "/" + name), "PNG");
    }
};

TEST_F(ScreenshotTest, MainDataAndSqlWindows) {
    const char* out = std::getenv("VELMO_SCREENSHOT");
    if (!out || !*out) GTEST_SKIP() << "VELMO_SCREENSHOT names no folder";
    const std::string folder = out;
    TfrmMain& main = *main_;
    main.resize(560, 600);
    SwitchTab(main, 1);
    for (int row = 0; row < main.GetObjVisibleCount(); ++row)
        if (RecText(VisibleObj(main, row)->name) == u"EMP") main.SelectObj(row);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Save(main.grab(), folder, "main-window.png"));

    // EMP in a data window, edit mode on, a name typed over and Enter pressed:
    // the row waits to be written until the cursor leaves it.
    ASSERT_EQ(Open(u"EMP"), RunResult::Done);
    TfrmData& data = *Form();
    data.resize(640, 300);
    EditModeOn(data);
    Key(data, Qt::Key_Down);
    Key(data, Qt::Key_Down);
    Key(data, Qt::Key_Right);
    Type(data, QStringLiteral("鈴木 一朗"));
    Key(data, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Save(data.grab(), folder, "data-window.png"));
    Key(data, Qt::Key_Escape);  // the change is not written
    data.close();

    // Two saved SQLs on the "MY" tab; the first opened in the SQL window.
    const std::vector<std::u16string> lines{u"select D.DEPT_NAME, count(*) as CU, sum(E.SALARY) as TOTAL",
                                            u"  from EMP E, DEPT D", u" where E.DEPT_CD = D.DEPT_CD",
                                            u" group by D.DEPT_NAME", u" order by TOTAL desc"};
    ASSERT_EQ(WriteOwnSqlFile(OwnSqlFilePath(u"部署別の給与"), SqlHead::None, lines), 0);
    main.SetMySql(u"部署別の給与", u"部署別の給与", true);
    Register(u"入社日順の社員", u"select EMP_NO, EMP_NAME, HIRE_DATE from EMP order by HIRE_DATE");
    SwitchTab(main, 0);
    main.SelectObj(0);
    main.OpenObj(0, true);
    ASSERT_TRUE(sql_->isVisible());
    sql_->resize(600, 330);
    QCoreApplication::processEvents();
    const QPixmap left = main.grab(), right = sql_->grab();
    QPixmap both(left.width() + 8 + right.width(), std::max(left.height(), right.height()));
    both.fill(Qt::white);
    {
        QPainter p(&both);
        p.drawPixmap(0, 0, left);
        p.drawPixmap(left.width() + 8, 0, right);
    }
    ASSERT_TRUE(Save(both, folder, "sql-window.png"));
    CloseSql();
}

}  // namespace
