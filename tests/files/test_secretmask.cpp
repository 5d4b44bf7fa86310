#include <gtest/gtest.h>

#include "files/SecretMask.h"
#include "platform/Text.h"

TEST(SecretMask, HidesEveryPasswordValue) {
    struct Case {
        std::u16string sql;
        std::u16string masked;
        std::vector<std::u16string> secrets;
    } cases[] = {
        {u"CREATE USER scott IDENTIFIED BY tiger", u"CREATE USER scott IDENTIFIED BY ********", {u"tiger"}},
        {u"create user s identified by \"Ti;ger\" default tablespace users;",
         u"create user s identified by \"********\" default tablespace users;", {u"Ti;ger"}},
        {u"ALTER USER s\r\n  Identified\r\n  /* new */ By -- here\r\n n3w REPLACE 'o''ld';",
         u"ALTER USER s\r\n  Identified\r\n  /* new */ By -- here\r\n ******** REPLACE '********';", {u"n3w", u"o'ld"}},
        {u"alter user s identified by values 'S:1A2B'", u"alter user s identified by values '********'", {u"S:1A2B"}},
        {u"CREATE DATABASE LINK l CONNECT TO u IDENTIFIED BY p4ss-w USING 'svc'",
         u"CREATE DATABASE LINK l CONNECT TO u IDENTIFIED BY ******** USING 'svc'", {u"p4ss-w"}},
        {u"alter user s identified by 'never closed", u"alter user s identified by '********", {u"never closed"}},
        {u"Provider=X;Password=se cret;User ID=u", u"Provider=X;Password=******** cret;User ID=u", {u"se"}},
        {u"Password=\"a;b\";User ID=u", u"Password=\"********\";User ID=u", {u"a;b"}},
        {u"begin p(password => 'pw1', x := 2); end;", u"begin p(password => '********', x := 2); end;", {u"pw1"}},
        {u"v_password := 'x'; PASSWORD := hidden;", u"v_password := 'x'; PASSWORD := ********;", {u"hidden"}},
        {u"select * from U where PASSWORD = 'abc'", u"select * from U where PASSWORD = '********'", {u"abc"}},
        // Nothing to hide: other words, comments, quotes and bare keywords.
        {u"alter user s password expire", u"alter user s password expire", {}},
        {u"alter profile p limit PASSWORD_LIFE_TIME 30", u"alter profile p limit PASSWORD_LIFE_TIME 30", {}},
        {u"select 'identified by x' from dual -- password = y", u"select 'identified by x' from dual -- password = y", {}},
        {u"create user s identified externally", u"create user s identified externally", {}},
        {u"IDENTIFIED BY", u"IDENTIFIED BY", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U16ToUtf8(c.sql));
        const MaskedText m = MaskSecrets(c.sql);
        EXPECT_EQ(U16ToUtf8(m.text), U16ToUtf8(c.masked));
        EXPECT_EQ(m.secrets, c.secrets);
    }
}

TEST(SecretMask, MessagesLoseTheStatementsValues) {
    const std::u16string sql = u"create user u identified by Tiger2";
    EXPECT_EQ(MaskMessage(u"ORA-00922: near \"TIGER2\": syntax error", sql),
              u"ORA-00922: near \"********\": syntax error");
    EXPECT_EQ(MaskMessage(u"password=oops failed", u""), u"password=******** failed");
    // Short values are hidden in the statement only.
    EXPECT_EQ(MaskMessage(u"ORA-1: at no", u"alter user a identified by no"), u"ORA-1: at no");
}
