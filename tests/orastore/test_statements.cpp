#include "OracleSqlFixture.h"

using Statements = OracleSqlTest;

// Blocks of plain SQL run statement by statement; an error that no handler
// takes leaves nothing of the block behind.
TEST_F(Statements, AnonymousBlocksOfPlainSql) {
    Run({u"create table T (ID number primary key, V varchar2(10))"});
    Check({
        {u"begin\n  insert into T values (1, 'a');\n  insert into T values (2, 'b');\n  null;\n  commit;\nend;", u"ok 2"},
        {u"declare\n  n number;\nbegin\n  insert into T values (3, 'c');\n  insert into T values (1, 'dup');\nend;",
         u"ORA-00001: unique constraint (DEMO.SYS_C0000001) violated"},
        {u"select count(*) from T", u"2;"},
        {u"begin insert into T values (3, 'c'); insert into T values (1, 'x'); exception when dup_val_on_index then null; end;",
         u"ok 1"},
        {u"select count(*) from T", u"3;"},
        {u"begin execute immediate 'drop table ' || 'NOSUCH'; exception when others then null; end;", u"ok 0"},
        {u"begin begin insert into T values (4, 'd'); end; dbms_output.put_line('done'); end;", u"ok 1"},
        {u"begin execute immediate 'create table T2 (A number)'; insert into T2 values (1); end;", u"ok 1"},
        {u"select count(*) from T2", u"1;"},
        {u"begin n := 1; end;", u"ORA-03001: unimplemented feature"},
        {u"begin select 1 from dual; end;", u"ORA-03001: unimplemented feature"},
        {u"begin insert into T values (9, 'z')", u"ORA-06550: PLS-00103: Encountered the symbol \"end-of-file\""},
        {u"select count(*) from T where ID = 9", u"0;"},
    });
}

TEST_F(Statements, MergeAndMultiTableInsert) {
    Run({u"create table T (ID number primary key, V varchar2(10), N number)", u"create table S (ID number, V varchar2(10))",
         u"insert into T values (1, 'a', 0)", u"insert into T values (2, 'b', 0)", u"insert into S values (1, 'A1')",
         u"insert into S values (4, 'D4')"});
    Check({
        {u"merge into T t using S s on (t.ID = s.ID)\n when matched then update set t.V = s.V, N = N + 1\n"
         u" when not matched then insert (ID, V, N) values (s.ID, s.V, -1)",
         u"ok 2"},
        {u"select ID, V, N from T order by ID", u"1|A1|1;2|b|0;4|D4|-1;"},
        {u"merge into demo.T d using (select 2 ID, 'x' V from dual) s on (d.ID = s.ID)"
         u" when matched then update set V = s.V where d.N = 0 delete where d.ID = 2",
         u"ok 2"},
        {u"select ID from T order by ID", u"1;4;"},
        {u"merge into T t using S s on (t.ID = s.ID) when not matched then insert values (s.ID, s.V, 0)", u"ok 0"},
        {u"insert all into S (ID, V) values (10, 'ten') into S values (11, 'eleven') select * from dual", u"ok 2"},
        {u"insert first when N < 0 then into S values (ID + 100, V) else into S values (ID + 200, V) select ID, V, N from T",
         u"ok 2"},
        {u"select ID from S order by ID", u"1;4;10;11;104;201;"},
        {u"insert all into S values (1, 'x') into NOSUCH values (2) select * from dual", u"ORA-00942: table or view does not exist"},
        {u"select count(*) from S", u"6;"},
        {u"merge into T using S on T.ID = S.ID when matched then update set V = 'q'", u"ORA-00969: missing ON keyword"},
    });
}
