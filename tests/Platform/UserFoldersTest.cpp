/*
 * Checks how the user folder lookups resolve the home, the XDG data, state and config folders, the
 * system data folder and the documents folder from environment variables, the user-dirs.dirs file
 * and the password database. Each test runs inside the fixture's ScopedUserEnvironment, which
 * points HOME and the XDG variables into a fresh temporary root. It also installs a
 * password-database lookup that gives nothing until SetPasswordDatabaseHome is called. Every
 * variable changed through Set is restored when the fixture ends.
 */
#include "Platform/UserFolders.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/ScopedUserEnvironment.h"

namespace Platform {
namespace {

using ::TestSupport::Utf8;

class UserFoldersTest : public testing::Test {
protected:
    // The HOME the environment set up; nothing here creates the folder, so the lookups are checked
    // on their paths alone.
    std::string Home() const { return (mEnvironment.Root() / "home").string(); }

    TestSupport::ScopedUserEnvironment mEnvironment;
};

TEST_F(UserFoldersTest, XdgVariablesWinOnlyWhenAbsolute) {
    struct Case {
        const char* value;  // of XDG_DATA_HOME; null: unset
        std::string expected;
    };
    // A trailing slash is trimmed, while relative, empty, unset and non-UTF-8 values all fall back
    // to HOME plus .local/share.
    const std::vector<Case> cases = {
        {"/srv/data/", "/srv/data"},
        {"/srv/data", "/srv/data"},
        {"relative/data", Home() + "/.local/share"},
        {"", Home() + "/.local/share"},
        {nullptr, Home() + "/.local/share"},
        {"/srv/\xff", Home() + "/.local/share"},  // not UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
        mEnvironment.Set("XDG_DATA_HOME", c.value);
        EXPECT_EQ(Utf8(GetUserDataFolder()), c.expected);
    }
    // Unset state and config variables fall back the same way, to .local/state and .config under
    // HOME.
    mEnvironment.Set("XDG_STATE_HOME", nullptr);
    EXPECT_EQ(Utf8(GetUserStateFolder()), Home() + "/.local/state");
    mEnvironment.Set("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(Utf8(GetUserConfigFolder()), Home() + "/.config");
}

TEST_F(UserFoldersTest, WithoutAnAbsoluteHomeThePerUserFoldersAreNotFound) {
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        mEnvironment.Set("HOME", home);
        for (const char* name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
            mEnvironment.Set(name, nullptr);
        }
        // The environment cleared the password-database home, so once HOME is unusable there is
        // nothing left to fall back on.
        EXPECT_TRUE(GetHomeFolder().IsEmpty());
        EXPECT_TRUE(GetUserDataFolder().IsEmpty());
        EXPECT_TRUE(GetUserStateFolder().IsEmpty());
        // The documents folder is empty as well, since its fallback is the home.
        EXPECT_TRUE(GetDocumentsFolder().IsEmpty());
    }
}

TEST_F(UserFoldersTest, WithoutAnAbsoluteHomeThePasswordDatabaseGivesIt) {
    const std::string fromDatabase = (mEnvironment.Root() / "passwd-home").string();
    // From here on, the lookup that the environment installed returns this path; the folder is not
    // created.
    TestSupport::ScopedUserEnvironment::SetPasswordDatabaseHome(fromDatabase);
    for (const char* name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
        mEnvironment.Set(name, nullptr);
    }
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        SCOPED_TRACE(home != nullptr ? home : "(unset)");
        mEnvironment.Set("HOME", home);
        EXPECT_EQ(Utf8(GetHomeFolder()), fromDatabase);
        EXPECT_EQ(Utf8(GetUserStateFolder()), fromDatabase + "/.local/state");
        EXPECT_EQ(Utf8(GetUserDataFolder()), fromDatabase + "/.local/share");
    }
    mEnvironment.Set("HOME", Home().c_str());
    EXPECT_EQ(Utf8(GetHomeFolder()), Home()) << "an absolute HOME comes first";

    // The process's own entry in the database.
    const struct passwd* entry = ::getpwuid(::getuid());
    // The process's real entry is compared with GetPasswordDatabaseHome, so that call reads the
    // database itself and not the lookup installed for the test.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(GetPasswordDatabaseHome(), entry->pw_dir);
}

TEST_F(UserFoldersTest, SystemDataFolderIsTheFirstAbsoluteEntry) {
    // The relative first entry is skipped, and the trailing slash of the second is trimmed.
    mEnvironment.Set("XDG_DATA_DIRS", "relative:/opt/share/:/usr/share");
    EXPECT_EQ(Utf8(GetSystemDataFolder()), "/opt/share");
    // With the variable unset, the folder is /usr/local/share.
    mEnvironment.Set("XDG_DATA_DIRS", nullptr);
    EXPECT_EQ(Utf8(GetSystemDataFolder()), "/usr/local/share");
}

TEST_F(UserFoldersTest, DocumentsFolderComesFromTheUserDirectoriesElseHome) {
    const std::filesystem::path config = mEnvironment.Root() / "config";
    // XDG_CONFIG_HOME points here, and this is where the lookup reads user-dirs.dirs from.
    std::filesystem::create_directories(config);
    struct Case {
        const char* file;  // contents of user-dirs.dirs; null: no file
        std::string expected;
    };
    // With no file the home is given. Comments and other keys are passed over, and leading spaces
    // are allowed. Escaped quotes are unescaped, and $HOME followed by only a slash gives the home
    // itself. Unquoted, unterminated and relative values fall back to the home, as does $HOMEWORK,
    // which is not $HOME. Of two entries, the last one wins.
    const std::vector<Case> cases = {
        {nullptr, Home()},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
         Home() + "/Dokumente"},
        {"  XDG_DOCUMENTS_DIR=\"/srv/docs/\"", "/srv/docs"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", Home() + "/My \"Docs\""},
        {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", Home()},
        {"XDG_DOCUMENTS_DIR=$HOME/Unquoted\n", Home()},
        {"XDG_DOCUMENTS_DIR=\"$HOMEWORK/x\"\n", Home()},
        {"XDG_DOCUMENTS_DIR=\"relative/x\"\n", Home()},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Open\n", Home()},
        {"XDG_DOCUMENTS_DIR=\"$HOME/First\"\nXDG_DOCUMENTS_DIR=\"$HOME/Second\"\n", Home() + "/Second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file != nullptr ? c.file : "(no file)");
        // Removed first so that no case sees the file of the one before; removing a missing file
        // is not an error.
        std::filesystem::remove(config / "user-dirs.dirs");
        if (c.file != nullptr) {
            TestSupport::WriteWholeFile(config / "user-dirs.dirs", c.file);
        }
        EXPECT_EQ(Utf8(GetDocumentsFolder()), c.expected);
    }
    // An absolute documents folder needs no home.
    TestSupport::WriteWholeFile(config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
    // HOME is unset and the password database gives no home, yet the absolute path is still
    // returned.
    mEnvironment.Set("HOME", nullptr);
    EXPECT_EQ(Utf8(GetDocumentsFolder()), "/srv/docs");
}

}  // namespace
}  // namespace Platform
