#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "files/TestFolder.h"
#include "platform/FileIo.h"
#include "platform/Text.h"

namespace {

namespace fs = std::filesystem;

bool Save(std::u16string_view path, std::string_view bytes, unsigned newMode = 0666) {
    SaveFile f;
    if (!f.Open(path, newMode)) return false;
    f.Write(bytes.data(), bytes.size());
    return f.Commit();
}

unsigned ModeOf(std::u16string_view path) {
    struct stat st {};
    if (::lstat(U16ToUtf8(path).c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// Every name in the folder, sorted.
std::vector<std::string> Names(const TestFolder& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(U16ToUtf8(dir.Path()))) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A save of the path killed after its first bytes: a child process opens it,
// writes and ends without committing, as a killed program would.
void KilledSave(std::u16string_view path) {
    pid_t pid = ::fork();
    if (pid == 0) {
        SaveFile f;
        bool ok = f.Open(path) && f.Write("half", 4);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

TEST(SaveFileTest, LongestFileNameSaves) {
    TestFolder dir;
    // 85 x 3 = 255 bytes: the longest name the file system takes.
    const std::u16string path = dir.File(std::u16string(85, u'表'));
    ASSERT_TRUE(Save(path, "data"));
    EXPECT_EQ(ReadBytes(path), "data");
    ASSERT_TRUE(Save(path, "again"));
    EXPECT_EQ(ReadBytes(path), "again");
    EXPECT_EQ(Names(dir).size(), 1u);
}

TEST(SaveFileTest, EmptyPathsAndFoldersAreRefused) {
    TestFolder dir;
    SaveFile f;
    EXPECT_FALSE(f.Open(u""));
    EXPECT_FALSE(f.Open(dir.Path()));
    EXPECT_FALSE(f.Open(dir.File(u"..")));
    EXPECT_FALSE(f.Commit());
    EXPECT_TRUE(Names(dir).empty());
}

TEST(SaveFileTest, ReplacedFileKeepsItsModeAndNewFileGetsTheAskedOne) {
    TestFolder dir;
    const mode_t mask = ::umask(022);
    const std::u16string secret = dir.File(u"secret");
    ASSERT_TRUE(Save(secret, "1"));
    EXPECT_EQ(ModeOf(secret), 0644u);  // the usual mode under the umask
    ::chmod(U16ToUtf8(secret).c_str(), 0600);
    ASSERT_TRUE(Save(secret, "2"));
    EXPECT_EQ(ModeOf(secret), 0600u);
    ::chmod(U16ToUtf8(secret).c_str(), 0640);
    ASSERT_TRUE(Save(secret, "3", 0600));  // an existing file keeps its own mode
    EXPECT_EQ(ModeOf(secret), 0640u);

    const std::u16string fresh = dir.File(u"fresh");
    ASSERT_TRUE(Save(fresh, "x", 0600));
    EXPECT_EQ(ModeOf(fresh), 0600u);
    ::umask(mask);
}

TEST(SaveFileTest, SymbolicLinkIsWrittenThrough) {
    TestFolder dir;
    fs::create_directory(U16ToUtf8(dir.File(u"real")));
    const std::u16string target = dir.File(u"real/目標.txt");
    WriteBytes(target, "old");
    ::chmod(U16ToUtf8(target).c_str(), 0600);
    fs::create_symlink("real/目標.txt", U16ToUtf8(dir.File(u"link")));      // relative
    fs::create_symlink(U16ToUtf8(dir.File(u"link")), U16ToUtf8(dir.File(u"link2")));  // a link to the link

    ASSERT_TRUE(Save(dir.File(u"link2"), "new"));
    EXPECT_TRUE(fs::is_symlink(U16ToUtf8(dir.File(u"link2"))));
    EXPECT_TRUE(fs::is_symlink(U16ToUtf8(dir.File(u"link"))));
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_EQ(ModeOf(target), 0600u);

    // A link to a file that does not exist yet makes that file.
    fs::create_symlink("real/later.txt", U16ToUtf8(dir.File(u"dangling")));
    ASSERT_TRUE(Save(dir.File(u"dangling"), "made"));
    EXPECT_TRUE(fs::is_symlink(U16ToUtf8(dir.File(u"dangling"))));
    EXPECT_EQ(ReadBytes(dir.File(u"real/later.txt")), "made");
}

TEST(SaveFileTest, LeftoversOfKilledSavesAreRemoved) {
    TestFolder dir;
    const std::u16string a = dir.File(u"a.txt");
    const std::u16string b = dir.File(u"b.txt");
    WriteBytes(a, "old a");
    KilledSave(a);
    KilledSave(b);
    ASSERT_EQ(Names(dir).size(), 3u);  // a.txt and two temporary files
    EXPECT_EQ(ReadBytes(a), "old a");

    // The next save of a removes a's leftover, not b's.
    ASSERT_TRUE(Save(a, "new a"));
    EXPECT_EQ(Names(dir).size(), 2u);

    // A save that is running is left alone; the stale one of b goes.
    SaveFile running;
    ASSERT_TRUE(running.Open(dir.File(u"c.txt")));
    RemoveStaleSaves(dir.Path());
    EXPECT_EQ(Names(dir).size(), 2u);  // a.txt and the running save's file
    running.Write("c", 1);
    ASSERT_TRUE(running.Commit());
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.txt", "c.txt"}));
    EXPECT_EQ(ReadBytes(a), "new a");
}
