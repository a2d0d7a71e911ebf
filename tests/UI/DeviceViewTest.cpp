/*
 * Drives the device view's file, help and dialog menu commands inside the editor fixture. A
 * scripted desktop shell stands in for file choosers and document opening, and the fixture's
 * services record message boxes and hand out scripted answers. Commands arrive either as a window
 * notification (menu) or as a post to the main notification center followed by a drain (shortcut),
 * and the tests check that both routes run a command once. Checks cover the chooser requests made,
 * the file bytes written, the engine writes, the remembered LastFolderPath setting, and message
 * box captions, texts and styles.
 */
#include "UI/DeviceView.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RIZozivirod/Controls/Dialog.h"
#include "RIZozivirod/Notification/MainNotificationCenter.h"
#include "RIZozivirod/Notification/NotificationCenter.h"
#include "UI/DriverCommon/PresetManager.h"
#include "UI/EditorTreeFixture.h"
#include "UITestSupport/ScriptedDesktopShell.h"
#include "UITestSupport/TestRootWindow.h"

namespace {

using Platform::FileChooserRequest;
using QV::RCPtr;
using QV::WString;

// Adds command helpers and a scripted shell to the editor tree fixture; the tests read the
// fixture's view, engine, settings, services and folder directly.
class DeviceViewTest : public EditorTestSupport::EditorTreeFixture {
protected:
    // A menu choice: the menu bar posts its command into the window's queue, which delivers it.
    void ChooseFromMenu(const QV::WChar* command) { mWindow->Notify(QV::LNotification::Create(command)); }
    // An application shortcut: its command is posted to the application centre.
    static void PressShortcutOf(const QV::WChar* command) {
        // Posting only queues the command. Drain delivers it, so its effects are visible when this
        // returns.
        QV::GetMainNotificationCenter()->PostNotification(command, nullptr);
        Drain();
    }
    // Builds paths under the fixture's folder, which the expected chooser folders and program
    // paths also use.
    std::string Native(const std::string& name) const { return mFolder + "/" + name; }
    // The folder kept between runs, read from the settings store under LastFolderPath.
    WString LastFolder() { return mSettings->strings[WString(u"LastFolderPath")]; }
    // Reads the whole file in binary mode; a file that cannot be opened gives an empty vector.
    static std::vector<uint8_t> Contents(const std::string& native) {
        std::ifstream in(native, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Records each chooser request and each opened document, and answers the next chooser with
    // whatever was scripted before the command.
    TestSupport::ScriptedDesktopShell mShell;
};

// The file dialogs start in the documents folder, offer the preset files and all files, and a
// preset saved through them loads back; each time the chosen folder is kept for the next run.
TEST_F(DeviceViewTest, SaveAndLoadThroughTheDialogsKeepTheFolder) {
    // The filter is one string of description|pattern pairs, and the chooser request below
    // receives it split into two filters.
    EXPECT_TRUE(mView->GetFileFilter(true) == WString(u"Skylet Preset (*.kyp)|*.kyp|All Files (*.*)|*.*"));
    EXPECT_TRUE(mView->GetDefaultFilePattern() == WString(u"*.kyp"));

    std::filesystem::create_directories(Native("presets"));
    // The scripted answer is used by the next chooser request, so it has to be set before the
    // command runs.
    mShell.ScriptChooser({Native("presets/mine.kyp")});
    PressShortcutOf(u"NID_MENU_FILE_SAVE_PRESET_TO_FILE");
    ASSERT_EQ(mShell.chooserRequests.size(), 1u);
    const FileChooserRequest& save = mShell.chooserRequests[0];
    EXPECT_EQ(save.mode, FileChooserRequest::Mode::kSave);
    EXPECT_EQ(save.title, "Select Save Location");
    EXPECT_EQ(save.folder, Native("documents"));
    ASSERT_EQ(save.filters.size(), 2u);
    EXPECT_EQ(save.filters[0].description, "Skylet Preset (*.kyp)");
    EXPECT_EQ(save.filters[0].patterns, std::vector<std::string>{"*.kyp"});
    EXPECT_EQ(save.filters[1].patterns, std::vector<std::string>{"*.*"});
    // 1071 bytes is the size of a saved default preset, the same size the preset manager tests
    // check.
    EXPECT_EQ(Contents(Native("presets/mine.kyp")).size(), 1071u);
    // A successful save remembers the chosen file's folder, not the documents folder the dialog
    // opened in.
    EXPECT_TRUE(LastFolder() == WString(Native("presets").c_str()));
    EXPECT_TRUE(mServices->messageBoxes.empty());

    mShell.ScriptChooser({Native("presets/mine.kyp")});
    ChooseFromMenu(u"NID_MENU_FILE_LOAD_PRESET_FROM_FILE");
    ASSERT_EQ(mShell.chooserRequests.size(), 2u);
    EXPECT_EQ(mShell.chooserRequests[1].mode, FileChooserRequest::Mode::kOpen);
    EXPECT_EQ(mShell.chooserRequests[1].title, "Select Preset File");
    // The open dialog now starts in the folder the save remembered.
    EXPECT_EQ(mShell.chooserRequests[1].folder, Native("presets"));
    // Loading the file just saved writes each of the 37 parameters to the engine.
    EXPECT_EQ(mEngine.writes.size(), 37u);
    EXPECT_TRUE(mServices->messageBoxes.empty());
}

// A cancelled dialog does nothing; a refused file or a failed save says so and keeps the folder
// as it was.
TEST_F(DeviceViewTest, CancelsAndFailuresKeepTheFolder) {
    // Seeding LastFolderPath lets each case check that a cancel or failure leaves it unchanged.
    mSettings->strings[WString(u"LastFolderPath")] = WString(mFolder.c_str());
    std::filesystem::create_directories(Native("folder.kyp"));
    // Through the preset header layout, the first little-endian field is 2, a later version than
    // this editor reads, so this case expects the newer-file message.
    std::ofstream(Native("newer.kyp"), std::ios::binary).write("\x02\0\0\0\0\0\0\0\0\0\0\0", 12);
    // A named pipe, which the load must refuse without waiting for a writer.
    ASSERT_EQ(::mkfifo(Native("pipe.kyp").c_str(), 0600), 0);
    struct Case {
        const char* what;
        const QV::WChar* command;
        std::vector<std::string> chosen;
        const char16_t* caption;  // null: no message
        const char16_t* text;
    };
    const Case cases[] = {
        {"cancelled open", u"NID_MENU_FILE_LOAD_PRESET_FROM_FILE", {}, nullptr, nullptr},
        {"cancelled save", u"NID_MENU_FILE_SAVE_PRESET_TO_FILE", {}, nullptr, nullptr},
        {"a newer file",
         u"NID_MENU_FILE_LOAD_PRESET_FROM_FILE",
         {Native("newer.kyp")},
         u"Preset File Load",
         u"Preset file is not compatible with this version of the editor"},
        {"a missing file",
         u"NID_MENU_FILE_LOAD_PRESET_FROM_FILE",
         {Native("gone/missing.kyp")},
         u"Preset File Load",
         u"Preset file is not compatible with this vesion of the preset editor"},
        {"a pipe",
         u"NID_MENU_FILE_LOAD_PRESET_FROM_FILE",
         {Native("pipe.kyp")},
         u"Preset File Load",
         u"Preset file is not compatible with this vesion of the preset editor"},
        {"a save into a missing folder",
         u"NID_MENU_FILE_SAVE_PRESET_TO_FILE",
         {Native("gone/new.kyp")},
         u"Preset File Save",
         nullptr},
        {"a save onto a folder",
         u"NID_MENU_FILE_SAVE_PRESET_TO_FILE",
         {Native("folder.kyp")},
         u"Preset File Save",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case clears the message boxes first, so the count check sees only this command's
        // messages.
        mServices->messageBoxes.clear();
        mShell.ScriptChooser(c.chosen);
        ChooseFromMenu(c.command);
        EXPECT_TRUE(mEngine.writes.empty());
        EXPECT_TRUE(LastFolder() == WString(mFolder.c_str()));
        // A null caption marks the cancelled cases, which must show nothing.
        if (c.caption == nullptr) {
            EXPECT_TRUE(mServices->messageBoxes.empty());
            continue;
        }
        ASSERT_EQ(mServices->messageBoxes.size(), 1u);
        EXPECT_TRUE(mServices->messageBoxes[0].caption == WString(c.caption));
        EXPECT_EQ(mServices->messageBoxes[0].style, 0x10u);
        // For failed saves the message text is not pinned down, only required to be non-empty.
        if (c.text != nullptr) {
            EXPECT_TRUE(mServices->messageBoxes[0].text == WString(c.text));
        } else {
            EXPECT_FALSE(mServices->messageBoxes[0].text.IsEmpty());
        }
    }
    // No failed save or load may create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(Native("gone")));
}

// A name typed without its extension, over an existing preset of that name: the chooser never
// asked about the preset, so the editor does; No keeps the preset byte for byte and saves nothing.
TEST_F(DeviceViewTest, SavingOverAPresetByItsNameWithoutExtensionAsksFirst) {
    mSettings->strings[WString(u"LastFolderPath")] = WString(mFolder.c_str());
    std::filesystem::create_directories(Native("presets"));
    const std::vector<uint8_t> kept = {1, 2, 3};
    std::ofstream(Native("presets/victim.kyp"), std::ios::binary).write("\1\2\3", 3);
    // Two answers are queued: the first save's confirmation gets IDNO, the second save's gets
    // IDYES.
    mServices->messageBoxAnswers = {Platform::IDNO, Platform::IDYES};
    mShell.ScriptChooser({Native("presets/victim")});
    PressShortcutOf(u"NID_MENU_FILE_SAVE_PRESET_TO_FILE");
    ASSERT_EQ(mServices->messageBoxes.size(), 1u);
    EXPECT_TRUE(mServices->messageBoxes[0].caption == WString(u"Confirm Save As"));
    // No must leave the existing three bytes, create no file without the extension, and leave the
    // remembered folder alone.
    EXPECT_EQ(Contents(Native("presets/victim.kyp")), kept);
    EXPECT_FALSE(std::filesystem::exists(Native("presets/victim")));
    EXPECT_TRUE(LastFolder() == WString(mFolder.c_str()));

    mShell.ScriptChooser({Native("presets/victim")});
    PressShortcutOf(u"NID_MENU_FILE_SAVE_PRESET_TO_FILE");
    EXPECT_EQ(mServices->messageBoxes.size(), 2u);
    // The second save overwrites the file with the full 1071-byte preset, and only then is the
    // folder remembered.
    EXPECT_EQ(Contents(Native("presets/victim.kyp")).size(), 1071u);
    EXPECT_TRUE(LastFolder() == WString(Native("presets").c_str()));
}

// New Preset asks first: Cancel, or a box that could not be shown, keeps everything; OK writes
// the 37 defaults in id order.
TEST_F(DeviceViewTest, NewPresetAsksThenWritesEveryDefault) {
    // One answer per box, in order: IDCANCEL to the shortcut, 0 to the first menu choice as a box
    // that could not be shown, IDOK to the second menu choice.
    mServices->messageBoxAnswers = {Platform::IDCANCEL, 0, Platform::IDOK};
    PressShortcutOf(u"NID_MENU_FILE_NEW_PRESET");
    ChooseFromMenu(u"NID_MENU_FILE_NEW_PRESET");
    ASSERT_EQ(mServices->messageBoxes.size(), 2u);
    EXPECT_TRUE(mServices->messageBoxes[0].text ==
                WString(u"Are you sure you want create a new preset? You will lose all unsaved work."));
    EXPECT_TRUE(mServices->messageBoxes[0].caption == WString(u"New Preset"));
    EXPECT_EQ(mServices->messageBoxes[0].style, 1u);
    EXPECT_TRUE(mEngine.writes.empty());
    ChooseFromMenu(u"NID_MENU_FILE_NEW_PRESET");
    ASSERT_EQ(mEngine.writes.size(), 37u);
    // The writes must come in id order and carry the engine's defaults.
    for (int32_t id = 0; id < 37; ++id) {
        EXPECT_EQ(mEngine.writes[static_cast<size_t>(id)].descriptor.paramID, id);
        EXPECT_EQ(mEngine.writes[static_cast<size_t>(id)].value, mEngine.defaults[static_cast<size_t>(id)]);
    }
}

// Each command runs once per menu choice or shortcut, whichever way it came.
TEST_F(DeviceViewTest, EachCommandRunsOncePerChoiceOrShortcut) {
    // Message boxes answer Cancel, so New Preset asks but writes nothing while the commands are
    // counted.
    mServices->defaultAnswer = Platform::IDCANCEL;
    for (const QV::WChar* command :
         {u"NID_MENU_FILE_LOAD_PRESET_FROM_FILE", u"NID_MENU_FILE_SAVE_PRESET_TO_FILE"}) {
        const size_t before = mShell.chooserRequests.size();
        ChooseFromMenu(command);
        PressShortcutOf(command);
        // Exactly one request per route. A command handled twice on either route would raise the
        // count above two.
        EXPECT_EQ(mShell.chooserRequests.size(), before + 2);
    }
    ChooseFromMenu(u"NID_MENU_FILE_NEW_PRESET");
    PressShortcutOf(u"NID_MENU_FILE_NEW_PRESET");
    EXPECT_EQ(mServices->messageBoxes.size(), 2u);

    // Records NID_APP_EXIT_REQ on the main center, to show that the exit menu choice becomes one
    // application exit request.
    const RCPtr<QV::NotificationRecorder> exits = QV::NotificationRecorder::Create(
        RCPtr<QV::LNotificationDistributor>(QV::GetMainNotificationCenter()), {u"NID_APP_EXIT_REQ"});
    ChooseFromMenu(u"NID_MENU_FILE_EXIT_REQ");
    Drain();
    EXPECT_EQ(exits->GetNames().size(), 1u);
    // Detaches the recorder from the main center before it is released.
    exits->UnregisterAll();
}

// The user guide opens from the program's folder; without it the user is told.
TEST_F(DeviceViewTest, TheUserGuideOpensOrTheUserIsTold) {
    // Until a document open is scripted to succeed, the shell reports failure, so the attempt is
    // recorded and the error box appears.
    ChooseFromMenu(u"NID_MENU_HELP_OPEN_USERGUIDE_REQ");
    ASSERT_EQ(mShell.documents.size(), 1u);
    EXPECT_EQ(mShell.documents[0], Native("program/Skylet Editor - User Guide - v1.0.pdf"));
    ASSERT_EQ(mServices->messageBoxes.size(), 1u);
    EXPECT_TRUE(mServices->messageBoxes[0].text == WString(u"The user guide could not be opened."));
    EXPECT_TRUE(mServices->messageBoxes[0].caption == WString(u"Open User Guide Error"));
    EXPECT_EQ(mServices->messageBoxes[0].style, 0u);
    // After ScriptOpenDocument(true) the open succeeds, so a second document is recorded but the
    // box count stays at one.
    mShell.ScriptOpenDocument(true);
    ChooseFromMenu(u"NID_MENU_HELP_OPEN_USERGUIDE_REQ");
    EXPECT_EQ(mShell.documents.size(), 2u);
    EXPECT_EQ(mServices->messageBoxes.size(), 1u);
}

// The dialog commands create their dialogs by name and run each modal once.
TEST_F(DeviceViewTest, DialogCommandsRunTheirDialogsModal) {
    // Services that record each control created by name and each modal run, building controls
    // through the fixture's factory; DoModal returns 1 without showing anything.
    struct DialogServices : QV::TestApplicationServices {
        int32_t CreateControl(const WString& name, RCPtr<QV::LControl>& control) override {
            created.push_back(name);
            control = factory->CreateControl(factory->FindControlDescriptor(name), nullptr);
            return control ? QV::S_OK : QV::E_FAIL;
        }
        int32_t DoModal(const RCPtr<QV::LControl>& control, bool) override {
            run.push_back(control->GetName());
            return 1;
        }
        RCPtr<QV::LControlFactory> factory;
        std::vector<WString> created;
        std::vector<WString> run;
    } services;
    services.factory = mFactory;
    // The previous services must be put back before the local services object goes out of scope.
    QV::IApplicationServices* previous = QV::SetApplicationServices(&services);
    ChooseFromMenu(u"NID_MENU_HELP_ABOUT_REQ");
    ChooseFromMenu(u"NID_MENU_FILE_SEND_PRESET_TO_DEVICE");
    PressShortcutOf(u"NID_MENU_FILE_SEND_PRESET_TO_DEVICE");
    ChooseFromMenu(u"NID_MENU_FILE_PROGRAM_SERIAL_REQ");       // not a dialog: not run
    ChooseFromMenu(u"NID_MENU_FILE_LOAD_PRESET_FROM_DEVICE");  // no such dialog yet
    QV::SetApplicationServices(previous);
    // Five creations for four menu choices and one shortcut, but only three modal runs: About and
    // the two Send Preset requests.
    EXPECT_EQ(services.created.size(), 5u);
    EXPECT_EQ(services.run, (std::vector<WString>{u"dialogAbout", u"dialogSendPreset", u"dialogSendPreset"}));
}

// Without its tab control the view cannot be built.
TEST_F(DeviceViewTest, AViewWithoutItsTabControlIsRefused) {
    try {
        // viewWithoutTabs has no tabControl child, and Create must throw a runtime_error naming
        // both the missing child and LDeviceView::Initialize.
        Create(u"viewWithoutTabs");
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("Null Pointer : Cannot find child tabControl"),
                  std::string::npos);
        EXPECT_NE(std::string(error.what()).find("LDeviceView::Initialize"), std::string::npos);
    }
}

}  // namespace
