// The object list's tests: the main window logged in to a copy of the demo
// schema (sql/demo/demo.sql, made once per test program without the rows of
// its large table), with the working folder beside the program.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QScrollBar>
#include <QTabBar>

#include "MainFixture.h"
#include "core/ObjList.h"
#include "dbclient/DbProvider.h"
#include "main/F_Login.h"
#include "main/F_Main.h"
#include "orastore/EmbeddedProvider.h"
#include "orastore/OraScript.h"
#include "platform/PaintBox.h"
#include "support/DemoSchema.h"

class ObjListTest : public MainTest {
protected:
    static void SetUpTestSuite() {
        if (!templateStore_.empty()) return;
        std::string tmpl = (std::filesystem::temp_directory_path() / "velmo-objlist-XXXXXX").string();
        templateRoot_ = mkdtemp(tmpl.data());
        templateStore_ = templateRoot_ + "/DEMO";
        CreateStore(templateStore_);
        AddStoreUser(templateStore_, "DEMO", kUserPassword, true, PasswordCost::Minimal);
        AddStoreUser(templateStore_, "DEMO2", "demo2", false, PasswordCost::Minimal);
        LoadDemoSchema(templateStore_, kUserPassword, DemoRows::WithoutBigTable);
    }
    // The template is made per test program (ctest runs each test alone), so it goes with the suite.
    static void TearDownTestSuite() {
        std::error_code ec;
        if (!templateRoot_.empty()) std::filesystem::remove_all(templateRoot_, ec);
        templateRoot_.clear();
        templateStore_.clear();
    }

    void SetUp() override {
        MainTest::SetUp();
        std::filesystem::copy(templateStore_, root_ + "/demo", std::filesystem::copy_options::recursive);
        ASSERT_TRUE(RegisterNetService(DefaultNetServicesPath(), u"TESTDB", NetService{"embedded", root_ + "/demo"}));
        std::ofstream(root_ + "/bin/Velmo.ini") << "[APL]\nBASE_POS=1\n";
    }

    // A main window shown and logged in to project "proj" as DEMO.
    std::unique_ptr<TfrmMain> StartLoggedIn() {
        ModalDriver driver;
        driver.Then<TfrmLogin>([](TfrmLogin& d) {
            // A later start of the same test finds the project in the list.
            const QList<QListWidgetItem*> known = d.lst_Project->findItems(QStringLiteral("proj"), Qt::MatchExactly);
            if (!known.isEmpty()) {
                d.lst_Project->setCurrentItem(known.front());
                d.lst_ProjectClick();
            }
            d.txt_Project->setText(QStringLiteral("proj"));
            d.txt_DB->setText(QStringLiteral("TESTDB"));
            d.txt_User->setText(QStringLiteral("DEMO"));
            d.txt_Password->setText(QString::fromUtf8(kUserPassword));
            d.cmd_ConnectClick();
        });
        auto window = std::make_unique<TfrmMain>(nullptr, ExePath());
        window->resize(800, 640);
        driver.Start();
        window->show();
        TfrmMain* w = window.get();
        EXPECT_TRUE(WaitFor([w] { return w->IsLoggedIn() || !w->isVisible(); }));
        driver.Stop();
        EXPECT_TRUE(driver.Unexpected().empty());
        QCoreApplication::processEvents();
        return window;
    }

    // The names of the visible rows, in order.
    static std::vector<std::u16string> Names(TfrmMain& w) {
        std::vector<std::u16string> names;
        for (int row = 0; row < w.GetObjVisibleCount(); ++row) names.emplace_back(RecText(VisibleObj(w, row)->name));
        return names;
    }

    // The record of a visible row.
    static const OBJ_REC* VisibleObj(TfrmMain& w, int row) { return w.GetObj(w.GetObjVisibleIndex(row)); }

    std::string MarkFile() const { return root_ + "/bin/Project/proj/_OD_TAB1.od"; }

    // Runs a tab switch as a click on the tab does.
    static void SwitchTab(TfrmMain& w, int tab) { ASSERT_TRUE(w.tab_Obj->UserSelect(tab)); }

    // A choice in the kind box as the user makes it.
    static void ChooseKind(TfrmMain& w, int index) {
        w.cbo_Etc->setCurrentIndex(index);
        w.cbo_EtcChange();
    }

    inline static std::string templateRoot_;
    inline static std::string templateStore_;
};
