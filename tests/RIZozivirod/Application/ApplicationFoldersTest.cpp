/*
 * Checks that ApplicationFolders::GetFolder turns each numeric id into a folder under the test's
 * scoped user environment, and that GetProfilePath points into the state folder. Each test owns a
 * ScopedUserEnvironment whose Root() holds the home, data, system-data and state folders the
 * expectations are built from. The Folder and Under helpers turn both sides into UTF-8 strings so
 * they compare directly. Further tests cover how names are cleaned into file names, the
 * out_of_range error for unknown ids, and the empty results when no home variables are set.
 */
#include "RIZozivirod/Application/ApplicationFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "Platform/ScopedUserEnvironment.h"

namespace QV {
namespace {

using ::TestSupport::Utf8;

constexpr char16_t kCompany[] = u"Tarvel";
constexpr char16_t kProduct[] = u"Skylet Preset Editor";

class ApplicationFoldersTest : public testing::Test {
protected:
    // Binds the default company and product names so each expectation reads as a single id, and
    // converts the WString result to UTF-8.
    std::string Folder(int32_t id, const WString& company = kCompany, const WString& product = kProduct) {
        return Utf8(ApplicationFolders::GetFolder(id, company, product));
    }
    // Builds the expected path under the environment root. For example, Under("data") is
    // Root()/data.
    std::string Under(const char* part) const { return (mEnvironment.Root() / part).string(); }

    TestSupport::ScopedUserEnvironment mEnvironment;
};

TEST_F(ApplicationFoldersTest, EachIdNamesItsFolder) {
    // Id 0 must be the folder of the running executable, read through /proc/self/exe and made
    // canonical so that symlinks are resolved.
    EXPECT_EQ(Folder(0), std::filesystem::canonical("/proc/self/exe").parent_path().string());
    EXPECT_EQ(Folder(1), "::");
    EXPECT_EQ(Folder(2), Under("system-data") + "/Tarvel/Skylet Preset Editor");
    EXPECT_EQ(Folder(3), Under("data") + "/Tarvel/Skylet Preset Editor");
    EXPECT_EQ(Folder(4), Under("home"));
    EXPECT_EQ(Folder(5), Folder(4));
    EXPECT_EQ(Folder(6), Folder(4));
    // Only these ids are checked for creation: id 0 already exists and id 1 is not a path.
    for (int32_t id : {2, 3, 4}) {
        EXPECT_TRUE(std::filesystem::is_directory(Folder(id))) << "created: " << id;
    }
    EXPECT_EQ(Utf8(ApplicationFolders::GetProfilePath(kCompany, kProduct)),
              Under("state") + "/Tarvel/Skylet Preset Editor/Profile.ini");
}

TEST_F(ApplicationFoldersTest, NamesAreMadeValidFileNames) {
    // Each colon, slash, ampersand and parenthesis becomes an underscore while spaces stay, so
    // "Tar:vel & Co" gives "Tar_vel _ Co".
    EXPECT_EQ(Folder(3, u"Tar:vel & Co", u"Sky/let (1)"), Under("data") + "/Tar_vel _ Co/Sky_let _1_");
    EXPECT_TRUE(std::filesystem::is_directory(Under("data") + "/Tar_vel _ Co/Sky_let _1_"));
}

TEST_F(ApplicationFoldersTest, UnknownIdIsOutOfRange) {
    for (int32_t id : {7, -1, 1000}) {
        try {
            ApplicationFolders::GetFolder(id, kCompany, kProduct);
            ADD_FAILURE() << id;
        } catch (const std::out_of_range& e) {
            // rfind with position 0 returning 0 is a starts-with test, so text after the prefix is
            // allowed.
            EXPECT_EQ(std::string(e.what()).rfind("Out of Range : Unknown Path ID. : ", 0), 0u) << e.what();
        }
    }
}

TEST_F(ApplicationFoldersTest, WithoutAHomeThePerUserFoldersAreEmpty) {
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
        // Passing nullptr removes the variable for the rest of the test.
        mEnvironment.Set(name, nullptr);
    }
    EXPECT_EQ(Folder(3), "");
    EXPECT_EQ(Folder(4), "");
    EXPECT_EQ(Utf8(ApplicationFolders::GetProfilePath(kCompany, kProduct)), "");
    // An empty home must not make the folder relative to the filesystem root.
    EXPECT_FALSE(std::filesystem::exists("/Tarvel"));
}

}  // namespace
}  // namespace QV
