#include "OracleSqlFixture.h"
#include "orastore/EmbeddedProvider.h"

using OwnerNames = OracleSqlTest;

// A table, view, sequence or synonym named with its owner, quoted or not,
// resolves in every statement kind, for the session's own schema as for others.
TEST_F(OwnerNames, OwnerQualifiedNamesInEveryStatementKind) {
    Check({
        {u"create table demo.T1 (A number primary key, B varchar2(10))", u"ok 0"},
        {u"insert into demo.T1 values (1, 'x')", u"ok 1"},
        {u"insert into \"DEMO\".\"T1\" (A, B) values (2, 'y')", u"ok 1"},
        {u"update Demo.T1 set B = 'z' where A = 1", u"ok 1"},
        {u"update demo.T1 t set t.B = 'w' where t.A = 2", u"ok 1"},
        {u"select demo.T1.A, T1.B from demo.T1 order by 1", u"1|z;2|w;"},
        {u"select t.B from \"DEMO\".\"T1\" t where t.A = 1", u"z;"},
        {u"create view demo.V1 as select A from demo.T1 where A > 1", u"ok 0"},
        {u"select * from demo.V1", u"2;"},
        {u"create sequence demo.S1", u"ok 0"},
        {u"select demo.S1.nextval from dual", u"1;"},
        {u"create synonym demo.SY for demo.T1", u"ok 0"},
        {u"select count(*) from demo.SY", u"2;"},
        {u"delete demo.T1 where A = 2", u"ok 1"},
        {u"create table demo2.X (A number)", u"ok 0"},
        {u"insert into demo2.X select A from demo.T1", u"ok 1"},
        // another schema's table is never found without its owner, not even by a row count
        {u"select count(*) from X", u"ORA-00942: table or view does not exist"},
        {u"select count(*) from demo2.X", u"1;"},
        {u"select x.A from demo2.X x join demo.T1 on T1.A = x.A", u"1;"},
        {u"drop view demo.V1", u"ok 0"},
        // rows written through a synonym, of this schema or another's table
        {u"insert into demo.SY values (3, 'v')", u"ok 1"},
        {u"update SY set B = 'u' where A = 3", u"ok 1"},
        {u"delete from demo.SY where A = 3", u"ok 1"},
        {u"create synonym XS for demo2.X", u"ok 0"},
        {u"insert into XS values (9)", u"ok 1"},
        {u"select count(*) from demo2.X", u"2;"},
        // a row count through a synonym names the table only by the synonym
        {u"select count(*) from XS", u"2;"},
        {u"select count(*) as cu from \"XS\" where A > 1", u"1;"},
        {u"select count(*) from (select * from XS)", u"2;"},
        {u"create synonym X for demo2.X", u"ok 0"},
        {u"select count(*) from X", u"2;"},
    });
    // A table alias spelled like the user is an alias.
    Check({{u"select demo.B from T1 demo", u"z;"}});
}

TEST_F(OwnerNames, CurrentSchemaAndNlsFormatsFollowAlterSession) {
    Run({u"create table T (A number)", u"insert into T values (1)", u"create table demo2.T (A number)",
         u"insert into demo2.T values (2)"});
    Check({
        {u"alter session set current_schema = DEMO2", u"ok 0"},
        {u"select A from T", u"2;"},
        {u"insert into T values (3)", u"ok 1"},
        {u"select count(*) from T t2 where A > 1", u"2;"},
        {u"select A from demo.T", u"1;"},
        {u"create table U (A number)", u"ok 0"},
        {u"select OWNER from DBA_TABLES where TABLE_NAME = 'U'", u"DEMO2;"},
        {u"alter session set current_schema = NOBODY", u"ORA-01435: user does not exist"},
        {u"alter session set current_schema = demo", u"ok 0"},
        {u"select A from T", u"1;"},
        {u"alter session set nls_date_format = 'YYYY-MM-DD' nls_language = 'JAPANESE'", u"ok 0"},
        {u"select to_char(date '2024-01-02'), cast(date '2024-01-02' as varchar2(10)) from dual", u"2024-01-02|2024-01-02;"},
        {u"select to_char(to_date('2024-03-04'), 'DD.MM.YYYY') from dual", u"04.03.2024;"},
        {u"alter session set nls_timestamp_format = 'YYYY-MM-DD HH24:MI:SS.FF3'", u"ok 0"},
        {u"select to_char(timestamp '2024-01-02 03:04:05.678') from dual", u"2024-01-02 03:04:05.678;"},
        {u"alter session set nls_date_format = 'ZZ'", u"ORA-01821: date format not recognized"},
        {u"alter session set optimizer_mode = all_rows", u"ORA-02248: invalid option for ALTER SESSION"},
    });
}

// A database link whose service is this very store reads that store's
// schemas as an owner-qualified name does; any other link fails as a server
// does for a database it cannot reach, and no link is written through.
TEST_F(OwnerNames, DatabaseLinksToThisStoreReadAndOthersFail) {
    ASSERT_TRUE(RegisterNetService(services_, u"ELSEWHERE", NetService{"embedded", temp_.Path() + "/other"}));
    ASSERT_TRUE(RegisterNetService(services_, u"REALDB", NetService{"odbc", "", "Driver=X"}));
    Run({u"create table demo2.ITEM (CD number, NM varchar2(10))", u"insert into demo2.ITEM values (1, 'a')",
         u"insert into demo2.ITEM values (2, 'b')", u"create database link HERE using 'TESTDB'",
         u"create public database link PUB.LINK using 'testdb'", u"create database link GONE using 'NOSUCH'",
         u"create database link AWAY using 'ELSEWHERE'", u"create database link REAL using 'REALDB'",
         u"create synonym R_ITEM for demo2.ITEM@HERE", u"create public synonym P_ITEM for demo2.ITEM@PUB.LINK",
         u"create synonym G_ITEM for demo2.ITEM@GONE", u"create synonym A_ITEM for demo2.ITEM@AWAY"});
    const std::u16string notFound = u"ORA-02019: connection description for remote database not found";
    const std::u16string noService = u"ORA-12154: TNS:could not resolve the connect identifier specified";
    const std::u16string noWrite = u"ORA-03001: unimplemented feature (no writes through a database link)";
    Check({
        {u"select * from demo2.ITEM@HERE order by CD", u"1|a;2|b;"},
        {u"select count(*) from DEMO2.ITEM@here", u"2;"},
        {u"select i.NM from demo2.ITEM@HERE i join demo2.ITEM@PUB.LINK j on j.CD = i.CD where i.CD = 2", u"b;"},
        {u"select * from R_ITEM where CD = 1", u"1|a;"},
        {u"select count(*) from R_ITEM", u"2;"},
        {u"select R_ITEM.NM from demo.R_ITEM where R_ITEM.CD = 2", u"b;"},
        {u"select count(*) from P_ITEM", u"2;"},
        // the link gives no right and no name the owner-qualified read lacks
        {u"select count(*) from ITEM@HERE", u"ORA-00942: table or view does not exist"},
        {u"select * from demo2.NOSUCH@HERE", u"ORA-00942: table or view does not exist"},
        {u"select * from demo2.ITEM@NOLINK", notFound},
        {u"select * from demo2.ITEM@GONE", noService},
        {u"select * from G_ITEM", noService},
        {u"select * from demo2.ITEM@AWAY", notFound},
        {u"select count(*) from A_ITEM", notFound},
        {u"select * from demo2.ITEM@REAL", notFound},
        {u"insert into demo2.ITEM@HERE values (3, 'c')", noWrite},
        {u"update demo2.ITEM@HERE set NM = 'x'", noWrite},
        {u"delete demo2.ITEM@HERE", noWrite},
        {u"insert into R_ITEM values (3, 'c')", noWrite},
        {u"delete from R_ITEM", noWrite},
        {u"insert into demo2.ITEM@GONE values (3, 'c')", noService},
        // read over a link, written here
        {u"create table LOCAL_COPY as select * from demo2.ITEM where 1 = 0", u"ok 0"},
        {u"insert into LOCAL_COPY select * from demo2.ITEM@HERE", u"ok 2"},
        {u"select count(*) from demo2.ITEM", u"2;"},
    });
}

// Without a services file every link is unresolvable.
TEST(DatabaseLinks, SessionWithoutServicesResolvesNoLink) {
    TempFolder temp;
    const std::string store = temp.Path() + "/store";
    CreateStore(store);
    AddStoreUser(store, "DEMO", kDemoPassword, true, PasswordCost::Minimal);
    std::unique_ptr<DbSession> s = OpenEmbeddedSession(store, "DEMO", kDemoPassword);
    s->Prepare("create table T (A number)")->Step();
    s->Prepare("create database link L using 'TESTDB'")->Step();
    try {
        s->Prepare("select * from DEMO.T@L");
        ADD_FAILURE() << "read through an unresolved link";
    } catch (const DbProviderError& e) {
        EXPECT_STREQ(e.what(), "ORA-12154: TNS:could not resolve the connect identifier specified");
    }
}
