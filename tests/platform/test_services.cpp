// Clipboard text, the hourglass guard, file filters and starting programs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "platform/Services.h"
#include "platform/Text.h"

namespace {
std::u16string U(const QString& s) { return s.toStdU16String(); }

void MakeExecutable(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    ::chmod(QFile::encodeName(path).constData(), 0755);
}
}  // namespace

TEST(Clipboard, LfOnlyTextIsReadAsCrLf) {
    struct Case {
        std::u16string_view in, out;
    };
    const Case cases[] = {
        {u"a\tb\nc\td\n", u"a\tb\r\nc\td\r\n"},
        {u"a\r\nb\nc", u"a\r\nb\nc"},  // holds a CR: left as it is
        {u"one cell", u"one cell"},
        {u"", u""},
        {u"\n\n", u"\r\n\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(LfToCrLf(c.in), c.out);
    // Sheet cells: a quoted value keeps its own line ends.
    const Case cells[] = {
        {u"\"a\nb\"\tc\nd\te", u"\"a\nb\"\tc\r\nd\te"},
        {u"\"a\nb\"", u"\"a\nb\""},
        {u"\"a\r\nb\"\tc\nd", u"\"a\r\nb\"\tc\r\nd"},  // a CR inside a value is no line end
        {u"\"say \"\"x\"\"\nz\"\n1", u"\"say \"\"x\"\"\nz\"\r\n1"},
        {u"a\r\n\"b\nc\"\n", u"a\r\n\"b\nc\"\n"},       // a CR outside: left as it is
        {u"5\" disk\tA\n6\" tape", u"5\" disk\tA\r\n6\" tape"},  // quotes inside values open nothing
    };
    for (const Case& c : cells) EXPECT_EQ(LfToCrLf(c.in, LfRead::OutsideQuotes), c.out);

    SetClipboardText(u"名前\t型\nEMP\tTABLE");
    EXPECT_EQ(ClipboardText(), u"名前\t型\r\nEMP\tTABLE");
    SetClipboardText(u"x\r\ny");
    EXPECT_EQ(ClipboardText(), u"x\r\ny");
}

TEST(Hourglass, GuardsNestAndRestore) {
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        HourglassCursor outer;
        {
            HourglassCursor inner;
            ASSERT_NE(QApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(FileFilter, DesignFiltersBecomeQtNameFilters) {
    EXPECT_EQ(QtFileFilter(u"テキスト(*.txt)|*.txt|すべて(*.*)|*.*"), QString::fromUtf16(u"テキスト(*.txt);;すべて(*.*)"));
    EXPECT_EQ(QtFileFilter(u"SQL|*.sql;*.txt"), QString("SQL (*.sql *.txt)"));
    EXPECT_EQ(QtFileFilter(u"dangling|"), QString());
    EXPECT_EQ(QtFileFilter(u""), QString());
}

TEST(Programs, FindOnPathAndConsoleToolInsideATerminal) {
    QTemporaryDir bin1, bin2;
    MakeExecutable(bin1.path() + "/sqlplus");
    MakeExecutable(bin2.path() + "/xterm");
    QFile plain(bin2.path() + "/exp");  // not executable
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const std::u16string path = U(bin1.path() + ":" + bin2.path());

    EXPECT_EQ(FindOnPath(u"sqlplus", path), U(bin1.path() + "/sqlplus"));
    EXPECT_EQ(FindOnPath(u"exp", path), u"");
    EXPECT_EQ(FindOnPath(u"imp", path), u"");
    EXPECT_FALSE(FindOnPath(u"sh").empty());

    auto launch = ConsoleLaunch(u"sqlplus", {u"scott@orcl", u"@/tmp/a b;c.sql"}, path);
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->program, U(bin2.path() + "/xterm"));  // no x-terminal-emulator here
    // xterm starts in a font the set-up installs, never in its missing default bitmap font.
    const std::vector<std::u16string> args = {u"-fa", u"IPAGothic:charwidth=7", u"-fs", u"10.5", u"-u8", u"-e",
                                              U(bin1.path() + "/sqlplus"), u"scott@orcl", u"@/tmp/a b;c.sql"};
    EXPECT_EQ(launch->arguments, args);

    // x-terminal-emulator as a link to an xterm wrapper gets the same; another terminal only "-e".
    MakeExecutable(bin2.path() + "/lxterm");
    ASSERT_TRUE(QFile::link(bin2.path() + "/lxterm", bin1.path() + "/x-terminal-emulator"));
    launch = ConsoleLaunch(u"sqlplus", {}, path);
    EXPECT_EQ(launch->program, U(bin1.path() + "/x-terminal-emulator"));
    EXPECT_EQ(launch->arguments, std::vector<std::u16string>(args.begin(), args.begin() + 7));
    QFile::remove(bin1.path() + "/x-terminal-emulator");
    MakeExecutable(bin1.path() + "/x-terminal-emulator");
    launch = ConsoleLaunch(u"sqlplus", {}, path);
    EXPECT_EQ(launch->program, U(bin1.path() + "/x-terminal-emulator"));
    EXPECT_EQ(launch->arguments, (std::vector<std::u16string>{u"-e", U(bin1.path() + "/sqlplus")}));
    EXPECT_FALSE(ConsoleLaunch(u"imp", {}, path));  // the tool is missing
    EXPECT_FALSE(ConsoleLaunch(u"sqlplus", {}, U(bin2.path() + "/none:" + bin2.path())));  // no sqlplus there
}

TEST(Programs, StartDetachedPassesArgumentsWithoutAShell) {
    QTemporaryDir dir;
    // Characters a shell would act on stay part of the one argument.
    const QString target = dir.path() + "/a b;touch injected $(x) |x";
    ASSERT_TRUE(StartDetached(FindOnPath(u"touch"), {U(target)}, U(dir.path())));
    for (int i = 0; i < 500 && !QFile::exists(target); ++i) QThread::msleep(10);
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_FALSE(QFile::exists(dir.path() + "/injected"));
    EXPECT_FALSE(StartDetached(u"", {}));
}
