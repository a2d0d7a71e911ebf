/*
 * Tests the preset manager's file format end to end. A hand-built encoder (PutU32, Header, Record,
 * Join) writes little-endian preset files, a fake engine records every parameter write, and the
 * manager's load results, messages and saved bytes are checked against them. A file is a 12-byte
 * header of a version and two device ids, followed by records that each have a 24-byte head and a
 * payload. The tests show that a load checks the whole file before applying anything and refuses
 * non-regular paths without blocking. A failed save leaves the target as it was.
 */
#include "UI/DriverCommon/PresetManager.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DeviceControl/GeneratedCode/Engine/Inc/DeviceParameters.h"
#include "RIZozivirod/Application/Desktop/Clipboard.h"
#include "RIZozivirod/ControlBase/ControlFactory.h"
#include "RIZozivirod/Notification/MainNotificationCenter.h"
#include "RIZozivirod/Notification/NotificationCenter.h"
#include "UI/EditorTestSupport.h"
#include "UITestSupport/TestApplicationServices.h"
#include "UITestSupport/TestRootWindow.h"

namespace {

using PresetBytes = std::vector<uint8_t>;
using EditorTestSupport::FakeEditorEngine;
using QV::RCPtr;
using QV::WString;
namespace Format = QV::PresetFileFormat;

// Appends the number least significant byte first, so 0x01020304 becomes 04 03 02 01.
void PutU32(PresetBytes& out, uint32_t number) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(number >> shift));
    }
}

PresetBytes Header(uint32_t version = 1, uint32_t deviceA = 0, uint32_t deviceB = 0) {
    PresetBytes bytes;
    PutU32(bytes, version);
    PutU32(bytes, deviceA);
    PutU32(bytes, deviceB);
    return bytes;
}

// One record with every field given: length, reserved, index, the Variant record's size,
// version and kind, and the payload.
struct RecordFields {
    // With every default, Record yields a valid one-byte record for parameter 5.
    uint32_t index = 5;
    PresetBytes payload = {0x00};
    uint32_t reserved = 0;
    uint32_t variantVersion = 1;
    uint32_t kind = 14;
    // Any other value is written as given, so a test can declare a length that disagrees with the
    // bytes that follow.
    int64_t length = -1;  // -1: 24 + payload
};

// The fourth field is always 12 plus the payload size, so only the outer length can be made wrong;
// a one-byte payload gives 25 and 13.
PresetBytes Record(const RecordFields& f) {
    PresetBytes bytes;
    PutU32(bytes,
           f.length < 0 ? static_cast<uint32_t>(24 + f.payload.size()) : static_cast<uint32_t>(f.length));
    PutU32(bytes, f.reserved);
    PutU32(bytes, f.index);
    PutU32(bytes, static_cast<uint32_t>(12 + f.payload.size()));
    PutU32(bytes, f.variantVersion);
    PutU32(bytes, f.kind);
    bytes.insert(bytes.end(), f.payload.begin(), f.payload.end());
    return bytes;
}

PresetBytes Join(std::initializer_list<PresetBytes> parts) {
    PresetBytes all;
    for (const PresetBytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

class PresetManagerTest : public ::testing::Test {
protected:
    // Each test gets its own temporary folder. The factory with the product string tables is made
    // current before the manager is created, and TearDown puts back the previous one.
    void SetUp() override {
        char pattern[] = "/tmp/skylet-preset-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        mFolder = pattern;
        mFactory->SetResourceBasePath(u"::");
        ASSERT_EQ(mFactory->LoadStringTables(u"::APP_STRINGS", u"::FRAMEWORK_STRINGS", 0x0409), QV::S_OK);
        mPreviousFactory = QV::LControlFactory::SetCurrent(mFactory);
        mManager = QV::LPresetManager::Create();
    }
    void TearDown() override {
        // The manager is released before the previous factory is restored and the folder removed.
        mManager = nullptr;
        QV::LControlFactory::SetCurrent(mPreviousFactory);
        std::filesystem::remove_all(mFolder);
    }

    std::string Native(const std::string& name) const { return mFolder + "/" + name; }
    WString Path(const std::string& name) const { return WString(Native(name).c_str()); }
    void Put(const std::string& name, const PresetBytes& bytes) const {
        std::ofstream(Native(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static PresetBytes Contents(const std::string& native) {
        std::ifstream in(native, std::ios::binary);
        return PresetBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Records message boxes and serves scripted answers; the tests read them through mServices.
    QV::ScopedTestApplicationServices mServices;
    // The tests use cache for the current values, defaults for the starting ones, writes for each
    // parameter write and valuesDelivered for how many values a read yields.
    FakeEditorEngine mEngine;
    std::string mFolder;
    RCPtr<QV::LControlFactory> mFactory = QV::LControlFactory::Create(u"Skylet");
    RCPtr<QV::LControlFactory> mPreviousFactory;
    RCPtr<QV::LPresetManager> mManager;
};

// The defaults save to the golden 1071 bytes, and loading them back writes the 37 records to the
// engine in id order between the two load notifications, leaving the values as they were.
TEST_F(PresetManagerTest, SavedDefaultsAreTheGoldenBytesAndLoadBackInIdOrder) {
    ASSERT_EQ(mManager->SavePresetFile(Path("defaults.kyp")), QV::S_OK);
    const PresetBytes saved = Contents(Native("defaults.kyp"));
    ASSERT_EQ(saved.size(), 1071u);
    EXPECT_EQ(PresetBytes(saved.begin(), saved.begin() + 12), Header());
    // Parameter 5 (sustain) after the records of 16, 4 and three times 3 bytes.
    const size_t sustain = 12 + (24 + 16) + (24 + 4) + 3 * (24 + 3);
    // Traced through Record: length 0x19 = 24 + 1, reserved 0, index 5, Variant size 0x0D = 12 +
    // 1, version 1, kind 0x0E = 14, then the single payload byte 0. The offset is 12 + 40 + 28 +
    // 81 = 161.
    const PresetBytes worked = {0x19, 0, 0, 0, 0, 0, 0, 0,    5, 0, 0, 0, 0x0D,
                                0,    0, 0, 1, 0, 0, 0, 0x0E, 0, 0, 0, 0};
    EXPECT_EQ(PresetBytes(saved.begin() + sustain, saved.begin() + sustain + 25), worked);
    // The captured file the end-to-end run compares the program's save with.
    EXPECT_EQ(saved, Contents(std::string(SKYLET_TEST_DATA_DIR) + "/UI/default-preset.kyp"));

    const RCPtr<QV::NotificationRecorder> recorder =
        QV::NotificationRecorder::Create(RCPtr<QV::LNotificationDistributor>(mManager),
                                         {u"NID_PRESETFILE_PRE_LOAD", u"NID_PRESETFILE_POST_LOAD"});
    // Loading the defaults over the defaults writes all 37 values yet must leave the cache equal.
    const std::vector<QV::Variant> before = mEngine.cache;
    EXPECT_EQ(mManager->LoadPresetFile(Path("defaults.kyp")), Format::kLoaded);
    ASSERT_EQ(mEngine.writes.size(), 37u);
    for (int32_t id = 0; id < 37; ++id) {
        EXPECT_EQ(mEngine.writes[static_cast<size_t>(id)].descriptor.paramID, id);
        EXPECT_EQ(mEngine.writes[static_cast<size_t>(id)].descriptor.qualifier.kind, QV::Variant::Empty);
    }
    EXPECT_EQ(mEngine.cache, before);
    EXPECT_EQ(recorder->GetNames(),
              (std::vector<std::u16string>{u"NID_PRESETFILE_PRE_LOAD", u"NID_PRESETFILE_POST_LOAD"}));
    // The parameters of the post-load notification carry the load result.
    const auto* data = dynamic_cast<QV::LPresetFileLoadNotificationData*>(recorder->GetParams()[1].Get());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->result, Format::kLoaded);
    recorder->UnregisterAll();
}

// Every file is checked whole before anything is applied: a refused file leaves the preset as
// it was, whatever its fault and wherever it lies, and the message tells the fault's kind.
TEST_F(PresetManagerTest, LoaderTable) {
    // A result of -2, a later version, gets the newer text; every other failure gets the older
    // one.
    const WString older(u"Preset file is not compatible with this vesion of the preset editor");
    const WString newer(u"Preset file is not compatible with this version of the editor");
    const PresetBytes good = Record({.index = 1, .payload = {1, 2, 3, 4}});
    struct Case {
        std::string what;
        PresetBytes file;
        int32_t result;
        size_t writes;
    };
    // Version 0 gives -1. Nonzero device ids give -4 even with version 7, so the device check
    // comes before the version check. Other versions give -2. A header alone, fewer than 37
    // records, a repeated parameter or index 37 all still load.
    std::vector<Case> cases = {
        {"version 0", Header(0), -1, 0},
        {"device id A 5", Header(1, 5, 0), -4, 0},
        {"version 7, device id B 3", Header(7, 0, 3), -4, 0},
        {"version 2", Join({Header(2), good}), -2, 0},
        {"version 7", Header(7), -2, 0},
        {"the header alone", Header(), 0, 0},
        {"fewer than 37 records", Join({Header(), good}), 0, 1},
        {"a parameter twice", Join({Header(), good, Record({.index = 1, .payload = {9, 9, 9, 9}})}), 0, 2},
        {"a parameter this model does not know", Join({Header(), good, Record({.index = 37})}), 0, 1},
    };
    // The default one-byte record has a true length of 25. Each of these lengths disagrees with
    // it, 0 and the largest value included, and must give -3.
    for (uint32_t length : {0u, 3u, 15u, 23u, 26u, 0xFFFFFFFFu}) {
        cases.push_back({"record length " + std::to_string(length),
                         Join({Header(), good, Record({.length = length})}), -3, 0});
    }
    const PresetBytes header = Header();
    // Every cut of the header, the empty file included, is malformed.
    for (size_t size = 0; size < 12; ++size) {
        cases.push_back(
            {std::to_string(size) + "-byte file", PresetBytes(header.begin(), header.begin() + size), -3, 0});
    }
    // full is a valid three-record file, used below cut short by one byte.
    const PresetBytes full = Join({Header(), good, Record({})});
    // Reserved must be 0, the Variant version 1 and the kind 14 for these records; a two-byte blob
    // fails because parameter 5 takes one byte.
    cases.insert(cases.end(),
                 {
                     {"reserved 1", Join({Header(), good, Record({.reserved = 1})}), -3, 0},
                     {"Variant version 2", Join({Header(), good, Record({.variantVersion = 2})}), -3, 0},
                     {"kind 17", Join({Header(), good, Record({.kind = 17})}), -3, 0},
                     {"kind 13", Join({Header(), good, Record({.kind = 13})}), -3, 0},
                     {"a blob of another length", Join({Header(), good, Record({.payload = {0, 0}})}), -3, 0},
                     {"the last record cut short", PresetBytes(full.begin(), full.end() - 1), -3, 0},
                     {"a length field cut short", Join({Header(), good, PresetBytes{0x19, 0}}), -3, 0},
                 });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mEngine.writes.clear();
        // Each case resets the cache so a refused file can be shown to leave the defaults.
        mEngine.cache = mEngine.defaults;
        mServices->messageBoxes.clear();
        Put("case.kyp", c.file);
        const int32_t result = mManager->LoadPresetFile(Path("case.kyp"));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(mEngine.writes.size(), c.writes);
        // Any failure must leave the cache untouched, which shows nothing was applied before the
        // fault was found.
        if (result != 0) {
            EXPECT_EQ(mEngine.cache, mEngine.defaults);
        }
        // Called for every result; a result of 0 must show no message.
        QV::LPresetManager::ShowLoadResultMessage(result);
        if (result == 0) {
            EXPECT_TRUE(mServices->messageBoxes.empty());
            continue;
        }
        ASSERT_EQ(mServices->messageBoxes.size(), 1u);
        EXPECT_TRUE(mServices->messageBoxes[0].text == (result == -2 ? newer : older));
        EXPECT_TRUE(mServices->messageBoxes[0].caption == WString(u"Preset File Load"));
        EXPECT_EQ(mServices->messageBoxes[0].style, 0x10u);
    }
    // The later record of a parameter wins.
    Put("twice.kyp", cases[7].file);
    mManager->LoadPresetFile(Path("twice.kyp"));
    EXPECT_EQ(mEngine.cache[1], EditorTestSupport::Blob({9, 9, 9, 9}));
    // A missing file and a folder path both return -3.
    EXPECT_EQ(mManager->LoadPresetFile(Path("missing.kyp")), -3);
    EXPECT_EQ(mManager->LoadPresetFile(WString(mFolder.c_str())), -3);
}

// The keyboard takes 7-bit bytes only: a byte of 0x80 or more in any parameter's record refuses
// the whole file, before anything of it is applied.
TEST_F(PresetManagerTest, AParameterByteOf0x80OrMoreRefusesTheWholeFile) {
    ASSERT_EQ(mManager->SavePresetFile(Path("defaults.kyp")), QV::S_OK);
    const PresetBytes defaults = Contents(Native("defaults.kyp"));
    struct Case {
        std::string what;
        PresetBytes file;
    };
    std::vector<Case> cases = {
        // The header and one sustain record holding F7 (the end of a System Exclusive message).
        {"37-byte sustain F7", Join({Header(), Record({.index = 5, .payload = {0xF7}})})},
        {"a later record of a parameter",
         Join({Header(), Record({.index = 5, .payload = {0x01}}), Record({.index = 5, .payload = {0x90}})})},
    };
    // The name, the first record, holding F7 90 3C 7F: a note on after the message's end.
    PresetBytes name = defaults;
    const PresetBytes noteOn = {0x41, 0x42, 0xF7, 0x90, 0x3C, 0x7F};
    // The bytes go 12 + 24 in, at the start of the first record's payload, so two name characters
    // come before the F7.
    std::copy(noteOn.begin(), noteOn.end(), name.begin() + 12 + 24);
    cases.push_back({"1071 bytes, name holding F7 90 3C 7F", name});
    // Each parameter's last byte in turn.
    size_t end = 12;
    for (int32_t id = 0; id < 37; ++id) {
        end += 24 + kDeviceParameterLengths[id];
        for (const uint8_t high : {0x80, 0xFF}) {
            PresetBytes file = defaults;
            file[end - 1] = high;
            cases.push_back({"parameter " + std::to_string(id) + " ending in " + std::to_string(high), file});
        }
    }
    // After all 37 records end must equal the file size, which confirms that the lengths table
    // matches the saved layout.
    ASSERT_EQ(end, defaults.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mEngine.writes.clear();
        Put("case.kyp", c.file);
        EXPECT_EQ(mManager->LoadPresetFile(Path("case.kyp")), Format::kUnreadable);
        EXPECT_TRUE(mEngine.writes.empty());
        EXPECT_EQ(mEngine.cache, mEngine.defaults);
    }
}

// A file of a later editor, with parameters this model does not have, loads: their records are
// passed over, while every record is still checked for its shape before anything is applied.
TEST_F(PresetManagerTest, RecordsOfParametersThisModelDoesNotKnowArePassedOver) {
    ASSERT_EQ(mManager->SavePresetFile(Path("defaults.kyp")), QV::S_OK);
    const PresetBytes defaults = Contents(Native("defaults.kyp"));
    const PresetBytes sustain = Record({.index = 5, .payload = {0x7F}});
    struct Case {
        std::string what;
        PresetBytes file;
        int32_t result;
        size_t writes;
    };
    // Unknown indices (37, 40, 0xFFFFFFFF) are skipped even with bytes of 0x80 or more, or kind 0
    // with an empty payload. A malformed shape, kind 17 or a cut in one of them still refuses the
    // whole file.
    const Case cases[] = {
        {"a 38th parameter after the 37", Join({defaults, Record({.index = 37, .payload = {1, 2, 3}})}), 0,
         37},
        {"unknown ones between known ones",
         Join({Header(), Record({.index = 40, .payload = {0x90, 0xF7}}), sustain,
               Record({.index = 0xFFFFFFFF, .payload = {}, .kind = 0})}),
         0, 1},
        {"an unknown one malformed", Join({Header(), sustain, Record({.index = 37, .reserved = 1})}), -3, 0},
        {"an unknown one of kind 17", Join({Header(), sustain, Record({.index = 37, .kind = 17})}), -3, 0},
        {"an unknown one cut short",
         [&] {
             PresetBytes file = Join({Header(), sustain, Record({.index = 37, .payload = {1, 2}})});
             file.pop_back();
             return file;
         }(),
         -3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mEngine.writes.clear();
        mEngine.cache = mEngine.defaults;
        Put("case.kyp", c.file);
        EXPECT_EQ(mManager->LoadPresetFile(Path("case.kyp")), c.result);
        ASSERT_EQ(mEngine.writes.size(), c.writes);
        for (const auto& write : mEngine.writes) {
            // Only known ids reach the engine.
            EXPECT_LT(write.descriptor.paramID, 37);
        }
    }
}

// A path that is not a regular file is refused at once as unreadable: nothing waits for a pipe's
// writer or a device, and nothing is applied.
TEST_F(PresetManagerTest, PathsThatAreNotRegularFilesAreRefusedWithoutWaiting) {
    // Each path tried below is not a regular file: two pipes, a socket, a folder and two devices.
    ASSERT_EQ(::mkfifo(Native("pipe.kyp").c_str(), 0600), 0);
    // A pipe whose writer holds it open and never writes.
    ASSERT_EQ(::mkfifo(Native("held.kyp").c_str(), 0600), 0);
    // Opening the read end without blocking first lets the write-only open succeed at once,
    // leaving a writer that holds the pipe open.
    const int reader = ::open(Native("held.kyp").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int writer = ::open(Native("held.kyp").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = Native("socket.kyp");
    // sun_path must also fit the terminator, which the zero-initialised address already holds.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    // bind creates the socket's file at the path.
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    std::filesystem::create_directory(Native("folder.kyp"));
    for (const std::string& path : {Native("pipe.kyp"), Native("held.kyp"), socketPath, Native("folder.kyp"),
                                    std::string("/dev/zero"), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(mManager->LoadPresetFile(WString(path.c_str())), Format::kUnreadable);
        EXPECT_TRUE(mEngine.writes.empty());
    }
    ::close(listener);
    ::close(writer);
    ::close(reader);
}

// A save that fails leaves what was at the target as it was and says so; it never writes a
// file that would not load back.
TEST_F(PresetManagerTest, FailedSavesLeaveTheTargetAsItWas) {
    // kept.kyp holds three bytes that every failing case must leave as they were.
    Put("kept.kyp", {1, 2, 3});
    struct Case {
        std::string what;
        std::string target;
        int32_t delivered;
        QV::Variant sustain;
    };
    // The first three cases fail in the file system. The last four fail on the engine's values:
    // one value short, a two-byte sustain, a byte of 0x80, or an empty Variant.
    const Case cases[] = {
        {"a missing folder", Native("missing/preset.kyp"), 37, EditorTestSupport::Blob({0})},
        {"a folder nobody may write to", "/proc/preset.kyp", 37, EditorTestSupport::Blob({0})},
        {"a full device", "/dev/full", 37, EditorTestSupport::Blob({0})},
        {"an engine with 36 values", Native("kept.kyp"), 36, EditorTestSupport::Blob({0})},
        {"a value of another length", Native("kept.kyp"), 37, EditorTestSupport::Blob({0, 0})},
        {"a value with a byte of 0x80", Native("kept.kyp"), 37, EditorTestSupport::Blob({0x80})},
        {"an empty value", Native("kept.kyp"), 37, QV::Variant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mEngine.valuesDelivered = c.delivered;
        mEngine.cache[5] = c.sustain;
        // Whether the target exists, and its mode and inode, must not change, so a failed save
        // neither creates the file nor replaces it.
        struct stat before {};
        const bool existed = ::stat(c.target.c_str(), &before) == 0;
        EXPECT_EQ(mManager->SavePresetFile(WString(c.target.c_str())), QV::E_FAIL);
        struct stat after {};
        EXPECT_EQ(::stat(c.target.c_str(), &after) == 0, existed);
        if (existed) {
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_ino, before.st_ino);
        }
    }
    EXPECT_EQ(Contents(Native("kept.kyp")), (PresetBytes{1, 2, 3}));
    // Only kept.kyp may remain in the folder, so no failed save leaves another file behind.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(mFolder), std::filesystem::directory_iterator()),
        1);
    // A good save replaces the old file whole.
    mEngine.valuesDelivered = 37;
    mEngine.cache[5] = EditorTestSupport::Blob({0});
    // With 37 values and a one-byte sustain restored, the save succeeds and replaces the three
    // bytes with 1071.
    EXPECT_EQ(mManager->SavePresetFile(Path("kept.kyp")), QV::S_OK);
    EXPECT_EQ(Contents(Native("kept.kyp")).size(), 1071u);
}

// "NID_GLOBAL_LOAD_CONTROL_PANEL_SETTINGS" with a path loads that file without a message.
TEST_F(PresetManagerTest, TheGlobalLoadNotificationLoadsThePathItCarries) {
    // A header and one record setting parameter 5 to 3.
    Put("posted.kyp", Join({Header(), Record({.index = 5, .payload = {3}})}));
    // The path travels as a clipboard-text payload, and processing the queue delivers it to the
    // manager.
    QV::GetMainNotificationCenter()->PostNotification(u"NID_GLOBAL_LOAD_CONTROL_PANEL_SETTINGS",
                                                      QV::LClipboardText::Create(Path("posted.kyp")));
    QV::GetMainNotificationCenter()->ProcessQueue(false);
    ASSERT_EQ(mEngine.writes.size(), 1u);
    EXPECT_EQ(mEngine.cache[5], EditorTestSupport::Blob({3}));
    EXPECT_TRUE(mServices->messageBoxes.empty());
}

}  // namespace
