// Renders the main window after a login into a PNG file named by the
// environment variable VELMO_SCREENSHOT (skipped when it is not set):
//
//   VELMO_SCREENSHOT=/tmp/velmo-main.png QT_QPA_PLATFORM=offscreen test_main --gtest_filter='Screenshot*'
#include <QLineEdit>
#include <QCheckBox>
#include <QPixmap>

#include "MainFixture.h"
#include "main/F_Login.h"
#include "main/F_Main.h"

namespace {

class ScreenshotTest : public MainTest {};

TEST_F(ScreenshotTest, MainWindowAfterLogin) {
    const char* out = std::getenv("VELMO_SCREENSHOT");
    if (!out || !*out) GTEST_SKIP() << "VELMO_SCREENSHOT names no file";
    std::ofstream(root_ + "/bin/Velmo.ini") << "[APL]\nBASE_POS=1\n";
    ModalDriver driver;
    driver.Then<TfrmLogin>([](TfrmLogin& d) {
        d.txt_Project->setText(QStringLiteral("demo"));
        d.txt_DB->setText(QStringLiteral("TESTDB"));
        d.txt_User->setText(QStringLiteral("DEMO"));
        d.txt_Password->setText(QString::fromUtf8(kUserPassword));
        d.cmd_ConnectClick();
    });
    TfrmMain window(nullptr, ExePath());
    window.resize(480, 640);
    driver.Start();
    window.show();
    ASSERT_TRUE(WaitFor([&window] { return window.IsLoggedIn() || !window.isVisible(); }));
    driver.Stop();
    ASSERT_TRUE(window.IsLoggedIn());
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.grab().save(QString::fromLocal8Bit(out), "PNG"));
    window.close();
}

}  // namespace
