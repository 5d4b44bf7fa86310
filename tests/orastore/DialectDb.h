// An in-memory SQLite database with the Oracle functions, the rewriter in
// front of every statement, and a small EMP/DEPT schema in the stored forms.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "dbclient/DbProvider.h"
#include "orastore/OraDialect.h"

struct QueryResult {
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> rows;  // NULL as "<null>"
    std::string error;                           // empty on success
    std::string sql;                             // the rewritten text
};

class DialectDb {
public:
    DialectDb() {
        sqlite3* raw = nullptr;
        sqlite3_open(":memory:", &raw);
        db_.reset(raw);
        ok_ = RegisterOracleFunctions(raw);
    }
    bool Registered() const { return ok_; }
    sqlite3* Handle() const { return db_.get(); }

    // Runs SQLite text as it is (for fixtures).
    void Exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : "?";
            sqlite3_free(err);
            throw std::runtime_error(msg + " in " + sql);
        }
    }

    // Runs one Oracle statement through the rewriter.
    QueryResult Query(const std::string& oracleSql, const std::string& user = "SCOTT") const {
        QueryResult r;
        try {
            r.sql = RewriteOracleSql(oracleSql, DialectContext{user});
        } catch (const DbProviderError& e) {  // refused by the rewriter with an Oracle text
            r.error = e.what();
            return r;
        }
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db_.get(), r.sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
            r.error = sqlite3_errmsg(db_.get());
            return r;
        }
        std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, sqlite3_finalize);
        const int n = sqlite3_column_count(raw);
        for (int i = 0; i < n; ++i) r.names.emplace_back(sqlite3_column_name(raw, i));
        for (;;) {
            const int rc = sqlite3_step(raw);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                r.error = sqlite3_errmsg(db_.get());
                break;
            }
            std::vector<std::string> row;
            for (int i = 0; i < n; ++i) {
                const unsigned char* t = sqlite3_column_text(raw, i);
                row.emplace_back(t ? std::string(reinterpret_cast<const char*>(t),
                                                  static_cast<std::size_t>(sqlite3_column_bytes(raw, i)))
                                   : std::string("<null>"));
            }
            r.rows.push_back(std::move(row));
        }
        return r;
    }

    // The EMP/DEPT schema used by the tests.
    void CreateSample() {
        Exec("CREATE TABLE DEPT (DEPTNO NUMBER, DNAME VARCHAR2);"
             "INSERT INTO DEPT VALUES (10,'ACCOUNTING'),(20,'RESEARCH'),(30,'SALES'),(40,'OPERATIONS');"
             "CREATE TABLE EMP (EMPNO NUMBER, ENAME VARCHAR2, DEPTNO NUMBER, SAL NUMBER, COMM NUMBER,"
             " HIRED DATE, STAMP TIMESTAMP);"
             "INSERT INTO EMP VALUES"
             " (7369,'SMITH',20,800,NULL,'1980-12-17 00:00:00','2024-01-05 12:34:56.500000'),"
             " (7499,'ALLEN',30,1600,300,'1981-02-20 00:00:00',NULL),"
             " (7521,'WARD',30,1250,500,'1981-02-22 13:45:00',NULL),"
             " (7566,'JONES',20,2975,NULL,'1981-04-02 00:00:00',NULL),"
             " (7839,'KING',10,5000,0,'1981-11-17 08:05:09',NULL),"
             " (7900,'JAMES',NULL,950,NULL,NULL,NULL);");
    }

private:
    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close(db); }
    };
    std::unique_ptr<sqlite3, Closer> db_;
    bool ok_ = false;
};
