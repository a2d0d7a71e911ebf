#include "Platform/AtomicFileWrite.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Platform::SaveTemporary;
using Platform::WriteFileAtomically;

// A fresh folder of the test's own, removed with everything in it; the umask is put back.
class AtomicFileWriteTest : public ::testing::TestWithParam<SaveTemporary> {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "AtomicFileWriteTest.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
    }
    void TearDown() override {
        ::umask(mUmask);
        std::filesystem::remove_all(mFolder);
    }

    std::string Native(const std::string& name) const { return mFolder + "/" + name; }
    bool Save(const std::string& name, const std::string& bytes) const {
        return WriteFileAtomically(Native(name), bytes, GetParam());
    }
    void Put(const std::string& name, const std::string& bytes, mode_t mode) const {
        std::ofstream(Native(name), std::ios::binary) << bytes;
        ASSERT_EQ(::chmod(Native(name).c_str(), mode), 0);
    }
    std::string Contents(const std::string& name) const {
        std::ifstream in(Native(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    mode_t ModeOf(const std::string& name) const {
        struct stat status {};
        EXPECT_EQ(::lstat(Native(name).c_str(), &status), 0) << name;
        return status.st_mode & 07777;
    }
    // Every name in the folder, hidden ones included, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(mFolder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string mFolder;
    const mode_t mUmask = ::umask(022);
};

// A new file gets the mode any new file gets under the umask; a replaced one keeps its own.
TEST_P(AtomicFileWriteTest, NewFilesTakeTheUmaskAndReplacedFilesKeepTheirMode) {
    for (const mode_t mask : {022, 077, 002, 0}) {
        SCOPED_TRACE(mask);
        ::umask(mask);
        std::filesystem::remove(Native("new.kyp"));
        ASSERT_TRUE(Save("new.kyp", "new"));
        EXPECT_EQ(ModeOf("new.kyp"), 0666 & ~mask);
        EXPECT_EQ(Contents("new.kyp"), "new");
    }
    ::umask(077);
    for (const mode_t mode : {0640, 0604, 0600, 0666, 0220}) {
        SCOPED_TRACE(mode);
        Put("kept.kyp", "old", mode);
        ASSERT_TRUE(Save("kept.kyp", "replaced"));
        EXPECT_EQ(ModeOf("kept.kyp"), mode);
        ASSERT_EQ(::chmod(Native("kept.kyp").c_str(), 0600), 0);
        EXPECT_EQ(Contents("kept.kyp"), "replaced");
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"kept.kyp", "new.kyp"}));
}

// A file its user may not write is refused and left as it was, whoever the user is.
TEST_P(AtomicFileWriteTest, ReadOnlyFilesAreRefusedAndKept) {
    for (const mode_t mode : {0444, 0400, 0555, 0}) {
        SCOPED_TRACE(mode);
        Put("read-only.kyp", "kept", mode);
        struct stat before {};
        ASSERT_EQ(::stat(Native("read-only.kyp").c_str(), &before), 0);
        errno = 0;
        EXPECT_FALSE(Save("read-only.kyp", "new"));
        EXPECT_EQ(errno, EACCES);
        struct stat after {};
        ASSERT_EQ(::stat(Native("read-only.kyp").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        ASSERT_EQ(::chmod(Native("read-only.kyp").c_str(), 0600), 0);
        EXPECT_EQ(Contents("read-only.kyp"), "kept");
        EXPECT_EQ(Names(), std::vector<std::string>{"read-only.kyp"});
    }
}

// A save removes the hidden temporaries that saves ended by a kill left in its folder, and only
// those: not a save's that still runs (it holds its lock), nor any other name or kind of entry.
TEST_P(AtomicFileWriteTest, TheNextSaveRemovesLeftoversAndNothingElse) {
    const std::vector<std::string> leftovers = {".preset.kyp.Ab12Cd.saving", ".other.kyp.zzzzzz.saving",
                                                ".x.000000.saving"};
    const std::vector<std::string> others = {
        "preset.kyp.Ab12Cd",         // a visible name is never a leftover
        ".preset.kyp.Ab12C.saving",  // five characters
        ".preset.kyp.Ab-2Cd.saving",  "preset.kyp.Ab12Cd.saving", ".preset.kyp.Ab12Cd.saving~", ".saving",
        ".running.kyp.Ab12Cd.saving",  // locked by a save that runs
        ".folder.Ab12Cd.saving",       // a folder
        ".link.Ab12Cd.saving",         // a link
    };
    for (const std::string& name : leftovers) {
        Put(name, "half", 0644);
    }
    for (const std::string& name : others) {
        if (name == ".folder.Ab12Cd.saving") {
            std::filesystem::create_directory(Native(name));
        } else if (name == ".link.Ab12Cd.saving") {
            std::filesystem::create_symlink(Native("preset.kyp.Ab12Cd"), Native(name));
        } else {
            Put(name, "someone else's", 0644);
        }
    }
    const int running = ::open(Native(".running.kyp.Ab12Cd.saving").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(running, 0);
    ASSERT_EQ(::flock(running, LOCK_EX), 0);
    ASSERT_TRUE(Save("preset.kyp", "saved"));
    ::close(running);
    std::vector<std::string> expected = others;
    expected.push_back("preset.kyp");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(), expected);
    EXPECT_EQ(Contents("preset.kyp.Ab12Cd"), "someone else's");
}

// A save process killed at any moment of a save loop leaves the preset whole, old or new, and no
// visible file beside it; whatever hidden temporary it left goes with the next save there.
TEST_P(AtomicFileWriteTest, AKilledSaveLeavesNoVisibleFileAndTheNextSaveCleansUp) {
    const std::string first(1071, 'a');
    const std::string second(1071, 'b');
    ASSERT_TRUE(Save("preset.kyp", first));
    for (int round = 0; round < 3; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t saver = ::fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            ::close(ready[0]);
            for (long i = 0;; ++i) {
                WriteFileAtomically(Native("preset.kyp"), i % 2 == 0 ? second : first, GetParam());
                if (i == 3) {
                    const char byte = 1;
                    [[maybe_unused]] const ssize_t told = ::write(ready[1], &byte, 1);
                }
            }
        }
        ::close(ready[1]);
        char byte = 0;
        const ssize_t told = ::read(ready[0], &byte, 1);
        ::close(ready[0]);
        ASSERT_EQ(::kill(saver, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(saver, &status, 0), saver);
        ASSERT_EQ(told, 1);
        for (const std::string& name : Names()) {
            EXPECT_TRUE(name == "preset.kyp" || name[0] == '.') << name;
        }
        const std::string kept = Contents("preset.kyp");
        EXPECT_TRUE(kept == first || kept == second);
    }
    ASSERT_TRUE(Save("preset.kyp", first));
    EXPECT_EQ(Names(), std::vector<std::string>{"preset.kyp"});
}

INSTANTIATE_TEST_SUITE_P(Temporaries, AtomicFileWriteTest,
                         ::testing::Values(SaveTemporary::kUnnamedWhereAvailable, SaveTemporary::kHidden),
                         [](const ::testing::TestParamInfo<SaveTemporary>& info) {
                             return info.param == SaveTemporary::kHidden ? std::string("Hidden")
                                                                         : std::string("Unnamed");
                         });

}  // namespace
