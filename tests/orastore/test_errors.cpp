#include "OracleSqlFixture.h"

#include <new>
#include <stdexcept>

#include "dbclient/DbProvider.h"
#include "orastore/OraErrors.h"

using OracleErrors = OracleSqlTest;

// What the store cannot read ends in the error an Oracle server gives, never
// in an internal error carrying the engine's own text.
TEST_F(OracleErrors, SyntaxAndNamesGiveOracleTexts) {
    Run({u"create table T1 (A number, B varchar2(10))", u"insert into T1 values (1, 'x')"});
    Check({
        {u"select * from dual where", u"ORA-00936: missing expression"},
        {u"select a, from T1", u"ORA-00936: missing expression"},
        {u"select a from T1 where a = 1 and", u"ORA-00936: missing expression"},
        {u"select a from T1 where a in ()", u"ORA-00936: missing expression"},
        {u"select a from T1 group by", u"ORA-00936: missing expression"},
        {u"select (1 from dual", u"ORA-00907: missing right parenthesis"},
        {u"select a from T1 where a in (1, 2", u"ORA-00907: missing right parenthesis"},
        {u"select 'abc from dual", u"ORA-01756: quoted string not properly terminated"},
        {u"select a b c from T1", u"ORA-00923: FROM keyword not found where expected"},
        {u"select 1 from dual) ", u"ORA-00933: SQL command not properly ended"},
        {u"selec 1 from dual", u"ORA-00900: invalid SQL statement"},
        {u"select nosuch from T1", u"ORA-00904: \"NOSUCH\": invalid identifier"},
        {u"insert into T1 (ZZ) values (1)", u"ORA-00904: \"ZZ\": invalid identifier"},
        {u"select a from T1 order by 5", u"ORA-01785: ORDER BY item must be the number of a SELECT-list expression"},
        {u"select a from T1 union select a, b from T1", u"ORA-01789: query block has incorrect number of result columns"},
        {u"select a from T1 where a = (select a, b from T1)", u"ORA-00913: too many values"},
        {u"select a from T1 group by count(*)", u"ORA-00934: group function is not allowed here"},
        {u"select * from T1 natural join T1 using (a)", u"ORA-00933: SQL command not properly ended"},
        {u"select 1/0 from dual", u"ORA-01476: divisor is equal to zero"},
        {u"select a / (a - 1) from T1", u"ORA-01476: divisor is equal to zero"},
        {u"select 7/2, -6/-3 from dual", u"3.5|2;"},
    });
}

// An exception other than an Oracle error, raised while a statement is worked
// on, reaches the client as an Oracle error too: the statement fails and is
// never sent on in a form it was not meant to have.
TEST(OraErrorOfException, EveryExceptionBecomesAnOracleText) {
    EXPECT_EQ(OraErrorOf(DbProviderError("ORA-00936: missing expression"), "rewrite"), "ORA-00936: missing expression");
    EXPECT_EQ(OraErrorOf(std::bad_alloc(), "rewrite"), "ORA-04030: out of process memory");
    EXPECT_EQ(OraErrorOf(std::out_of_range("vector"), "rewrite"),
              "ORA-00600: internal error code, arguments: [rewrite], [vector]");
}
