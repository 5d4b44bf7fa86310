// The main window's tests: a throw-away home, working folder and store per
// test, the data module, the scripted message boxes, and a driver that
// answers the modal dialogs the window opens.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "db/DB_Main.h"
#include "dbclient/NetServices.h"
#include "files/MyPath.h"
#include "platform/FormText.h"
#include "orastore/OraStore.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"
#include "dialogs/F_DataDetail.h"
#include "support/TestFiles.h"

inline constexpr char kUserPassword[] = "tiger;pw'1";

// Runs one step for each modal dialog that appears, in order. A dialog of
// another kind than the step expects is recorded and cancelled.
class ModalDriver {
public:
    template <class Dialog>
    void Then(std::function<void(Dialog&)> step) {
        steps_.push_back([step](QWidget* w) {
            auto* dialog = dynamic_cast<Dialog*>(w);
            if (!dialog) return false;
            step(*dialog);
            return true;
        });
    }

    void Start() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(5);
    }
    void Stop() { timer_.stop(); }
    std::size_t Done() const { return next_; }
    const std::vector<std::string>& Unexpected() const { return unexpected_; }

private:
    void Poll() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || running_) return;
        running_ = true;
        if (next_ < steps_.size() && steps_[next_](w)) {
            ++next_;
        } else if (w != lastUnexpected_) {
            lastUnexpected_ = w;
            unexpected_.push_back(w->metaObject()->className() + std::string(" ") + w->windowTitle().toStdString());
            w->close();
        }
        running_ = false;
    }

    QTimer timer_;
    std::vector<std::function<bool(QWidget*)>> steps_;
    std::size_t next_ = 0;
    bool running_ = false;
    QWidget* lastUnexpected_ = nullptr;
    std::vector<std::string> unexpected_;
};

// What the text viewer showed while an action ran (closed at once): its
// caption and text; shown is false when no viewer came up.
struct ViewerShown {
    bool shown = false;
    std::u16string caption, text;
};
inline ViewerShown ViewerShownBy(const std::function<void()>& action) {
    ViewerShown v;
    ModalDriver driver;
    driver.Then<TfrmDataDetail>([&v](TfrmDataDetail& d) {
        v.caption = U16(d.windowTitle());
        v.text = d.GetText();
        d.close();
    });
    driver.Start();
    action();
    driver.Stop();
    v.shown = driver.Done() == 1;
    return v;
}

// Processes events until the condition holds; false when it never did.
inline bool WaitFor(const std::function<bool()>& done, int limitMs = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline std::string ReadBytes(const std::string& path) { return ReadFileBytes(path); }

inline std::string Utf16Bytes(std::u16string_view text) { return Utf16LeBytes(text); }

class MainTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "velmo-main-XXXXXX").string();
        root_ = mkdtemp(tmpl.data());
        std::filesystem::create_directories(root_ + "/bin");
        std::filesystem::create_directories(root_ + "/home/.config");
        std::filesystem::create_directories(root_ + "/work");
        saveHome_ = Env("HOME");
        saveConfig_ = Env("XDG_CONFIG_HOME");
        setenv("HOME", (root_ + "/home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ + "/home/.config").c_str(), 1);

        const std::string store = root_ + "/store";
        CreateStore(store);
        AddStoreUser(store, "DEMO", kUserPassword, true, PasswordCost::Minimal);
        ASSERT_TRUE(RegisterNetService(DefaultNetServicesPath(), u"TESTDB", NetService{"embedded", store}));
        NewRun();
    }

    void TearDown() override {
        DB.reset();
        MyGlobal.reset();
        Restore("HOME", saveHome_);
        Restore("XDG_CONFIG_HOME", saveConfig_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // A fresh data module, as a new start of the program has.
    void NewRun() { DB = std::make_unique<TDB>(); }

    std::u16string ExePath() const { return Utf8ToU16(root_ + "/bin/Velmo"); }
    std::u16string Work() const { return Utf8ToU16(root_ + "/work"); }
    std::string WorkPath(const std::string& name) const { return root_ + "/work/" + name; }

    // Program, working and project folders as a start with the working
    // folder chosen gives them, with a fresh settings object.
    void UseWorkFolder() {
        InitExePathFrom(ExePath());
        MyGlobal = std::make_unique<CMyGlobal>();
        SetBasePath(Work());
    }

    std::string root_;
    ScriptedAnswerer boxes_;

private:
    static std::string Env(const char* name) {
        const char* v = std::getenv(name);
        return v ? v : "";
    }
    static void Restore(const char* name, const std::string& value) {
        if (value.empty()) {
            unsetenv(name);
        } else {
            setenv(name, value.c_str(), 1);
        }
    }
    std::string saveHome_;
    std::string saveConfig_;
};
