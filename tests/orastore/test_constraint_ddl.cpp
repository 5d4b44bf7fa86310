// Definition statements keep a table's constraints whole and the table
// writable: the triggers the store makes for two tables never share a name,
// the clauses of one ALTER TABLE build on each other, and renaming or dropping
// a column carries its CHECK constraints along.
#include "OracleSqlFixture.h"

#include "orastore/OraScript.h"
#include "support/TestFiles.h"

using TriggerNames = OracleSqlTest;

// Pairs of tables whose names, joined with their column or constraint by '$',
// read the same: each table keeps its own enforcement.
TEST_F(TriggerNames, TablesWhoseNamesJoinAlikeKeepTheirOwnTriggers) {
    // "X$Y" joined with Z and X joined with "Y$Z" both read X$Y$Z, so trigger names built from
    // that join would clash. Each pair below is made in both spellings and then exercised.
    // Disabling Y$Z on x must leave Z enforced on "X$Y". The two NUMBER scales must round 1.234
    // differently, to 1.23 and 1.2. Both identity columns must refuse an explicit value, and both
    // NOVALIDATE unique keys must refuse a second 1. The update runs on "X$Y" while it is still
    // empty, so it changes no row and answers ok 0.
    Check({
        // CHECK constraints: X$Y with Z, X with Y$Z
        {u"create table \"X$Y\" (a number, constraint z check (a > 0))", u"ok 0"},
        {u"create table x (a number, constraint \"Y$Z\" check (a < 10))", u"ok 0"},
        {u"insert into \"X$Y\" values (-1)", u"ORA-02290: check constraint (DEMO.Z) violated"},
        {u"insert into x values (11)", u"ORA-02290: check constraint (DEMO.Y$Z) violated"},
        {u"alter table x disable constraint \"Y$Z\"", u"ok 0"},
        {u"update \"X$Y\" set a = -1", u"ok 0"},
        {u"insert into \"X$Y\" values (-1)", u"ORA-02290: check constraint (DEMO.Z) violated"},
        // column shapes: A$B with C, A with B$C
        {u"create table \"A$B\" (c number(5,2))", u"ok 0"},
        {u"create table a (\"B$C\" number(5,1))", u"ok 0"},
        {u"insert into \"A$B\" values (1.234)", u"ok 1"},
        {u"insert into a values (1.234)", u"ok 1"},
        {u"select (select c from \"A$B\") || ' ' || (select \"B$C\" from a) from dual", u"1.23 1.2;"},
        // identity columns: I$J with K, I with J$K
        {u"create table \"I$J\" (k number generated always as identity, v number)", u"ok 0"},
        {u"create table i (\"J$K\" number generated always as identity, v number)", u"ok 0"},
        {u"insert into \"I$J\" (k, v) values (5, 1)", u"ORA-32795: cannot insert into a generated always identity column"},
        {u"insert into i (\"J$K\", v) values (5, 1)", u"ORA-32795: cannot insert into a generated always identity column"},
        // keys checked on new rows only: K$L with M, K with L$M
        {u"create table \"K$L\" (v number)", u"ok 0"},
        {u"create index kl_v on \"K$L\" (v)", u"ok 0"},
        {u"alter table \"K$L\" add constraint m unique (v) enable novalidate", u"ok 0"},
        {u"create table k (v number)", u"ok 0"},
        {u"create index k_v on k (v)", u"ok 0"},
        {u"alter table k add constraint \"L$M\" unique (v) enable novalidate", u"ok 0"},
        {u"insert into \"K$L\" values (1)", u"ok 1"},
        {u"insert into \"K$L\" values (1)", u"ORA-00001: unique constraint (DEMO.M) violated"},
        {u"insert into k values (1)", u"ok 1"},
        {u"insert into k values (1)", u"ORA-00001: unique constraint (DEMO.L$M) violated"},
    });
}

// Indexes have a namespace of their own: a table, view, sequence or synonym
// and an index may share a name, either made first; two indexes may not.
using IndexNames = OracleSqlTest;

// Index t1 on t1 is refused because an index t1 already exists, not because of the table t1.
// Create table t1 is refused because that table exists, not because of the index. The two
// namespaces are checked apart, in both directions.
TEST_F(IndexNames, AnIndexMayShareItsNameWithATableViewSequenceOrSynonym) {
    // The concatenated select reads five objects. View v1 and synonym y1 both read t1's row, 1 and
    // 1. Table i1 reads 3. View i2 and synonym i3 both read t2's row, 2 and 2. That gives 11322,
    // and each result shows the name resolving to the non-index object rather than the index of
    // the same name. The second insert of 1 into t1 is refused by the unique index s1, which is
    // why the error names S1. After the ALTER TABLE all five indexes on t2 still list. Dropping
    // index t1 or i2 removes only the index: t1 still counts its row, and view i2 still reads t2.
    Check({
        {u"create table t1 (c number)", u"ok 0"},
        {u"create table t2 (c number)", u"ok 0"},
        {u"create view v1 as select c from t1", u"ok 0"},
        {u"create sequence s1", u"ok 0"},
        {u"create synonym y1 for t1", u"ok 0"},
        {u"create index t1 on t2 (c)", u"ok 0"},
        {u"create index v1 on t2 (c desc)", u"ok 0"},
        {u"create unique index s1 on t1 (c)", u"ok 0"},
        {u"create index y1 on t1 (c desc)", u"ok 0"},
        {u"create index t1 on t1 (c)", u"ORA-00955: name is already used by an existing object"},
        {u"create table t1 (d number)", u"ORA-00955: name is already used by an existing object"},
        // the other way round: objects named like indexes made before
        {u"create index i1 on t2 (c)", u"ok 0"},
        {u"create index i2 on t2 (c desc)", u"ok 0"},
        {u"create index i3 on t1 (c desc)", u"ok 0"},
        {u"create bitmap index i4 on t2 (c)", u"ok 0"},
        {u"create table i1 (d number)", u"ok 0"},
        {u"create view i2 as select c from t2", u"ok 0"},
        {u"create synonym i3 for t2", u"ok 0"},
        {u"create sequence i4", u"ok 0"},
        {u"insert into t1 values (1)", u"ok 1"},
        {u"insert into t1 values (1)", u"ORA-00001: unique constraint (DEMO.S1) violated"},
        {u"insert into t2 values (2)", u"ok 1"},
        {u"insert into i1 values (3)", u"ok 1"},
        {u"select (select c from v1) || (select c from y1) || (select d from i1) || (select c from i2) || "
         u"(select c from i3) from dual",
         u"11322;"},
        {u"select object_name, object_type from user_objects where object_name in ('T1', 'V1', 'S1', 'Y1', 'I1', 'I2') "
         u"order by 1, 2",
         u"I1|INDEX;I1|TABLE;I2|INDEX;I2|VIEW;S1|INDEX;S1|SEQUENCE;T1|INDEX;T1|TABLE;V1|INDEX;V1|VIEW;Y1|INDEX;Y1|SYNONYM;"},
        // a table made again by ALTER TABLE keeps its indexes; each drops alone
        {u"alter table t2 add (d number)", u"ok 0"},
        {u"select index_name, table_name from user_indexes where table_name = 'T2' order by 1",
         u"I1|T2;I2|T2;I4|T2;T1|T2;V1|T2;"},
        {u"drop index t1", u"ok 0"},
        {u"drop index i2", u"ok 0"},
        {u"drop index i2", u"ORA-01418: specified index does not exist"},
        {u"select index_name from user_indexes where table_name = 'T2' order by 1", u"I1;I4;V1;"},
        {u"select count(*) from t1 where c = 1", u"1;"},
        {u"select count(*) from i2", u"1;"},
    });
}

using AlterClauses = OracleSqlTest;

// The clauses of one statement see the keys its earlier clauses add, and a
// table refers to its own key whatever the order it is declared in.
TEST_F(AlterClauses, LaterClausesSeeWhatEarlierOnesAdded) {
    // Inside one ALTER TABLE ... ADD, each foreign key finds a key added by the clause before it.
    // The mgr reference finds the new primary key, and emp_boss_fk finds emp_code_uk. The unnamed
    // mgr foreign key is generated as SYS_C0000002. So both the missing manager 9 and the delete
    // of manager 1 name it, since row 2 still points at 1. In node, the column-level reference on
    // parent resolves against a primary key declared later in the same statement, and takes
    // SYS_C0000003. The last refused ALTER adds neither emp_mgr_uk nor its foreign key. EMP keeps
    // exactly its four constraints.
    Check({
        {u"create table emp (id number, mgr number, code varchar2(5), boss_code varchar2(5))", u"ok 0"},
        {u"alter table emp add (primary key (id), foreign key (mgr) references emp)", u"ok 0"},
        {u"alter table emp add (constraint emp_code_uk unique (code), "
         u"constraint emp_boss_fk foreign key (boss_code) references emp (code))",
         u"ok 0"},
        {u"insert into emp values (1, null, 'A', null)", u"ok 1"},
        {u"insert into emp values (2, 1, 'B', null)", u"ok 1"},
        {u"insert into emp values (3, 9, 'C', null)", u"ORA-02291: integrity constraint (DEMO.SYS_C0000002) violated - parent key not found"},
        {u"insert into emp values (3, 1, 'C', 'Z')", u"ORA-02291: integrity constraint (DEMO.EMP_BOSS_FK) violated - parent key not found"},
        {u"delete from emp where id = 1", u"ORA-02292: integrity constraint (DEMO.SYS_C0000002) violated - child record found"},
        // a column's reference to the table's own key, declared after it
        {u"create table node (id number, parent number references node, label varchar2(9) unique, primary key (id))", u"ok 0"},
        {u"insert into node values (1, null, 'root')", u"ok 1"},
        {u"insert into node values (2, 7, 'leaf')",
         u"ORA-02291: integrity constraint (DEMO.SYS_C0000003) violated - parent key not found"},
        // a key that is not there is still refused
        {u"alter table emp add (foreign key (mgr) references node (parent))",
         u"ORA-02270: no matching unique or primary key for this column-list"},
        {u"alter table emp add (constraint emp_mgr_uk unique (mgr), foreign key (id, mgr) references emp (code, mgr))",
         u"ORA-02270: no matching unique or primary key for this column-list"},
        {u"select count(*) from user_constraints where table_name = 'EMP'", u"4;"},
    });
}

// The sample schemas a user loads as their scripts stand: every constraint
// they declare is there and enforced.
class SampleSchemas : public OracleSqlTest {
protected:
    // Runs the script as a new user of that name through the client
    // connection; every statement must pass.
    void Load(const char* user, const char* script) {
        // The fixture's connection is closed and reopened as the new user. The script's objects
        // then belong to that user, which is why the expected errors prefix constraints with HR.,
        // CO. or SH.
        c_.Close();
        AddStoreUser(store_, user, "pw", false, PasswordCost::Minimal);
        Connect(c_, user, "pw");
        // An empty read fails the test at once. Without this, a script that could not be found
        // would pass with no statements run.
        const std::string text = ReadFileBytes(std::filesystem::path(VELMO_TEST_DATA) / "samples" / script);
        ASSERT_FALSE(text.empty()) << script;
        // Each piece carries the line it starts on. A failing statement is then reported as
        // script:line together with the store's answer.
        for (const OraScriptStatement& s : SplitOraScript(text)) {
            const std::string answer = U16ToUtf8(Answer(Utf8ToU16(s.text)));
            // rfind with start position 0 can only match at offset 0, so this asserts that the
            // answer begins with "ok ". Any ORA- error fails the test, while EXPECT lets the
            // remaining statements still load.
            EXPECT_NE(answer.rfind("ok ", 0), std::string::npos) << script << ":" << s.line << ": " << answer;
        }
    }

    // Only constraints the script named itself that are both enabled and validated are counted,
    // grouped by table and type. In the type column, C is check, P primary key, R reference and U
    // unique. Generated NOT NULL constraints, and any constraint left disabled or unvalidated,
    // stay out of the expected lists.
    static constexpr char16_t kDeclared[] =
        u"select table_name, constraint_type, count(*) from user_constraints where generated = 'USER NAME' "
        u"and status = 'ENABLED' and validated = 'VALIDATED' group by table_name, constraint_type order by 1, 2";
};

TEST_F(SampleSchemas, HumanResources) {
    Load("HR", "hr.sql");
    // The listing first proves every named constraint arrived. Each statement after it then trips
    // one kind: a missing department or manager, a duplicate employee id or history key, a history
    // row that ends before it starts, and deletes of a department and an employee still
    // referenced. Department 120 has no referencing rows, so its delete goes through with one row.
    // The view join must still return the four expected rows.
    Check({
        {kDeclared,
         u"COUNTRIES|C|1;COUNTRIES|P|1;COUNTRIES|R|1;DEPARTMENTS|C|1;DEPARTMENTS|P|1;DEPARTMENTS|R|2;"
         u"EMPLOYEES|C|5;EMPLOYEES|P|1;EMPLOYEES|R|3;EMPLOYEES|U|1;JOBS|C|1;JOBS|P|1;JOB_HISTORY|C|5;JOB_HISTORY|P|1;"
         u"JOB_HISTORY|R|3;LOCATIONS|C|1;LOCATIONS|P|1;LOCATIONS|R|1;REGIONS|C|1;REGIONS|P|1;"},
        {u"insert into employees (employee_id, last_name, email, hire_date, job_id, department_id) "
         u"values (300, 'Orphan', 'ORPHAN', sysdate, 'AD_VP', 999)",
         u"ORA-02291: integrity constraint (HR.EMP_DEPT_FK) violated - parent key not found"},
        {u"update employees set manager_id = 999 where employee_id = 200",
         u"ORA-02291: integrity constraint (HR.EMP_MANAGER_FK) violated - parent key not found"},
        {u"insert into employees (employee_id, last_name, email, hire_date, job_id) values (100, 'Twin', 'TWIN', sysdate, 'AD_VP')",
         u"ORA-00001: unique constraint (HR.EMP_EMP_ID_PK) violated"},
        {u"insert into job_history values (101, date '1997-09-21', date '1998-01-01', 'AD_ASST', 90)",
         u"ORA-00001: unique constraint (HR.JHIST_EMP_ID_ST_DATE_PK) violated"},
        {u"insert into job_history values (300, date '1997-09-21', date '1998-01-01', 'AD_ASST', 90)",
         u"ORA-02291: integrity constraint (HR.JHIST_EMP_FK) violated - parent key not found"},
        {u"insert into job_history values (203, date '1998-01-01', date '1997-09-21', 'AD_ASST', 90)",
         u"ORA-02290: check constraint (HR.JHIST_DATE_INTERVAL) violated"},
        {u"delete from departments where department_id = 40",
         u"ORA-02292: integrity constraint (HR.EMP_DEPT_FK) violated - child record found"},
        {u"delete from employees where employee_id = 203",
         u"ORA-02292: integrity constraint (HR.DEPT_MGR_FK) violated - child record found"},
        {u"delete from departments where department_id = 120", u"ok 1"},
        {u"select last_name, city, region_name from emp_details_view order by employee_id",
         u"King|Seattle|Americas;Kochhar|Seattle|Americas;Whalen|Seattle|Americas;Mavris|London|Europe;"},
    });
}

TEST_F(SampleSchemas, CustomerOrders) {
    Load("CO", "co.sql");
    // The unknown customer and the unknown status are each refused by their own named constraint.
    // So is a store with no address. PRODUCTS_JSON_C accepts raw bytes holding a JSON object and
    // refuses the plain word red. ORDER_ITEMS_PRODUCT_U refuses a repeated product within an
    // order. The final row checks the sample view's total and its joined item list.
    Check({
        {kDeclared,
         u"CUSTOMERS|P|1;CUSTOMERS|U|1;INVENTORY|P|1;INVENTORY|R|2;INVENTORY|U|1;ORDERS|C|1;ORDERS|P|1;ORDERS|R|2;"
         u"ORDER_ITEMS|P|1;ORDER_ITEMS|R|3;ORDER_ITEMS|U|1;PRODUCTS|C|1;PRODUCTS|P|1;SHIPMENTS|C|1;SHIPMENTS|P|1;SHIPMENTS|R|2;"
         u"STORES|C|1;STORES|P|1;STORES|U|1;"},
        {u"insert into orders (order_tms, customer_id, order_status, store_id) values (systimestamp, 9, 'OPEN', 1)",
         u"ORA-02291: integrity constraint (CO.ORDERS_CUSTOMER_ID_FK) violated - parent key not found"},
        {u"insert into orders (order_tms, customer_id, order_status, store_id) values (systimestamp, 1, 'LOST', 1)",
         u"ORA-02290: check constraint (CO.ORDERS_STATUS_C) violated"},
        {u"insert into stores (store_name) values ('Nowhere')", u"ORA-02290: check constraint (CO.STORE_AT_LEAST_ONE_ADDRESS_C) violated"},
        {u"insert into products (product_name, product_details) values ('Cap', utl_raw.cast_to_raw('{\"colour\": \"red\"}'))",
         u"ok 1"},
        {u"insert into products (product_name, product_details) values ('Hat', utl_raw.cast_to_raw('red'))",
         u"ORA-02290: check constraint (CO.PRODUCTS_JSON_C) violated"},
        {u"insert into order_items values (1, 3, 1, 1, 1, null)", u"ORA-00001: unique constraint (CO.ORDER_ITEMS_PRODUCT_U) violated"},
        {u"delete from products where product_id = 2",
         u"ORA-02292: integrity constraint (CO.ORDER_ITEMS_PRODUCT_ID_FK) violated - child record found"},
        {u"select order_total, items from customer_order_products", u"68.28|Girl's Shirt (Blue), Boy's Socks (White);"},
    });
}

TEST_F(SampleSchemas, SalesHistory) {
    Load("SH", "sh.sql");
    // SH declares many CHECK constraints per table, up to ten, and all must arrive enabled and
    // validated. Deleting all customers is refused by the sales reference. Deleting all countries
    // is refused by the customers reference. An update that points every sale at promotion 1 shows
    // that no such promotion exists.
    Check({
        {kDeclared,
         u"CHANNELS|C|6;CHANNELS|P|1;COSTS|C|6;COSTS|R|4;COUNTRIES|C|6;COUNTRIES|P|1;CUSTOMERS|C|10;CUSTOMERS|P|1;"
         u"CUSTOMERS|R|1;PRODUCTS|C|8;PRODUCTS|P|1;PROMOTIONS|C|9;PROMOTIONS|P|1;SALES|C|7;SALES|R|5;"
         u"SUPPLEMENTARY_DEMOGRAPHICS|P|1;TIMES|C|10;TIMES|P|1;"},
        {u"insert into sales values (13, 99, date '1998-01-10', 3, 999, 1, 1)",
         u"ORA-02291: integrity constraint (SH.SALES_CUSTOMER_FK) violated - parent key not found"},
        {u"insert into costs values (13, date '1998-01-11', 999, 3, 1, 1)",
         u"ORA-02291: integrity constraint (SH.COSTS_TIME_FK) violated - parent key not found"},
        {u"delete from customers", u"ORA-02292: integrity constraint (SH.SALES_CUSTOMER_FK) violated - child record found"},
        {u"delete from countries", u"ORA-02292: integrity constraint (SH.CUSTOMERS_COUNTRY_FK) violated - child record found"},
        {u"update sales set promo_id = 1", u"ORA-02291: integrity constraint (SH.SALES_PROMO_FK) violated - parent key not found"},
    });
}

using ColumnChanges = OracleSqlTest;

// Renaming a column renames it inside the CHECK conditions that name it;
// dropping one drops the constraints on it alone and refuses, without
// CASCADE CONSTRAINTS, to cut a constraint on several columns.
TEST_F(ColumnChanges, ChecksFollowRenamedAndDroppedColumns) {
    // Renaming a rewrites each condition that names it as quoted "AA". R_C_CK never names a and
    // keeps its text exactly as written. The generated NOT NULL follows b to "b b". Dropping c is
    // refused while R_AC_CK spans AA and C. Once that constraint is gone, c goes and takes R_C_CK
    // with it. That leaves R_A_CK and SYS_C0000001, two rows. The two-value insert of (1, 5)
    // passes because c <> 5 left along with c. In d, a is tied to b by d_ck and c to b by d_pk, so
    // only CASCADE CONSTRAINTS frees them. The repeated insert of 1 proves the key is gone.
    Check({
        {u"create table r (a number constraint r_a_ck check (a > 0), b number not null, c number, "
         u"constraint r_ac_ck check (a < \"C\"), constraint r_c_ck check (c <> 5))",
         u"ok 0"},
        {u"alter table r rename column a to aa", u"ok 0"},
        {u"alter table r rename column b to \"b b\"", u"ok 0"},
        {u"select constraint_name, search_condition from user_constraints where table_name = 'R' order by 1",
         u"R_AC_CK|\"AA\" < \"C\";R_A_CK|\"AA\" > 0;R_C_CK|c <> 5;SYS_C0000001|\"b b\" IS NOT NULL;"},
        {u"select constraint_name, column_name from user_cons_columns where table_name = 'R' order by 1, 2",
         u"R_AC_CK|AA;R_AC_CK|C;R_A_CK|AA;R_C_CK|C;SYS_C0000001|b b;"},
        {u"insert into r values (1, 2, 3)", u"ok 1"},
        {u"insert into r values (-1, 2, 3)", u"ORA-02290: check constraint (DEMO.R_A_CK) violated"},
        {u"update r set c = 0", u"ORA-02290: check constraint (DEMO.R_AC_CK) violated"},
        {u"insert into r values (1, null, 3)", u"ORA-01400: cannot insert NULL into (\"DEMO\".\"R\".\"b b\")"},
        // a constraint on the dropped column alone goes with it
        {u"alter table r drop column c", u"ORA-12991: column is referenced in a multi-column constraint"},
        {u"alter table r drop constraint r_ac_ck", u"ok 0"},
        {u"alter table r drop column c", u"ok 0"},
        {u"insert into r values (1, 5)", u"ok 1"},
        {u"select count(*) from user_constraints where table_name = 'R'", u"2;"},
        // a CHECK over two columns, or a key of two, goes only with CASCADE CONSTRAINTS
        {u"create table d (a number, b number, c number, constraint d_ck check (a < b), constraint d_pk primary key (b, c))",
         u"ok 0"},
        {u"alter table d drop column a", u"ORA-12991: column is referenced in a multi-column constraint"},
        {u"alter table d drop column c", u"ORA-12991: column is referenced in a multi-column constraint"},
        {u"alter table d drop (a, b) cascade constraints", u"ok 0"},
        {u"insert into d values (1)", u"ok 1"},
        {u"insert into d values (1)", u"ok 1"},
        {u"select count(*) from user_constraints where table_name = 'D'", u"0;"},
    });
}

// A CHECK names only columns the table has; MODIFY CONSTRAINT takes VALIDATE
// or NOVALIDATE alone, the constraint staying on or off, and RELY or NORELY,
// which change nothing the store enforces.
TEST_F(ColumnChanges, CheckConditionsAndTheirStates) {
    // An unknown column in a CHECK is refused even when the constraint is declared disabled. Both
    // failed CREATEs leave no table U. The refused ADD also keeps its column b out, which is why
    // the one-value insert of -1 then works. ENABLE NOVALIDATE accepts that -1 row, but VALIDATE
    // is refused until the row is deleted. The RELY and NORELY changes leave the state at
    // ENABLED|NOT VALIDATED. The refused DISABLE VALIDATE changes nothing: u_max is never made and
    // U_CK stays DISABLED|NOT VALIDATED.
    Check({
        {u"create table u (a number check (zz > 0))", u"ORA-00904: \"ZZ\": invalid identifier"},
        {u"create table u (a number, constraint u_ck check (a > b) disable)", u"ORA-00904: \"B\": invalid identifier"},
        {u"select count(*) from user_tables where table_name = 'U'", u"0;"},
        {u"create table u (a number)", u"ok 0"},
        {u"alter table u add constraint u_ck check (zz > 0)", u"ORA-00904: \"ZZ\": invalid identifier"},
        {u"alter table u add (b number, constraint u_ck check (a < b + zz))", u"ORA-00904: \"ZZ\": invalid identifier"},
        {u"insert into u values (-1)", u"ok 1"},
        {u"alter table u add constraint u_ck check (a > 0) enable novalidate", u"ok 0"},
        {u"alter table u modify constraint u_ck validate",
         u"ORA-02293: cannot validate (DEMO.U_CK) - check constraint violated"},
        {u"delete from u", u"ok 1"},
        {u"alter table u modify constraint u_ck validate", u"ok 0"},
        {u"select status, validated from user_constraints where constraint_name = 'U_CK'", u"ENABLED|VALIDATED;"},
        {u"alter table u modify constraint u_ck novalidate", u"ok 0"},
        {u"select status, validated from user_constraints where constraint_name = 'U_CK'", u"ENABLED|NOT VALIDATED;"},
        {u"alter table u modify constraint u_ck rely", u"ok 0"},
        {u"alter table u modify constraint u_ck norely enable novalidate", u"ok 0"},
        {u"alter table u modify constraint u_ck enable novalidate rely", u"ok 0"},
        {u"select status, validated from user_constraints where constraint_name = 'U_CK'", u"ENABLED|NOT VALIDATED;"},
        {u"insert into u values (-1)", u"ORA-02290: check constraint (DEMO.U_CK) violated"},
        {u"alter table u modify constraint u_ck disable", u"ok 0"},
        {u"insert into u values (-1)", u"ok 1"},
        // a disabled, validated constraint would make the table read-only: not kept by the store
        {u"alter table u modify constraint u_ck validate",
         u"ORA-03001: unimplemented feature (a constraint in the DISABLE VALIDATE state)"},
        {u"alter table u add constraint u_max check (a < 9) disable validate",
         u"ORA-03001: unimplemented feature (a constraint in the DISABLE VALIDATE state)"},
        {u"select constraint_name, status, validated from user_constraints where table_name = 'U'",
         u"U_CK|DISABLED|NOT VALIDATED;"},
    });
}

// A constraint's state clause ends the statement: words after it are refused
// before any state changes; its own closing words are taken.
TEST_F(ColumnChanges, StateClausesTakeNoTrailingWords) {
    // Run makes w without checking answers. Its primary key and CHECK both start
    // ENABLED|VALIDATED.
    Run({u"create table w (a number constraint w_pk primary key, b number constraint w_ck check (b > 0))"});
    const std::u16string invalid = u"ORA-01735: invalid ALTER TABLE option";
    // Every refused statement below must leave both constraints as made, which the first listing
    // confirms. That includes the ones with trailing words, the two clauses in one statement and
    // EXCEPTIONS INTO. The accepted forms then close a clause with CASCADE DROP INDEX, with USING
    // INDEX storage words, or with KEEP INDEX. At the end W_CK is NOT VALIDATED because it was
    // last enabled with NOVALIDATE. W_PK is VALIDATED again after a plain ENABLE PRIMARY KEY.
    Check({
        {u"alter table w modify constraint w_ck validate garbage", invalid},
        {u"alter table w modify constraint w_ck disable garbage", invalid},
        {u"alter table w modify constraint w_ck rely garbage", invalid},
        {u"alter table w disable constraint w_ck nonsense", invalid},
        {u"alter table w disable novalidate constraint w_ck nonsense", invalid},
        {u"alter table w disable primary key cascade nonsense", invalid},
        {u"alter table w disable constraint w_pk keep index nonsense", invalid},
        {u"alter table w disable all triggers nonsense", invalid},
        {u"alter table w disable constraint w_ck enable constraint w_pk",
         u"ORA-03001: unimplemented feature (several ENABLE or DISABLE clauses in one ALTER TABLE)"},
        {u"alter table w disable constraint w_ck exceptions into ex", u"ORA-03001: unimplemented feature (EXCEPTIONS INTO)"},
        {u"select constraint_name, status, validated from user_constraints where table_name = 'W' order by 1",
         u"W_CK|ENABLED|VALIDATED;W_PK|ENABLED|VALIDATED;"},
        // the words that close a state clause
        {u"alter table w disable constraint w_ck", u"ok 0"},
        {u"alter table w enable novalidate constraint w_ck", u"ok 0"},
        {u"alter table w disable primary key cascade drop index", u"ok 0"},
        {u"alter table w enable constraint w_pk using index tablespace users pctfree 10", u"ok 0"},
        {u"alter table w modify constraint w_pk disable keep index", u"ok 0"},
        {u"alter table w enable primary key", u"ok 0"},
        {u"select constraint_name, status, validated from user_constraints where table_name = 'W' order by 1",
         u"W_CK|ENABLED|NOT VALIDATED;W_PK|ENABLED|VALIDATED;"},
    });
}
