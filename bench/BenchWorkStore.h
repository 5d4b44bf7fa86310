// A scratch store for the benchmarks that run the data module or the
// program's windows: beside the store a program folder (bin, where the
// program's ini files go) and a working folder with one project.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchStore.h"
#include "db/DB_Main.h"
#include "files/MyPath.h"
#include "platform/Text.h"

class BenchWorkStore : public BenchStoreFolder {
public:
    explicit BenchWorkStore(const char* prefix) : BenchStoreFolder(prefix) {
        std::filesystem::create_directories(Folder() + "/bin");
        std::filesystem::create_directories(Folder() + "/work/prj");
    }
    std::u16string ExePath() const { return Utf8ToU16(Folder() + "/bin/Velmo"); }
    // The data module logged in to the store as BENCH, with the working
    // folder and its project as base and project path; exits on failure.
    void Login(TDB& db) const {
        SetBasePath(Utf8ToU16(Folder() + "/work/"));
        SetProjectPath(Utf8ToU16(Folder() + "/work/prj/"));
        db.dbConnection.SetServicesFile(Services());
        if (db.Connect(u"BENCH", u"BENCH", Utf8ToU16(kPassword)) != 1) std::exit(1);
    }
};
