/*
 * Tests three query features of the SQL store: RANGE window frames ordered by dates and
 * timestamps, the IS [NOT] JSON condition in queries and check constraints, and JSON_TABLE with
 * nested paths. Each test first runs setup statements with Run, which lists no expected results.
 * It then hands Check pairs of a statement and its expected text. In that text rows end with ';'
 * and columns are split by '|'. Null shows as <null>, a change shows as "ok" with a row count, and
 * a failure shows as its error message.
 */
#include "HrFixture.h"

// RANGE frames over a date measure days, day-to-second and year-to-month intervals.
using DateRangeFrames = HrTest;

// In the first query each row counts the hires in the 365 days up to its own date, boundary
// included. Hartstein, hired 2004-02-17, reaches back to 2003-02-17 and counts King, Whalen, Rajs
// and himself, giving 4. King reaches back only to 2002-06-17, misses De Haan, and gets 1.
TEST_F(DateRangeFrames, OffsetsAreDaysOrIntervals) {
    // hired 2001-01-13, 2003-06-17, 2003-09-17, 2003-10-17, 2004-02-17, 2005-01-29, 2005-08-17, 2005-09-21, 2007-05-24
    Check({
        {u"select last_name, count(*) over (order by hire_date range between 365 preceding and current row) "
         u"from employees order by hire_date",
         u"De Haan|1;King|1;Whalen|2;Rajs|3;Hartstein|4;Davies|2;Fay|2;Kochhar|3;Grant|1;"},
        {u"select employee_id, count(*) over (order by hire_date range interval '1' year preceding) from employees "
         u"where hire_date > date '2004-01-01' order by hire_date",
         u"201|1;142|2;202|2;101|3;178|1;"},
        // DESC: the preceding rows are the later ones
        {u"select employee_id, count(*) over (order by hire_date desc range interval '6' month preceding), "
         u"count(*) over (order by hire_date range between current row and numtodsinterval(400, 'DAY') following), "
         u"count(*) over (partition by department_id order by hire_date range between interval '1-6' year to month "
         u"preceding and current row) from employees order by hire_date",
         u"102|1|1|1;100|3|4|1;200|3|3|1;141|2|2|1;201|1|2|1;142|1|3|2;202|2|2|2;101|1|1|1;178|1|1|1;"},
        // a view's definition does not know its columns' types: its key is read as it comes
        {u"create view hire_counts as select employee_id, count(*) over (order by hire_date range between 365 preceding "
         u"and current row) n, count(*) over (order by salary range 1000 preceding) s from employees",
         u"ok 0"},
        {u"select employee_id, n, s from hire_counts where employee_id in (102, 201, 202, 141) order by 1",
         u"102|1|2;141|3|2;201|4|1;202|2|1;"},
        // a number order key keeps measuring itself
        {u"select employee_id, count(*) over (order by salary range between 1000 preceding and 500 following) "
         u"from employees where salary < 8000 order by salary",
         u"142|2;141|2;200|2;202|1;178|2;"},
    });
}

// Timestamps keep seconds and fractions in the frame arithmetic. Order 3 counts 3 for one day
// back, because order 1 sits exactly a day earlier and the boundary is inclusive. For half a day
// it counts only 2, since that frame starts at 01:20:22.
TEST_F(DateRangeFrames, TimestampKeysMeasureHoursAndFractions) {
    // Order 4's .5 second is what order 3's forward frame must just miss. That frame ends at
    // 13:20:22.4 the next day, so order 3's last count is 1.
    Run({u"create table orders (order_id integer primary key, order_datetime timestamp not null)",
         u"insert into orders values (1, timestamp '2018-02-04 13:20:22')",
         u"insert into orders values (2, timestamp '2018-02-05 09:00:00')",
         u"insert into orders values (3, timestamp '2018-02-05 13:20:22')",
         u"insert into orders values (4, timestamp '2018-02-06 13:20:22.5')"});
    // Order 2, at 09:00 on the 5th, reaches back a day to 09:00 on the 4th and so includes order
    // 1, giving 2. Half a day back starts at 21:00, which leaves it alone, giving 1.
    Check({
        {u"select order_id, count(*) over (order by order_datetime range interval '1' day preceding), "
         u"count(*) over (order by order_datetime range between numtodsinterval(0.5, 'day') preceding and current row), "
         u"count(*) over (order by order_datetime range between current row and interval '24:00:00.4' hour to second "
         u"following) from orders order by 1",
         u"1|1|1|3;2|2|1|2;3|3|2|1;4|1|1|1;"},
    });
}

// Most cases expect the server's own error codes and texts for bad offsets. The last two expect
// frames that the store reports as unimplemented instead of computing.
TEST_F(DateRangeFrames, OffsetsAServerRefusesOrTheStoreCannotMeasure) {
    // Row 203 supplies the 31 March hire date that the month-offset case needs. No other
    // employee's date fails when stepped back a month.
    Run({u"insert into employees values (203, 'Mavris', date '2002-03-31', 'HR_REP', 6500, 101, 10)"});
    // '400' has three leading digits, more than a day interval's default leading precision. '1 24'
    // puts the hour out of range, and -1 is refused as a negative offset.
    Check({
        // 2002-03-31 less a month is no date
        {u"select count(*) over (order by hire_date range interval '1' month preceding) from employees",
         u"ORA-01839: date not valid for month specified"},
        {u"select count(*) over (order by hire_date range interval '400' day preceding) from employees",
         u"ORA-01873: the leading precision of the interval is too small"},
        {u"select count(*) over (order by hire_date range interval '1 24' day to hour preceding) from employees",
         u"ORA-01850: hour must be between 0 and 23"},
        {u"select count(*) over (order by hire_date range interval '1:x' hour to minute preceding) from employees",
         u"ORA-01867: the interval is invalid"},
        {u"select count(*) over (order by hire_date range numtodsinterval(1, 'WEEK') preceding) from employees",
         u"ORA-01760: illegal argument for function"},
        {u"select count(*) over (order by hire_date range between -1 preceding and current row) from employees",
         u"ORA-01428: argument '-1' is out of range"},
        {u"select count(*) over (order by hire_date range between interval '1' month preceding and 1 following) "
         u"from employees",
         u"ORA-03001: unimplemented feature (a RANGE frame with one offset in months and the other in days)"},
        {u"select count(*) over (order by hire_date range between 1 + 1 preceding and current row) from employees",
         u"ORA-03001: unimplemented feature (a RANGE offset over a date that is not a literal number or interval)"},
    });
}

// IS [NOT] JSON in queries and CHECK constraints, lax by default.
using JsonConditions = OracleSqlTest;

TEST_F(JsonConditions, WellFormedByTheSyntaxAsked) {
    // Row 2 is well formed only in lax syntax. Row 3 repeats a key, row 4 is cut short, and row 5
    // is a bare scalar. Row 6 is null, and row 7 holds numbers that only lax syntax accepts.
    Run({u"create table docs (id number primary key, body varchar2(100))",
         u"insert into docs values (1, '{\"a\": [1, 2.5e3, \"x\\n\"], \"b\": null}')",
         u"insert into docs values (2, '{a: TRUE, ''b'': .5}')",  // lax: unquoted name, quoted by ', TRUE, .5
         u"insert into docs values (3, '{\"a\": 1, \"a\": 2}')",
         u"insert into docs values (4, '[1, 2')",
         u"insert into docs values (5, '42')",
         u"insert into docs values (6, null)",
         u"insert into docs values (7, '[+1, 01, 1.]')"});
    // A null body meets neither IS JSON nor IS NOT JSON. So row 6 appears in neither list, and the
    // CASE falls to its else branch. A scalar counts as JSON only with ALLOW SCALARS, as the fifth
    // query's 1;3;5 shows. WITH UNIQUE KEYS drops row 3 but keeps the lax rows 2 and 7.
    Check({
        {u"select id from docs where body is json order by 1", u"1;2;3;7;"},
        {u"select id from docs where body is not json order by 1", u"4;5;"},
        {u"select id from docs where body is json strict order by 1", u"1;3;"},
        {u"select id from docs where body is json with unique keys order by 1", u"1;2;7;"},
        {u"select id from docs where body is json strict allow scalars without unique keys order by 1", u"1;3;5;"},
        {u"select id from docs where not (body is json format json lax) or id = 6 order by 1", u"4;5;6;"},
        {u"select id, case when body is not json then 'no' else 'yes' end from docs where id in (4, 5, 6) order by 1",
         u"4|no;5|no;6|yes;"},
    });
}

TEST_F(JsonConditions, CheckConstraintsInCreateAndAlter) {
    // A null body passes the check, since the condition is unknown rather than false. Adding the
    // strict constraint fails while lax row 2 exists and succeeds once it is deleted, so ALTER
    // validates existing rows. The unnamed constraint on notes is reported under a generated name.
    // The final count joins docs rows 1 and 3 with notes row 1: only row 1 is JSON and 'plain' is
    // not, giving 1.
    Check({
        {u"create table docs (id number primary key, body clob constraint docs_json check (body is json))", u"ok 0"},
        {u"insert into docs values (1, '{\"a\": 1}')", u"ok 1"},
        {u"insert into docs values (2, '{a: 1}')", u"ok 1"},
        {u"insert into docs values (3, null)", u"ok 1"},
        {u"insert into docs values (4, 'not json')", u"ORA-02290: check constraint (DEMO.DOCS_JSON) violated"},
        {u"update docs set body = '[' where id = 1", u"ORA-02290: check constraint (DEMO.DOCS_JSON) violated"},
        {u"alter table docs add constraint docs_strict check (body is json strict)",
         u"ORA-02293: cannot validate (DEMO.DOCS_STRICT) - check constraint violated"},
        {u"delete from docs where id = 2", u"ok 1"},
        {u"alter table docs add constraint docs_strict check (body is json strict)", u"ok 0"},
        {u"insert into docs values (5, '{b: 1}')", u"ORA-02290: check constraint (DEMO.DOCS_STRICT) violated"},
        {u"select constraint_name, search_condition from user_constraints where table_name = 'DOCS' "
         u"and constraint_type = 'C' order by 1",
         u"DOCS_JSON|body is json;DOCS_STRICT|body is json strict;"},
        {u"create table notes (id number, body varchar2(20), check (body is not json))", u"ok 0"},
        {u"insert into notes values (1, 'plain')", u"ok 1"},
        {u"insert into notes values (2, '[]')", u"ORA-02290: check constraint (DEMO.SYS_C0000002) violated"},
        {u"select count(*) from docs d, notes n where d.body is json and n.body is not json", u"1;"},
    });
}

// CO's products keep their details as JSON in a BLOB, its reviews view reads them by a nested path.
using JsonTables = OracleSqlTest;

// The rows cover the review shapes the view meets. Product 3 keeps a single review object, product
// 2 an empty array, and product 4 no details at all.
TEST_F(JsonTables, NestedPathOverABlobColumn) {
    // The JSON constraint is added by ALTER after the table exists. The first Check case shows
    // that it still guards later inserts.
    Run({u"create table products (product_id integer primary key, product_name varchar2(255 char) not null, "
         u"unit_price number(10,2), product_details blob)",
         u"alter table products add constraint products_json_c check (product_details is json)",
         u"insert into products values (1, 'Shirt', 10, utl_raw.cast_to_raw('{\"colour\": \"red\", \"reviews\": "
         u"[{\"rating\": 8, \"review\": \"good\"}, {\"rating\": 4, \"review\": \"meh\"}]}'))",
         u"insert into products values (2, 'Hat', 5, utl_raw.cast_to_raw('{\"colour\": \"blue\", \"reviews\": []}'))",
         u"insert into products values (3, 'Sock', 2, utl_raw.cast_to_raw('{\"colour\": \"green\", \"reviews\": "
         u"{\"rating\": 10, \"review\": \"great\"}}'))",
         u"insert into products values (4, 'Belt', 9, null)",
         u"create or replace view product_reviews as select p.product_name, r.rating, round(avg(r.rating) over "
         u"(partition by product_name), 2) avg_rating, r.review from products p, json_table(p.product_details, '$' "
         u"columns (nested path '$.reviews[*]' columns (rating integer path '$.rating', review varchar2(4000) path "
         u"'$.review'))) r"});
    // Shirt's average is (8 + 4) / 2 = 6. Belt is absent because a null document gives json_table
    // no rows, while Hat's empty array still yields one row of nulls. In the '$.a[*]' query the
    // first element gives two rows, and the second and third give one null row each. The triple
    // nesting counts three leaves, and a malformed document yields zero rows rather than an error.
    Check({
        {u"insert into products values (5, 'Cap', 1, utl_raw.cast_to_raw('{colour: blue'))",
         u"ORA-02290: check constraint (DEMO.PRODUCTS_JSON_C) violated"},
        // a product without reviews keeps one row; a lone review counts as an array of one
        {u"select product_name, rating, avg_rating, review from product_reviews order by 1, 2",
         u"Hat|<null>|<null>|<null>;Shirt|4|6|meh;Shirt|8|6|good;Sock|10|10|great;"},
        {u"select p.product_id, j.colour, j.n, j.rating from products p, json_table(p.product_details, '$' columns "
         u"(colour varchar2(10) path '$.colour', nested '$.reviews[*]' columns (n for ordinality, rating number "
         u"path '$.rating'))) j where p.unit_price > 4 order by 1, 3",
         u"1|red|1|8;1|red|2|4;2|blue|<null>|<null>;"},
        // nested within nested, and what a path does not find
        {u"select * from json_table('{\"a\": [{\"b\": [1, 2]}, {\"b\": []}, {\"c\": 3}]}', '$.a[*]' columns "
         u"(x for ordinality, nested path '$.b[*]' columns (v number path '$'))) order by 1, 2",
         u"1|1;1|2;2|<null>;3|<null>;"},
        {u"select count(*) from json_table('{\"a\": {\"b\": [[1, 2], [3]]}}', '$' columns (nested path '$.a' "
         u"columns (nested path '$.b[*]' columns (nested path '$[*]' columns (v number path '$')))))",
         u"3;"},
        // lax documents are read as a server reads them, malformed ones give no rows
        {u"select * from json_table('{a: +01.5, ''b'': ''say \"hi\"''}', '$' columns (a number path '$.a', "
         u"b varchar2(10) path '$.b'))",
         u"1.5|say \"hi\";"},
        {u"select count(*) from json_table('[1, 2', '$[*]' columns (v number path '$'))", u"0;"},
        {u"select * from json_table('{}', '$' columns (nested path '$.x[*]' columns (v number path '$'), "
         u"nested path '$.y[*]' columns (w number path '$')))",
         u"ORA-03001: unimplemented feature (JSON_TABLE with two NESTED PATH clauses side by side)"},
    });
}
