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

// ROWNUM compared with any value, written any way: the row gets the next
// number only when it meets the whole condition, so the rows stop at the
// first number the comparison refuses. Each case against that rule played
// out over EMP's 6 rows; the value as a literal, an expression, a bind
// (its text) and on either side.
TEST_F(Statements, RownumComparedWithAnyValueCountsAsTheRowsAreNumbered) {
    Run({u"create table EMP (EMPNO number primary key, SAL number)",
         u"insert into EMP select level, 100 * level from dual connect by level <= 6"});
    const std::vector<std::string> ops{"<", "<=", "=", ">=", ">", "<>", "!="};
    const std::vector<std::string> values{"-1", "0", "0.5", "1", "1.0", "1.5", "2", "2.5", "3", "5.999999999999999999999999",
                                          "6", "6.5", "7", "100", "1e30", "NULL"};
    // A row number against the value, exactly: -1, 0 or 1.
    auto compare = [](int k, const std::string& value) {
        if (value[0] == '-') return 1;
        const std::size_t e = value.find('e');
        std::string whole = value.substr(0, std::min(value.find('.'), e));
        if (e != std::string::npos) whole.append(std::stoul(value.substr(e + 1)), '0');
        const std::size_t dot = value.find('.');
        const bool fraction = dot != std::string::npos && value.find_first_not_of('0', dot + 1) != std::string::npos;
        if (whole.size() > 9) return -1;
        const long long w = std::stoll(whole);
        return k < w ? -1 : k > w ? 1 : fraction ? -1 : 0;
    };
    auto model = [&](const std::string& op, const std::string& value) {
        if (value == "NULL") return 0;
        int accepted = 0;
        for (int row = 0; row < 6; ++row) {
            const int c = compare(accepted + 1, value);
            const bool meets = op == "<" ? c < 0 : op == "<=" ? c <= 0 : op == "=" ? c == 0 : op == ">=" ? c >= 0
                               : op == ">" ? c > 0 : c != 0;
            if (meets) ++accepted;
        }
        return accepted;
    };
    auto reversed = [](const std::string& op) {
        return op == "<" ? std::string(">") : op == ">" ? std::string("<") : op == "<=" ? std::string(">=")
               : op == ">=" ? std::string("<=") : op;
    };
    // The count, or the error; a bind as its text (NULL for "NULL").
    auto count = [&](const std::string& sql, const std::string* bind) -> std::string {
        try {
            std::unique_ptr<DbCursor> cursor = c_.Session().Prepare(sql);
            if (bind) cursor->BindText(1, *bind == "NULL" ? std::nullopt : std::optional<std::string_view>(*bind));
            if (!cursor->Step()) return "no row";
            std::u16string text;
            cursor->AppendText(0, text);
            return U16ToUtf8(text);
        } catch (const DbProviderError& e) {
            return e.what();
        }
    };
    for (const std::string& op : ops)
        for (const std::string& v : values) {
            const std::string expected = std::to_string(model(op, v));
            const std::string from = "select count(*) from EMP where ";
            for (const std::string& sql : {from + "rownum " + op + " " + v, from + v + " " + reversed(op) + " rownum",
                                           from + "rownum " + op + " (" + v + " + 0)", from + "SAL > 0 and " + v + " + 0 " + reversed(op) + " rownum"}) {
                EXPECT_EQ(count(sql, nullptr), expected) << sql;
            }
            const std::string sql = from + "rownum " + op + " :1 and EMPNO > 0";
            EXPECT_EQ(count(sql, &v), expected) << sql << " with " << v;
        }
    // BETWEEN is its two bounds; a value that is no number, ORA-01722;
    // ROWNUM in any other condition is refused by name.
    Check({
        {u"select count(*) from EMP where rownum between 1 and 2 + 1", u"3;"},
        {u"select count(*) from EMP where rownum between 2 and 4", u"0;"},
        {u"select EMPNO from EMP where rownum <= length('ab') order by 1", u"1;2;"},
        {u"select count(*) from EMP where rownum <= 'x'", u"ORA-01722: invalid number"},
        {u"delete from EMP where rownum <= 1 + 1", u"ok 2"},
        {u"update EMP set SAL = 0 where rownum < (3)", u"ok 2"},
    });
    for (const char16_t* sql : {u"select EMPNO from EMP where rownum <= SAL", u"select EMPNO from EMP where rownum <= 2 or SAL > 0",
                                u"select EMPNO from EMP where rownum + 0 <= 2", u"select EMPNO from EMP where rownum in (1, 2)",
                                u"delete from EMP where rownum <= EMPNO"})
        EXPECT_EQ(U16ToUtf8(Answer(sql)),
                  "ORA-03001: unimplemented feature (ROWNUM in a condition other than ROWNUM compared with a value "
                  "that names no column)")
            << U16ToUtf8(sql);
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
         u"ok 1"},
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

// A target row takes its values from the one source row it matches; several
// are an error, not a pick. DELETE WHERE takes only rows the MERGE updated, and
// a source row that matched is never inserted, even when its row was deleted.
TEST_F(Statements, MergeMatchesOneSourceRowPerTargetRow) {
    Run({u"create table T (ID number primary key, V varchar2(10), N number)", u"create table S (ID number, V varchar2(10))",
         u"insert into T values (1, 'a', 0)", u"insert into T values (2, 'b', 1)", u"insert into T values (3, 'c', 0)",
         u"insert into S values (1, 'first')", u"insert into S values (1, 'second')", u"insert into S values (5, 'e')",
         u"insert into S values (5, 'f')"});
    Check({
        {u"merge into T t using S s on (t.ID = s.ID) when matched then update set t.V = s.V",
         u"ORA-30926: unable to get a stable set of rows in the source tables"},
        {u"select V from T where ID = 1", u"a;"},
        {u"merge into T t using S s on (t.ID = s.ID) when matched then update set t.V = s.V where s.V = 'second'", u"ok 1"},
        {u"select V from T where ID = 1", u"second;"},
        {u"merge into T t using S s on (t.ID = s.ID) when not matched then insert values (decode(s.V, 'e', 6, 7), s.V, 9)",
         u"ok 2"},
        {u"select ID, V from T where N = 9 order by ID", u"6|e;7|f;"},
        {u"merge into T t using (select ID from T where ID < 4) s on (t.ID = s.ID)"
         u" when matched then update set N = 7 where t.N = 0 delete where t.ID < 3"
         u" when not matched then insert values (s.ID, 'new', 0)",
         u"ok 2"},
        {u"select ID, V, N from T where ID < 4 order by ID", u"2|b|1;3|c|7;"},
    });
}

class QueryForms : public OracleSqlTest {
protected:
    void SetUp() override {
        OracleSqlTest::SetUp();
        Run({u"create table E (ID number primary key, NAME varchar2(10), MGR number, SAL number, DEPT varchar2(5))",
             u"insert into E values (1, 'KING', null, 5000, 'A')", u"insert into E values (2, 'JONES', 1, 3000, 'B')",
             u"insert into E values (3, 'BLAKE', 1, 2800, 'A')", u"insert into E values (4, 'SCOTT', 2, 3000, 'B')",
             u"insert into E values (5, 'ADAMS', 4, 1100, 'B')", u"insert into E values (6, 'ALLEN', 3, 1600, 'A')"});
    }
};

TEST_F(QueryForms, HierarchicalQueries) {
    Check({
        {u"select level, lpad(' ', 2 * (level - 1)) || NAME, sys_connect_by_path(NAME, '/'), connect_by_root NAME from E"
         u" start with MGR is null connect by prior ID = MGR order siblings by NAME",
         u"1|KING|/KING|KING;2|  BLAKE|/KING/BLAKE|KING;3|    ALLEN|/KING/BLAKE/ALLEN|KING;2|  JONES|/KING/JONES|KING;"
         u"3|    SCOTT|/KING/JONES/SCOTT|KING;4|      ADAMS|/KING/JONES/SCOTT/ADAMS|KING;"},
        {u"select e.NAME from E e where level > 2 start with e.ID = 1 connect by prior e.ID = e.MGR order by 1", u"ADAMS;ALLEN;SCOTT;"},
        {u"select NAME from E start with ID = 4 connect by ID = prior MGR", u"SCOTT;JONES;KING;"},
        {u"select level from dual connect by level <= 3", u"1;2;3;"},
        {u"select * from E where ID = 4 start with ID = 1 connect by prior ID = MGR", u"4|SCOTT|2|3000|B;"},
        {u"update E set MGR = 5 where ID = 1", u"ok 1"},
        {u"select count(*) from E start with ID = 1 connect by nocycle prior ID = MGR", u"6;"},
        {u"select count(*) from E start with ID = 1 connect by prior ID = MGR", u"ORA-01436: CONNECT BY loop in user data"},
    });
}

// The root a row descends from, its path and its parent's values (NULL at a root)
// are values of the row, in every clause read after the hierarchy is built;
// START WITH and CONNECT BY are read while it is built.
TEST_F(QueryForms, TheRootAndTheParentAreValuesOfEveryRow) {
    const std::u16string tree = u" from E start with MGR = 1 connect by prior ID = MGR ";
    Check({
        {u"select connect_by_root NAME r, count(*), max(level)" + tree + u"group by connect_by_root NAME order by 1",
         u"BLAKE|2|2;JONES|3|3;"},
        {u"select connect_by_root NAME, sum(SAL)" + tree + u"group by connect_by_root name having count(*) > 2",
         u"JONES|7100;"},
        {u"select connect_by_root ID * 10, level, count(*) from E start with MGR is null connect by prior ID = MGR "
         u"group by connect_by_root ID * 10, level order by 2",
         u"10|1|1;10|2|2;10|3|2;10|4|1;"},
        {u"select NAME from E where connect_by_root NAME = 'JONES' start with MGR = 1 connect by prior ID = MGR order by 1",
         u"ADAMS;JONES;SCOTT;"},
        {u"select NAME" + tree + u"order by connect_by_root NAME desc, NAME", u"ADAMS;JONES;SCOTT;ALLEN;BLAKE;"},
        {u"select NAME, prior NAME, prior (SAL + 1) - 1, sys_connect_by_path(NAME, '/')" + tree + u"order by 1",
         u"ADAMS|SCOTT|3000|/JONES/SCOTT/ADAMS;ALLEN|BLAKE|2800|/BLAKE/ALLEN;BLAKE|<null>|<null>|/BLAKE;"
         u"JONES|<null>|<null>|/JONES;SCOTT|JONES|3000|/JONES/SCOTT;"},
        {u"select prior e.NAME, count(*) from E e start with MGR = 1 connect by prior ID = MGR group by prior e.NAME "
         u"order by 1",
         u"BLAKE|1;JONES|1;SCOTT|1;<null>|2;"},
        {u"select NAME from E where prior SAL = 3000 start with MGR = 1 connect by prior ID = MGR order by prior NAME, NAME",
         u"SCOTT;ADAMS;"},
        // a subquery's operators and LEVEL belong to its own hierarchy
        {u"select NAME, (select count(*) from E x start with x.ID = 2 connect by prior x.ID = x.MGR) + "
         u"(select max(level) from dual connect by level <= 3) from E where ID in (select ID from E start with ID = 4 "
         u"connect by prior ID = MGR) start with MGR = 1 connect by prior ID = MGR order by 1",
         u"ADAMS|6;SCOTT|6;"},
        {u"select NAME, count(*)" + tree + u"group by connect_by_root NAME", u"ORA-00979: not a GROUP BY expression"},
        {u"select NAME from E start with MGR = 1 connect by prior ID = MGR and connect_by_root NAME = 'JONES'",
         u"ORA-30007: CONNECT BY ROOT operator is not supported in the START WITH or in the CONNECT BY condition"},
        {u"select NAME from E start with sys_connect_by_path(NAME, '/') = '/KING' connect by prior ID = MGR",
         u"ORA-30002: SYS_CONNECT_BY_PATH function is not allowed here"},
    });
}

TEST_F(QueryForms, RollupCubeGroupingSetsAndListagg) {
    Check({
        {u"select DEPT, count(*), sum(SAL), grouping(DEPT) from E group by rollup(DEPT) order by DEPT",
         u"A|3|9400|0;B|3|7100|0;<null>|6|16500|1;"},
        {u"select DEPT, MGR, count(*), grouping_id(DEPT, MGR) from E where MGR < 3 group by cube(DEPT, MGR) order by 4, 1, 2",
         u"A|1|1|0;B|1|1|0;B|2|1|0;A|<null>|1|1;B|<null>|2|1;<null>|1|2|2;<null>|2|1|2;<null>|<null>|3|3;"},
        {u"select DEPT, MGR, count(*) from E where ID < 4 group by grouping sets ((DEPT), (MGR), ()) order by 1, 2",
         u"A|<null>|2;B|<null>|1;<null>|1|2;<null>|<null>|1;<null>|<null>|3;"},
        {u"select listagg(NAME, ', ') within group (order by NAME) from E", u"ADAMS, ALLEN, BLAKE, JONES, KING, SCOTT;"},
        {u"select DEPT, listagg(NAME, ',') within group (order by SAL desc, NAME) from E group by DEPT order by DEPT",
         u"A|KING,BLAKE,ALLEN;B|JONES,SCOTT,ADAMS;"},
        {u"select listagg(distinct DEPT) within group (order by DEPT desc) from E", u"BA;"},
        {u"select listagg(rpad('x', 1500, 'x'), ',') within group (order by ID) from E",
         u"ORA-01489: result of string concatenation is too large"},
        {u"select length(listagg(rpad('x', 1500, 'x'), ',' on overflow truncate '~' with count) within group (order by ID)) from E",
         u"3006;"},
    });
}
