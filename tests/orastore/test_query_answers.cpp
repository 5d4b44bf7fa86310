#include "HrFixture.h"

// RANGE frames over a date measure days, day-to-second and year-to-month intervals.
using DateRangeFrames = HrTest;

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
        // a number order key keeps measuring itself
        {u"select employee_id, count(*) over (order by salary range between 1000 preceding and 500 following) "
         u"from employees where salary < 8000 order by salary",
         u"142|2;141|2;200|2;202|1;178|2;"},
    });
}

TEST_F(DateRangeFrames, TimestampKeysMeasureHoursAndFractions) {
    Run({u"create table orders (order_id integer primary key, order_datetime timestamp not null)",
         u"insert into orders values (1, timestamp '2018-02-04 13:20:22')",
         u"insert into orders values (2, timestamp '2018-02-05 09:00:00')",
         u"insert into orders values (3, timestamp '2018-02-05 13:20:22')",
         u"insert into orders values (4, timestamp '2018-02-06 13:20:22.5')"});
    Check({
        {u"select order_id, count(*) over (order by order_datetime range interval '1' day preceding), "
         u"count(*) over (order by order_datetime range between numtodsinterval(0.5, 'day') preceding and current row), "
         u"count(*) over (order by order_datetime range between current row and interval '24:00:00.4' hour to second "
         u"following) from orders order by 1",
         u"1|1|1|3;2|2|1|2;3|3|2|1;4|1|1|1;"},
    });
}

TEST_F(DateRangeFrames, OffsetsAServerRefusesOrTheStoreCannotMeasure) {
    Run({u"insert into employees values (203, 'Mavris', date '2002-03-31', 'HR_REP', 6500, 101, 10)"});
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
