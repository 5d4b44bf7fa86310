// velmo_store: makes and fills embedded stores.
//
//   velmo_store create STORE_DIR
//   velmo_store adduser STORE_DIR USER [--dba]          password from the terminal (no echo) or stdin
//   velmo_store register NAME STORE_DIR [--services FILE]
//   velmo_store run STORE_DIR USER SCRIPT.sql            password from the terminal or stdin
//
// A password is never taken from the command line. "run" executes an
// Oracle-flavoured script in one transaction, committed at the end as SQL*Plus
// commits at its exit: a statement ends with ';' at the end of a line, a
// PL/SQL block (CREATE PROCEDURE ..., BEGIN ..., DECLARE ...) with a line
// holding only '/'. SQL*Plus commands (SET, PROMPT, SPOOL, REM, EXIT, ...) are
// skipped with a note. Every failing statement is reported with its line; the exit code
// is 1 when any statement failed.
#include "base/ConsoleToolBase.h"
#include "dbclient/NetServices.h"
#include "dbclient/OdbcProvider.h"
#include "orastore/EmbeddedProvider.h"
#include "orastore/OraLexer.h"
#include "orastore/OraScript.h"
#include "orastore/OraStore.h"
#include "platform/Text.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: velmo_store create STORE_DIR\n"
                 "       velmo_store adduser STORE_DIR USER [--dba]\n"
                 "       velmo_store register NAME STORE_DIR [--services FILE]\n"
                 "       velmo_store run STORE_DIR USER SCRIPT.sql\n"
                 "Passwords are read from the terminal (without echo) or from standard input.\n");
    return 2;
}

int Create(const std::string& dir) {
    CreateStore(AbsolutePath(dir));
    std::printf("Store created: %s\n", AbsolutePath(dir).c_str());
    return 0;
}

int AddUser(const std::string& dir, const std::string& user, bool dba) {
    Secret password;
    if (!ReadPassword("Password: ", password, true)) return 1;
    AddStoreUser(AbsolutePath(dir), user, password.Text(), dba);
    std::printf("User %s added%s.\n", OraUpperAscii(user).c_str(), dba ? " (may read the DBA views)" : "");
    return 0;
}

int Register(const std::string& name, const std::string& dir, const std::string& services) {
    const std::string store = AbsolutePath(dir);
    if (!StoreExists(store)) {
        std::fprintf(stderr, "No store in %s\n", store.c_str());
        return 1;
    }
    const std::u16string file = services.empty() ? DefaultNetServicesPath() : Utf8ToU16(AbsolutePath(services));
    if (!RegisterNetService(file, Utf8ToU16(name), NetService{"embedded", store})) {
        std::fprintf(stderr, "Cannot write %s\n", U16ToUtf8(file).c_str());
        return 1;
    }
    std::printf("%s -> %s (in %s)\n", name.c_str(), store.c_str(), U16ToUtf8(file).c_str());
    return 0;
}

int Run(const std::string& dir, const std::string& user, const std::string& script) {
    std::ifstream in(script, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "Cannot read %s\n", script.c_str());
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Secret password;
    if (!ReadPassword("Password: ", password, false)) return 1;
    std::unique_ptr<DbSession> session = OpenEmbeddedSession(AbsolutePath(dir), user, password.Text());
    password.Wipe();
    std::vector<OraScriptNote> skipped;
    const OraScriptRun run = RunOraScript(
        *session, text,
        [&](int line, const std::string& error) { std::fprintf(stderr, "%s:%d: %s\n", script.c_str(), line, error.c_str()); },
        &skipped);
    for (const OraScriptNote& n : skipped)
        std::fprintf(stderr, "%s:%d: SQL*Plus command skipped: %s\n", script.c_str(), n.line, n.text.c_str());
    std::printf("%zu statements, %d failed.\n", run.statements, run.failed);
    return run.failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    RegisterEmbeddedProvider();
    RegisterOdbcProvider();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    try {
        const std::string& cmd = args[0];
        if (cmd == "create" && args.size() == 2) return Create(args[1]);
        if (cmd == "adduser" && (args.size() == 3 || (args.size() == 4 && args[3] == "--dba")))
            return AddUser(args[1], args[2], args.size() == 4);
        if (cmd == "register" && args.size() == 3) return Register(args[1], args[2], "");
        if (cmd == "register" && args.size() == 5 && args[3] == "--services") return Register(args[1], args[2], args[4]);
        if (cmd == "run" && args.size() == 4) return Run(args[1], args[2], args[3]);
    } catch (const DbProviderError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return Usage();
}
