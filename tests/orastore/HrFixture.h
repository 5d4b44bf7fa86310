// A small personnel schema for answers checked by hand: five departments (one
// without staff) and nine employees, one of them in no department.
#pragma once

#include "OracleSqlFixture.h"

class HrTest : public OracleSqlTest {
protected:
    void SetUp() override {
        OracleSqlTest::SetUp();
        Run({u"create table departments (department_id number(4) primary key, department_name varchar2(30) not null)",
             u"create table employees (employee_id number(6) primary key, last_name varchar2(25) not null, "
             u"hire_date date not null, job_id varchar2(10) not null, salary number(8,2), manager_id number(6), "
             u"department_id number(4))",
             u"insert into departments values (10, 'Administration')",
             u"insert into departments values (20, 'Marketing')",
             u"insert into departments values (50, 'Shipping')",
             u"insert into departments values (90, 'Executive')",
             u"insert into departments values (110, 'Accounting')"});
        for (const char16_t* row : {u"100, 'King', date '2003-06-17', 'AD_PRES', 24000, null, 90",
                                    u"101, 'Kochhar', date '2005-09-21', 'AD_VP', 17000, 100, 90",
                                    u"102, 'De Haan', date '2001-01-13', 'AD_VP', 17000, 100, 90",
                                    u"200, 'Whalen', date '2003-09-17', 'AD_ASST', 4400, 101, 10",
                                    u"201, 'Hartstein', date '2004-02-17', 'MK_MAN', 13000, 100, 20",
                                    u"202, 'Fay', date '2005-08-17', 'MK_REP', 6000, 201, 20",
                                    u"141, 'Rajs', date '2003-10-17', 'ST_CLERK', 3500, 124, 50",
                                    u"142, 'Davies', date '2005-01-29', 'ST_CLERK', 3100, 124, 50",
                                    u"178, 'Grant', date '2007-05-24', 'SA_REP', 7000, 149, null"})
            Exec(c_, u"insert into employees values (" + std::u16string(row) + u")");
    }
};
