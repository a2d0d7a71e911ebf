/*
 * Checks ApplicationSettings built over an IIniFileManager store, a settings version, a name and a
 * callback that maps folder ids through ApplicationFolders. Tests open the user and machine files
 * by id, then read and write the skin index and the last folder through the same object or a
 * second one over the same store. They also cover a missing per-user folder, an unloaded or null
 * store, and the rule that each problem is written to stderr once. Opening happens before any
 * write; without an open file, reads give defaults and writes are skipped.
 */
#include "RIZozivirod/Application/ApplicationSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Platform/ScopedUserEnvironment.h"
#include "RIZozivirod/Application/ApplicationFolders.h"
#include "RIZozivirod/Utilities/Storage/Result.h"

namespace QV {
namespace {

using ::TestSupport::Utf8;

class ApplicationSettingsTest : public testing::Test {
protected:
    ApplicationSettingsTest() { mStore->Initialize(WString()); }

    // The callback fixes the company and product passed to GetFolder, so files land under
    // data/<company>/<product> from those two names, not from the third argument.
    ApplicationSettings MakeSettings(RCPtr<IIniFileManager> store) {
        return ApplicationSettings(
            store, ApplicationSettings::kSettingsVersion, u"Skylet Preset Editor",
            [](int32_t id) { return ApplicationFolders::GetFolder(id, u"Tarvel", u"Skylet"); });
    }

    TestSupport::ScopedUserEnvironment mEnvironment;
    // One store is shared by every settings object a test makes, which is how a later object can
    // read earlier writes.
    RCPtr<LIniFileManager> mStore = LIniFileManager::Create();
};

TEST_F(ApplicationSettingsTest, FirstStartCreatesTheUserFileAndKeepsTheUsersChoices) {
    ApplicationSettings settings = MakeSettings(mStore);
    const int32_t handle = settings.OpenSettings(ApplicationSettings::kUserSettings);
    EXPECT_GT(handle, 0);
    // Opening the same kind again returns the first handle instead of a new one.
    EXPECT_EQ(settings.OpenSettings(ApplicationSettings::kUserSettings), handle);
    EXPECT_TRUE(std::filesystem::exists(mEnvironment.Root() / "data/Tarvel/Skylet/UserSettings.ini"));
    EXPECT_EQ(settings.GetCurrentSkinIndex(), 0);
    // With nothing saved, the last folder defaults to the home folder (id 4).
    EXPECT_EQ(Utf8(settings.GetLastFolderPath()), (mEnvironment.Root() / "home").string());

    EXPECT_EQ(settings.SetCurrentSkinIndex(2), S_OK);
    EXPECT_EQ(settings.SetLastFolderPath(u"/srv/presets"), S_OK);
    // A fresh object over the same store reads the saved values back, so writes reach the store,
    // not just the object.
    ApplicationSettings later = MakeSettings(mStore);
    EXPECT_EQ(later.GetCurrentSkinIndex(), 2);
    EXPECT_EQ(Utf8(later.GetLastFolderPath()), "/srv/presets");

    EXPECT_GT(settings.OpenSettings(ApplicationSettings::kMachineSettings), 0);
    EXPECT_TRUE(std::filesystem::exists(mEnvironment.Root() / "system-data/Tarvel/Skylet/AppSettings.ini"));
    // Ids other than the two named kinds, such as 2 and -1, give 0 instead of a handle.
    EXPECT_EQ(settings.OpenSettings(2), 0);
    EXPECT_EQ(settings.OpenSettings(-1), 0);
}

TEST_F(ApplicationSettingsTest, WithoutAPerUserFolderNoFileIsOpenedUntilOneAppears) {
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
        mEnvironment.Set(name, nullptr);
    }
    ApplicationSettings settings = MakeSettings(mStore);
    EXPECT_EQ(settings.OpenSettings(ApplicationSettings::kUserSettings), 0);
    EXPECT_EQ(settings.GetCurrentSkinIndex(), 0);
    // S_FALSE means the write was skipped because no file is open; it is not an error.
    EXPECT_EQ(settings.SetCurrentSkinIndex(3), S_FALSE) << "skipped";
    EXPECT_EQ(Utf8(settings.GetLastFolderPath()), "");
    // An empty data folder must not place the file at the filesystem root.
    EXPECT_FALSE(std::filesystem::exists("/UserSettings.ini"));

    // The same object succeeds once a folder exists, so an earlier failed open is tried again
    // instead of being remembered.
    mEnvironment.Set("XDG_DATA_HOME", (mEnvironment.Root() / "late").c_str());
    EXPECT_GT(settings.OpenSettings(ApplicationSettings::kUserSettings), 0) << "tried again";
    EXPECT_EQ(settings.SetCurrentSkinIndex(3), S_OK);
    EXPECT_EQ(settings.GetCurrentSkinIndex(), 3);
}

TEST_F(ApplicationSettingsTest, WithoutTheLibraryDefaultsAreRead) {
    RCPtr<LIniFileManager> unloaded = LIniFileManager::Create();
    // The loop repeats the same checks with this unloaded store and with a null pointer.
    EXPECT_EQ(unloaded->Initialize(WString(mEnvironment.Root().c_str())), E_FAIL);
    for (RCPtr<IIniFileManager> store : {RCPtr<IIniFileManager>(unloaded), RCPtr<IIniFileManager>()}) {
        ApplicationSettings settings = MakeSettings(store);
        EXPECT_EQ(settings.OpenSettings(ApplicationSettings::kUserSettings), 0);
        EXPECT_EQ(settings.GetCurrentSkinIndex(), 0);
        EXPECT_EQ(settings.SetCurrentSkinIndex(1), S_FALSE);
        // The default last folder still comes from the folder callback, even with no usable store.
        EXPECT_EQ(Utf8(settings.GetLastFolderPath()), (mEnvironment.Root() / "home").string());
    }
}

// Settings that cannot be kept are said in the debug output: a file that cannot be opened once,
// however often it is tried again, and a failed save once until a save succeeds.
TEST_F(ApplicationSettingsTest, SettingsThatCannotBeKeptAreSaidOnce) {
    // Counts every occurrence of what in text. The search restarts one past each hit, so
    // overlapping hits also count.
    const auto count = [](const std::string& text, const std::string& what) {
        size_t found = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++found;
        }
        return found;
    };
    // The data folder's place is taken by a regular file.
    TestSupport::WriteWholeFile(mEnvironment.Root() / "blocked", "a file");
    // The data folder would have to sit under a regular file, so creating it fails with "Not a
    // directory".
    mEnvironment.Set("XDG_DATA_HOME", (mEnvironment.Root() / "blocked" / "data").c_str());
    {
        ApplicationSettings settings = MakeSettings(mStore);
        testing::internal::CaptureStderr();
        EXPECT_EQ(settings.OpenSettings(ApplicationSettings::kUserSettings), 0);
        EXPECT_EQ(settings.SetCurrentSkinIndex(1), S_FALSE);
        const std::string said = testing::internal::GetCapturedStderr();
        // The failed open and the skipped save together give exactly one "Settings : " line.
        EXPECT_EQ(count(said, "Settings : "), 1u) << said;
        EXPECT_NE(said.find("blocked/data/Tarvel/Skylet/UserSettings.ini cannot be opened (Not a directory)"),
                  std::string::npos)
            << said;
    }
    // No folder at all.
    for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
        mEnvironment.Set(name, nullptr);
    }
    {
        ApplicationSettings settings = MakeSettings(mStore);
        testing::internal::CaptureStderr();
        EXPECT_EQ(settings.OpenSettings(ApplicationSettings::kUserSettings), 0);
        // A second failed open of the same file adds no second message.
        EXPECT_EQ(settings.OpenSettings(ApplicationSettings::kUserSettings), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(count(said, "Settings : UserSettings.ini has no folder"), 1u) << said;
    }
    // Saves that fail after the file was opened: its folder goes away, then comes back.
    mEnvironment.Set("XDG_DATA_HOME", (mEnvironment.Root() / "data").c_str());
    ApplicationSettings settings = MakeSettings(mStore);
    ASSERT_GT(settings.OpenSettings(ApplicationSettings::kUserSettings), 0);
    // Removing the folder after a successful open makes the next saves return negative results.
    std::filesystem::remove_all(mEnvironment.Root() / "data");
    testing::internal::CaptureStderr();
    EXPECT_LT(settings.SetCurrentSkinIndex(1), 0);
    EXPECT_LT(settings.SetLastFolderPath(u"/srv"), 0);
    std::filesystem::create_directories(mEnvironment.Root() / "data/Tarvel/Skylet");
    EXPECT_EQ(settings.SetCurrentSkinIndex(2), S_OK);
    std::filesystem::remove_all(mEnvironment.Root() / "data");
    EXPECT_LT(settings.SetCurrentSkinIndex(3), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(said, "Settings : UserSettings.ini could not be saved (No such file or directory)"), 2u)
        << said;
}

}  // namespace
}  // namespace QV
