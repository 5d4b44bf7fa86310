// Special folders, the run stamp and the sealing of kept passwords.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <fstream>

#include "platform/Clock.h"
#include "platform/Secret.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "support/TestFiles.h"

namespace {

std::u16string U(const QString& s) { return s.toStdU16String(); }

void WriteFile(const std::u16string& path, const std::string& bytes) {
    std::ofstream(U16ToUtf8(path), std::ios::binary) << bytes;
}

}  // namespace

TEST(SpecialFolder, KindsFromHomeAndConfig) {
    QTemporaryDir dir;
    const std::u16string home = U(dir.path());
    struct Case {
        int kind;
        std::u16string_view config;
        std::u16string expected;
    };
    const Case cases[] = {
        {0, u"", home + u"/Desktop"},
        {4, u"", home + u"/Documents"},
        {5, u"", u"/usr"},
        {6, u"", home + u"/.config"},
        {7, u"", home + u"/.config/Mirtal/Velmo"},
        {6, u"/xdg/conf/", u"/xdg/conf"},
        {7, u"/xdg/conf", u"/xdg/conf/Mirtal/Velmo"},
        {6, u"relative/conf", home + u"/.config"},  // a relative config home is ignored
        {2, u"", u""},
        {8, u"", u""},
        {-1, u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U16ToUtf8(SpecialFolderOf(c.kind, home, c.config)), U16ToUtf8(c.expected)) << "kind " << c.kind;
}

TEST(SpecialFolder, UserDirsFileNamesDesktopAndDocuments) {
    QTemporaryDir dir;
    const std::u16string home = U(dir.path());
    const std::u16string config = home + u"/cfg";
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/cfg"));
    WriteFile(config + u"/user-dirs.dirs",
              "# written by xdg-user-dirs-update\n"
              "XDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n"
              "XDG_DOCUMENTS_DIR=\"/data/docs/\"\n"
              "XDG_MUSIC_DIR=\"relative\"\n");
    EXPECT_EQ(SpecialFolderOf(0, home, config), home + u"/デスクトップ");
    EXPECT_EQ(SpecialFolderOf(4, home, config), u"/data/docs");
    EXPECT_EQ(ReadUserDir(config + u"/user-dirs.dirs", "XDG_MUSIC_DIR", home), u"");
    EXPECT_EQ(ReadUserDir(config + u"/none.dirs", "XDG_DESKTOP_DIR", home), u"");
}

TEST(RunStamp, TimeOfDayFromTheClock) {
    FixedClock clock({2024, 1, 5, 7, 8, 9, 0});
    EXPECT_EQ(RunStamp(), u"070809");
    EXPECT_FALSE(ExecutablePath().empty());
}

class SecretTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::u16string folder() const { return U(dir.path()) + u"/a/b"; }
    std::u16string keyFile() const { return folder() + u"/Velmo.key"; }
};

TEST_F(SecretTest, SealAndOpenRoundTripWithPrivateKeyFile) {
    const std::u16string password = u"tiger/パス\"word;";
    auto sealed = SealSecret(password, folder());
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->find("tiger"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(U16ToUtf8(keyFile()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);

    EXPECT_EQ(OpenSealed(*sealed, folder()), password);
    // A fresh nonce each time: the same password never seals the same way twice.
    EXPECT_NE(*SealSecret(password, folder()), *sealed);

    auto text = SealSecretText(password, folder());
    ASSERT_TRUE(text);
    EXPECT_TRUE(IsSealedText(*text));
    EXPECT_EQ(OpenSealedText(*text, folder()), password);
    EXPECT_EQ(OpenSealed(*SealSecret(u"", folder()), folder()), u"");
}

TEST_F(SecretTest, DamagedOrForeignSealsOpenToNothing) {
    auto sealed = SealSecret(u"scott", folder());
    ASSERT_TRUE(sealed);
    std::string damaged = *sealed;
    damaged.back() ^= 1;
    EXPECT_FALSE(OpenSealed(damaged, folder()));
    EXPECT_FALSE(OpenSealed(sealed->substr(0, 10), folder()));
    EXPECT_FALSE(OpenSealed("", folder()));
    EXPECT_FALSE(OpenSealedText(u"$S1$not base64!", folder()));
    EXPECT_FALSE(OpenSealedText(u"clear text", folder()));

    // Sealed under another user's key (another folder): not readable here.
    QTemporaryDir other;
    EXPECT_FALSE(OpenSealed(*SealSecret(u"scott", U(other.path())), folder()));
    // Opening never makes a key.
    QTemporaryDir empty;
    EXPECT_FALSE(OpenSealed(*sealed, U(empty.path())));
    EXPECT_FALSE(QFile::exists(empty.path() + "/Velmo.key"));
}

TEST_F(SecretTest, DamagedKeyFileIsRefusedAndKept) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdU16String(folder())));
    WriteFile(keyFile(), "short");
    EXPECT_FALSE(SealSecret(u"scott", folder()));
    EXPECT_EQ(ReadFileBytes(U16ToUtf8(keyFile())), "short");
}

TEST_F(SecretTest, KeyReadableByOthersIsMadePrivate) {
    ASSERT_TRUE(SealSecret(u"x", folder()));
    ASSERT_EQ(::chmod(U16ToUtf8(keyFile()).c_str(), 0644), 0);
    auto sealed = SealSecret(u"scott", folder());
    ASSERT_TRUE(sealed);
    struct stat st {};
    ASSERT_EQ(::stat(U16ToUtf8(keyFile()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(OpenSealed(*sealed, folder()), u"scott");
}
