/*
 * Exercises the editor's application object against an in-memory settings store, a scripted event
 * source and desktop shell, and fake window services. Each test builds an application through
 * MakeApplication, runs its startup, attaches root windows and control trees made from the loaded
 * skin, then drives keys, mouse events and notifications followed by idle passes. The fixture's
 * factory, store and event source are shared by every application a test makes, and the main
 * notification center and the global application services are process-wide, so tests that swap the
 * services restore them. Teardown follows a fixed order: detach the tree, remove the window, then
 * shut the application down.
 */
#include "Panel/Application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "RIZozivirod/ControlBase/KeyCode.h"
#include "RIZozivirod/ControlBase/KeyParam.h"
#include "RIZozivirod/Controls/Button.h"
#include "RIZozivirod/Controls/Label.h"
#include "RIZozivirod/Controls/MainMenu.h"
#include "RIZozivirod/Controls/Panel.h"
#include "RIZozivirod/Controls/StatusBar.h"
#include "RIZozivirod/Controls/TabControl.h"
#include "RIZozivirod/Notification/MainNotificationCenter.h"
#include "RIZozivirod/Notification/NotificationCenter.h"
#include "UI/EditorTestSupport.h"
#include "UITestSupport/FakeWindowOSServices.h"
#include "UITestSupport/ScriptedDesktopShell.h"
#include "UITestSupport/ScriptedEventSource.h"
#include "UITestSupport/TestRootWindow.h"

namespace {

using QV::RCPtr;
using QV::WString;

// A settings store in memory: one user file, values by key; records what is asked of it.
class MemorySettingsStore : public QV::IIniFileManager {
public:
    // Every setup call returns 0, so startup can proceed; nothing here touches a file.
    int32_t Initialize(const WString&) override { return 0; }
    int32_t Uninitialize() override {
        // Recorded so a test can check that shutdown uninitialized the store.
        uninitialized = true;
        return 0;
    }
    int32_t OpenIniFile(const WString&, const WString&, const WString&, int32_t& handle) override {
        // A fixed handle of 1; the handle is ignored everywhere else, since only one file is
        // modelled.
        handle = 1;
        return 0;
    }
    int32_t WriteIniFile(int32_t) override { return 0; }
    // Only integer keys count as existing, because string values are never stored.
    bool DoesNodeExist(int32_t, const WString& key) override { return ints.count(key) != 0; }
    int32_t CloseIniFile(int32_t, int32_t) override { return 0; }
    int32_t GetIniValueInt(int32_t, const WString& key, int32_t defaultValue, int32_t& value) override {
        // Falls back to the caller's default when the key was never set, so a cleared map acts
        // like a first run with no stored settings.
        value = ints.count(key) != 0 ? ints[key] : defaultValue;
        return 0;
    }
    int32_t SetIniValueInt(int32_t, const WString& key, int32_t value) override {
        ints[key] = value;
        return 0;
    }
    int32_t GetIniValueStr(int32_t, const WString&, const WString& defaultValue, WString& value) override {
        // Strings always read back as the default and writes of them are dropped, so only integer
        // settings round-trip.
        value = defaultValue;
        return 0;
    }
    int32_t SetIniValueStr(int32_t, const WString&, const WString&) override { return 0; }
    // Assigns 0 and returns that same 0, so the call both reports no keys and succeeds.
    int32_t GetKeyCount(int32_t, const WString&, int32_t& count) override { return count = 0; }
    // With no keys, asking for a key name by index always fails.
    int32_t GetKeyNameAt(int32_t, const WString&, int32_t, WString&) override { return QV::E_FAIL; }
    int32_t GetArrayCount(int32_t, const WString&, int32_t& count) override { return count = 0; }
    int32_t SetArrayCount(int32_t, const WString&, int32_t) override { return 0; }
    int32_t GetArrayItemAt(int32_t, const WString&, int32_t, WString&) override { return QV::E_FAIL; }
    int32_t SetArrayItemAt(int32_t, const WString&, int32_t, const WString&) override { return 0; }
    int32_t RemoveArrayItemAt(int32_t, const WString&, int32_t) override { return 0; }

    // Public so tests can seed values before startup and read back what startup wrote.
    std::map<WString, int32_t> ints;
    bool uninitialized = false;
};

// A host window that logs, under its name, the end of its window into a log shared by every
// window, and answers with its own handle.
class LoggingWindowOS : public QV::FakeWindowOSServices {
public:
    // The log is held by reference and must outlive this object; windows built from several of
    // these write into one shared vector.
    LoggingWindowOS(std::string name, std::vector<std::string>& log, intptr_t handle)
        : mName(std::move(name)), mLog(log), mHandle(handle) {
        // Starts inactive, so a window counts as active only once a test sets the flag, as the
        // message-box test does for its dialog.
        active = false;
    }
    // Logs before delegating, so the log's order is the order of EndModal calls; the base call
    // still runs, keeping whatever it records, such as the endModalResults the exit test reads.
    int32_t EndModal(int32_t result) override {
        mLog.push_back("closed " + mName);
        return FakeWindowOSServices::EndModal(result);
    }
    // Distinct handles let a test tell which window a message box was given as its owner.
    QV::WindowHandle GetHandle() override { return mHandle; }

private:
    std::string mName;
    std::vector<std::string>& mLog;
    intptr_t mHandle;
};

// Each test gets a fresh factory and store. The event source is handed to the application as a raw
// pointer, so it must outlive every application made here.
class ApplicationTest : public ::testing::Test {
protected:
    // Strings and skins must load before any application exists, since startup selects a skin from
    // this factory; a failed ASSERT here stops the test before its body runs.
    void SetUp() override {
        factory->SetResourceBasePath(u"::");
        ASSERT_EQ(factory->LoadStringTables(u"::APP_STRINGS", u"::FRAMEWORK_STRINGS", 0x0409), QV::S_OK);
        ASSERT_EQ(factory->LoadSkins(u"::APP_SKINS"), QV::S_OK);
    }

    // Wires an application to the fixture's store, event source and clock but leaves startup to
    // each test, so tests can also observe it before startup.
    RCPtr<LApplication> MakeApplication() {
        RCPtr<LApplication> app = LApplication::Create(factory, factory->GetFrameworkStringTable(), "editor");
        app->SetSettingsStore(store);
        app->SetEventSource(&source);
        // Time comes from the scripted source's millisecond counter, so a test sets the clock by
        // writing nowMs.
        app->SetClock([this] { return source.nowMs.load(); });
        return app;
    }

    RCPtr<QV::LControlFactory> factory = QV::LControlFactory::Create(u"Skylet");
    RCPtr<MemorySettingsStore> store{new MemorySettingsStore()};
    QV::ScriptedEventSource source;
};

// Startup must clamp a stored skin index into the loaded list and write the chosen index back to
// the store.
TEST_F(ApplicationTest, StartupKeepsTheStoredSkinIndexInsideTheListAndStoresTheOneSelected) {
    // Index of the last loaded skin; with N skins it is N - 1.
    const int32_t last = static_cast<int32_t>(factory->GetSkinCount()) - 1;
    struct Case {
        bool stored;
        int32_t index;
        int32_t selected;
    };
    // Cases as (stored, index, selected): nothing stored gives 0; the last index stays; last + 5
    // is clamped down to last; -3 is clamped up to 0.
    for (const Case& c :
         {Case{false, 0, 0}, Case{true, last, last}, Case{true, last + 5, last}, Case{true, -3, 0}}) {
        // Cleared per case so one case's stored index can't leak into the next.
        store->ints.clear();
        if (c.stored) {
            store->ints[u"CurrentSkinIndex"] = c.index;
        }
        RCPtr<LApplication> app = MakeApplication();
        // Streaming the index labels any failure with the case that caused it.
        ASSERT_EQ(app->RunApplicationStartup(), QV::S_OK) << c.index;
        app->RunApplicationShutdown();
        EXPECT_EQ(factory->GetCurrentSkinIndex(), c.selected) << c.index;
        // The stored value after startup is the selected one, so a clamped index replaces the
        // out-of-range value.
        EXPECT_EQ(store->ints[u"CurrentSkinIndex"], c.selected) << c.index;
        // A default font must exist after startup in every case.
        EXPECT_TRUE(app->GetDefaultFont());
    }
}

// A factory with no skins loaded, and no string table, makes startup fail.
TEST_F(ApplicationTest, StartupWithoutAnySkinFails) {
    RCPtr<QV::LControlFactory> empty = QV::LControlFactory::Create(u"Skylet");
    RCPtr<LApplication> app = LApplication::Create(empty, nullptr, "editor");
    app->SetSettingsStore(store);
    // With zero skins no index is in range, and startup reports E_FAIL.
    EXPECT_EQ(app->RunApplicationStartup(), QV::E_FAIL);
}

TEST_F(ApplicationTest, StartupBindsTheApplicationKeysAndStartsTheDeviceObjects) {
    RCPtr<LApplication> app = MakeApplication();
    ASSERT_EQ(app->RunApplicationStartup(), QV::S_OK);
    struct Binding {
        const char16_t* key;
        const char16_t* command;
    };
    for (const Binding& b :
         {Binding{u"Ctrl+VKEY_C", u"NID_EDIT_COPY_REQ"}, Binding{u"VKEY_DELETE", u"NID_EDIT_DELETE_REQ"},
          Binding{u"Shift+Ctrl+VKEY_S", u"NID_MENU_FILE_SEND_PRESET_TO_DEVICE"},
          Binding{u"Ctrl+VKEY_N", u"NID_MENU_FILE_NEW_PRESET"}}) {
        // KeyCode::Parse turns a shortcut's text into the key the hot-key table is searched by; on
        // failure the key text is printed as a narrow string.
        EXPECT_TRUE(app->GetHotKeys().FindCommand(QV::KeyCode::Parse(b.key)) == WString(b.command))
            << QV::NString(b.key).GetString();
    }
    // The engine starts without a device library and is the process's engine while the
    // application lives.
    EXPECT_TRUE(app->GetMidiManager());
    // ASSERT rather than EXPECT because the next check compares against this engine.
    ASSERT_TRUE(app->GetEngine());
    // The engine must be the one the process-wide accessor returns while the application lives.
    EXPECT_EQ(GetRootModuleEngine(), app->GetEngine());
    EXPECT_EQ(QV::LFrameworkApp::sCurrent, app.Get());

    // The globals are checked only after both shutdown and the release of the last reference, so
    // either step may be the one that clears them.
    app->RunApplicationShutdown();
    app = nullptr;
    EXPECT_FALSE(GetRootModuleEngine());
    // Shutdown must also uninitialize the settings store.
    EXPECT_TRUE(store->uninitialized);
    EXPECT_EQ(QV::LFrameworkApp::sCurrent, nullptr);
}

// A control that takes the edit commands and records them.
class EditableControl : public QV::LControl {
public:
    // Named "editable"; it hangs under the given parent in the control tree.
    EditableControl(const RCPtr<QV::LControl>& parent) : QV::LControl(parent, u"editable") {}
    // Claiming to be an edit target and accepting every edit kind lets copy and delete requests be
    // routed to this control.
    bool IsEditTarget() override { return true; }
    bool CanPerformEdit(int32_t) override { return true; }
    int32_t PerformEdit(int32_t kind) override {
        // Kinds are kept in arrival order; the test compares them with copy then delete.
        edits.push_back(kind);
        return QV::S_OK;
    }
    std::vector<int32_t> edits;
};

// A key no control handles must become the application's posted command, while edit keys become
// edits on the focused control.
TEST_F(ApplicationTest, AShortcutNoControlTakesPostsTheApplicationsCommandAndEditKeysReachTheFocusedControl) {
    RCPtr<LApplication> app = MakeApplication();
    ASSERT_EQ(app->RunApplicationStartup(), QV::S_OK);
    QV::FakeWindowOSServices os;
    const RCPtr<QV::LRootWindow> window = QV::LRootWindow::Create(nullptr, &os);
    app->AddRootWindow(window);
    // A three-level tree, top then middle then field, so a key pressed on the field has two
    // ancestors above it before it reaches the window.
    RCPtr<QV::LControl> top(new QV::LPanel(nullptr, u"top"));
    RCPtr<QV::LControl> middle(new QV::LPanel(top, u"middle"));
    RCPtr<EditableControl> field(new EditableControl(middle));
    for (QV::LControl* control : {top.Get(), middle.Get(), static_cast<QV::LControl*>(field.Get())}) {
        // Each control gets a size and is made focusable, so the field can take the focus.
        control->SetRect({0, 0}, {100, 20});
        control->SetNotFocusable(false);
    }
    window->SetRootControl(top);
    field->SetFocus(true);
    // Records only the new-preset notification on the main center, so the edit requests don't
    // appear in its list.
    const RCPtr<QV::NotificationRecorder> recorder = QV::NotificationRecorder::Create(
        RCPtr<QV::LNotificationDistributor>(QV::GetMainNotificationCenter()), {u"NID_MENU_FILE_NEW_PRESET"});

    // Sends the key to the field, then runs one idle pass to deliver anything posted.
    const auto press = [&](const char16_t* key) {
        field->OnKey(QV::LKeyParam::Create(QV::KeyCode::Parse(key), true));
        app->OnIdle(true);
    };
    press(u"Ctrl+VKEY_N");
    press(u"Ctrl+VKEY_C");
    press(u"VKEY_DELETE");
    press(u"Ctrl+VKEY_M");  // bound to nothing
    // Only Ctrl+N posts a notification: Ctrl+C and Delete reach the field as edits, and Ctrl+M is
    // bound to nothing.
    EXPECT_EQ(recorder->GetNames(), std::vector<std::u16string>{u"NID_MENU_FILE_NEW_PRESET"});
    EXPECT_EQ(field->edits, (std::vector<int32_t>{QV::LClipboard::kEditCopy, QV::LClipboard::kEditDelete}));

    // After shut-down the application binds nothing and the clipboard takes no more commands.
    app->RunApplicationShutdown();
    // After shutdown the same key posts nothing more, and a copy request posted directly reaches
    // no edit, so the counts stay at 1 and 2.
    press(u"Ctrl+VKEY_N");
    QV::GetMainNotificationCenter()->PostNotification(u"NID_EDIT_COPY_REQ", nullptr);
    app->OnIdle(true);
    EXPECT_EQ(recorder->GetNames().size(), 1u);
    EXPECT_EQ(field->edits.size(), 2u);

    // Undoes the setup in reverse: unregister the recorder, detach the tree, remove the window,
    // then close the top control.
    recorder->UnregisterAll();
    window->SetRootControl(nullptr);
    app->RemoveRootWindow(window.Get());
    top->Close();
}

TEST_F(ApplicationTest, ControlClassTablesGiveEveryNameAClass) {
    // Fixed sizes of the two class tables; changing either table means updating these counts.
    EXPECT_EQ(QV::GetFrameworkControlClasses().size(), 38u);
    EXPECT_EQ(LApplication::GetEditorControlClasses().size(), 85u);
    // Every class a skin may name is made by a creator of its own.
    const std::vector<WString> framework = QV::GetMissingControlClasses(QV::GetFrameworkControlClasses());
    // GetMissingControlClasses returns the names in a table that have no class; both lists are
    // joined into one string so a failure prints every such name.
    const std::vector<WString> editor = QV::GetMissingControlClasses(LApplication::GetEditorControlClasses());
    std::string names;
    for (const std::vector<WString>* list : {&framework, &editor}) {
        for (const WString& name : *list) {
            names += std::string(QV::NString(name.GetString()).GetString()) + " ";
        }
    }
    EXPECT_TRUE(names.empty()) << "without a class: " << names;
    // Only the editor's two repeated names appear twice.
    std::map<WString, int32_t> seen;
    for (const QV::ControlClassRegistration& entry : LApplication::GetEditorControlClasses()) {
        ++seen[entry.className];
    }
    // 85 entries against 83 distinct names leaves two extra entries, the two repeated names.
    EXPECT_EQ(seen.size(), 83u);
}

TEST_F(ApplicationTest, StatusTextsReachTheFirstWindowsStatusBar) {
    RCPtr<LApplication> app = MakeApplication();
    ASSERT_EQ(app->RunApplicationStartup(), QV::S_OK);
    // Before any root window is added there is no status bar to write to.
    EXPECT_EQ(app->SetStatusText(u"no window", true), QV::E_FAIL);
    QV::FakeWindowOSServices os;
    const RCPtr<QV::LRootWindow> window = QV::LRootWindow::Create(nullptr, &os);
    app->AddRootWindow(window);
    // A window whose tree holds a status bar (this program's skin has none).
    RCPtr<QV::LControlFactory> own = QV::LControlFactory::Create(u"Skylet");
    // A separate factory that knows only the three classes the inline skin uses.
    own->RegisterControlClass(u"Framework.Panel", &QV::CreateControlFunction<QV::LPanel>);
    own->RegisterControlClass(u"Framework.Label", &QV::CreateControlFunction<QV::LLabel>);
    own->RegisterControlClass(u"Framework.StatusBar", &QV::CreateControlFunction<QV::LStatusBar>);
    const std::string skin = R"(<Velkor_Skin_Definitions><Skin Name="s">
      <SubControl Class="Framework.Panel" Name="top" XSizeAbs="200" YSizeAbs="100">
        <SubControl Class="Framework.StatusBar" Name="status" YPositionAbs="80" XSizeAbs="200" YSizeAbs="20">
          <SubControl Class="Framework.Label" Name="label1" XSizeAbs="200" YSizeAbs="20"/></SubControl>
      </SubControl></Skin></Velkor_Skin_Definitions>)";
    ASSERT_EQ(own->ParseXml(skin.c_str(), static_cast<int32_t>(skin.size())), QV::S_OK);
    // The separate factory is current only while the tree is built; the previous one is restored
    // straight after, so later code sees the application's factory again.
    RCPtr<QV::LControlFactory> previous = QV::LControlFactory::SetCurrent(own);
    RCPtr<QV::LControl> top = own->CreateControl(own->FindControlDescriptor(u"top"), nullptr);
    QV::LControlFactory::SetCurrent(previous);
    ASSERT_TRUE(top);
    // A window is registered but has no tree yet, so there is still no status bar.
    EXPECT_EQ(app->SetStatusText(u"no status bar yet", true), QV::E_FAIL);
    window->SetRootControl(top);
    // The label under the status bar is where the text shows.
    const RCPtr<QV::LControl> label = top->FindChild(u"status")->FindChild(u"label1");

    // With true the text is shown at once.
    EXPECT_EQ(app->SetStatusText(u"Sending", true), QV::S_OK);
    EXPECT_EQ(label->GetText(), u"Sending");
    // With false the text is posted instead of shown.
    EXPECT_EQ(app->SetStatusText(u"Sent", false), QV::S_OK);
    EXPECT_EQ(label->GetText(), u"Sending");  // posted: shown on the bar's next idle pass
    // Draining the window's queue and one idle pass together bring the posted text onto the label.
    window->ProcessQueue(true);
    app->OnIdle(true);
    EXPECT_EQ(label->GetText(), u"Sent");
    // Restoring puts back the label's own text, which is empty.
    EXPECT_EQ(app->RestoreStatusText(true), QV::S_OK);
    EXPECT_EQ(label->GetText().GetLength(), 0);  // the label has no text of its own

    // Same teardown order as the other tests: detach, remove, close, then shut down.
    window->SetRootControl(nullptr);
    app->RemoveRootWindow(window.Get());
    top->Close();
    app->RunApplicationShutdown();
}

TEST_F(ApplicationTest, ControlsAreMadeByDescriptorNameFromTheCurrentSkin) {
    RCPtr<LApplication> app = MakeApplication();
    ASSERT_EQ(app->RunApplicationStartup(), QV::S_OK);
    RCPtr<QV::LControl> control;
    // The control is made from the descriptor with this name in the current skin and takes that
    // name.
    ASSERT_EQ(app->CreateControl(u"mainControl", control), QV::S_OK);
    ASSERT_TRUE(control);
    EXPECT_TRUE(control->GetName() == WString(u"mainControl"));
    RCPtr<QV::LControl> none;
    // An unknown name fails and leaves the out-parameter null.
    EXPECT_EQ(app->CreateControl(u"noSuchControl", none), QV::E_FAIL);
    EXPECT_FALSE(none);
    // The control is released before shutdown, in the order every test here keeps.
    control = nullptr;
    app->RunApplicationShutdown();
}

// The main control must hold the device view with six tabs, the first one selected.
TEST_F(ApplicationTest, TheMainControlHoldsTheDeviceViewsTabsWithThePadsPageShownFirst) {
    RCPtr<LApplication> app = MakeApplication();
    ASSERT_EQ(app->RunApplicationStartup(), QV::S_OK);
    RCPtr<QV::LControl> main;
    ASSERT_EQ(app->CreateControl(u"mainControl", main), QV::S_OK);
    // The main control's text is the main window's title.
    EXPECT_TRUE(main->GetText() == WString(u"Skylet Preset Editor"));
    // The device view sits directly under the main control; the product name sits under its logos
    // panel.
    RCPtr<QV::LControl> view = main->FindChild(u"viewDevice");
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->FindChild(u"logosPanel"));
    RCPtr<QV::LControl> name = view->FindChild(u"logosPanel")->FindChild(u"productName");
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->GetText() == WString(u"SKYLET PRESET EDITOR"));
    // A null result means the tab control is missing or of another type, and the ASSERT stops the
    // test.
    auto* tabs = dynamic_cast<QV::LTabControl*>(view->FindChild(u"tabControl").Get());
    ASSERT_NE(tabs, nullptr);
    // Tabs and pages pair by position; each tab's label comes from its own string table.
    const struct {
        const char16_t* name;
        const char16_t* label;
    } expected[] = {
        {u"pads", u"PADS"},
        {u"faders", u"FADERS"},
        {u"ribbonControllers", u"TOUCH RIBBON"},
        {u"accellerometer", u"TILT"},
        {u"sustainPitchVolume", u"PITCH WHEEL\nVOLUME\nSUSTAIN"},
        {u"keybed", u"PROGRAM CHANGE\nKEYBED"},
    };
    // Exactly six tabs, matching the expected list the loop walks.
    ASSERT_EQ(tabs->GetTabCount(), 6u);
    // Index i pairs the i-th button with the i-th page, and both carry the same name.
    for (int32_t i = 0; i < 6; ++i) {
        const std::string what = QV::NString(expected[i].name).GetString();
        RCPtr<QV::LControl> button = tabs->GetTabButtonAt(i);
        RCPtr<QV::LControl> page = tabs->GetPageAt(i);
        ASSERT_TRUE(button && page) << what;
        EXPECT_TRUE(button->GetName() == WString(expected[i].name)) << what;
        EXPECT_TRUE(page->GetName() == WString(expected[i].name)) << what;
        EXPECT_TRUE(button->GetText() == WString(expected[i].label)) << what;
        // Only the selected tab is on and only its page is shown.
        EXPECT_EQ(dynamic_cast<QV::LButton&>(*button).IsChecked(), i == 0) << what;
        EXPECT_EQ(page->IsVisible(), i == 0) << what;
    }
    // The selected tab is also reported by name.
    EXPECT_TRUE(tabs->GetSelectedName() == WString(u"pads"));
    main = nullptr;
    app->RunApplicationShutdown();
}

// The file shortcuts reach the editor's commands from wherever the key is pressed in the main
// window, each command running once per press: Ctrl+S asks where to save, Ctrl+O what to load,
// Ctrl+N whether to start anew (and, answered OK, writes the 37 defaults).
TEST_F(ApplicationTest, TheFileShortcutsRunTheEditorsCommandsOncePerPress) {
    // The shell records chooser requests and message boxes, and the engine records parameter
    // writes; both are declared before the application, so they outlive it.
    TestSupport::ScriptedDesktopShell shell;
    EditorTestSupport::FakeEditorEngine engine;
    RCPtr<LApplication> app = MakeApplication();
    ASSERT_EQ(app->RunApplicationStartup(), QV::S_OK);
    // Makes the application the global application services while the commands run; the old value
    // is restored at the end.
    QV::IApplicationServices* previous = QV::SetApplicationServices(app.Get());
    QV::FakeWindowOSServices os;
    const RCPtr<QV::LRootWindow> window = QV::LRootWindow::Create(nullptr, &os);
    app->AddRootWindow(window);
    RCPtr<QV::LControl> main;
    ASSERT_EQ(app->CreateControl(u"mainControl", main), QV::S_OK);
    window->SetRootControl(main);
    // Keys go to the tab control, deep inside the main control, so the shortcuts must be resolved
    // from there and not only from the top.
    RCPtr<QV::LControl> tab = main->FindChild(u"viewDevice")->FindChild(u"tabControl");
    const auto press = [&](const char16_t* key) {
        tab->OnKey(QV::LKeyParam::Create(QV::KeyCode::Parse(key), true));
        app->OnIdle(true);
    };
    // Each press is followed by one idle pass, after which the command must have run exactly once.
    press(u"Ctrl+VKEY_S");
    ASSERT_EQ(shell.chooserRequests.size(), 1u);
    EXPECT_EQ(shell.chooserRequests[0].mode, Platform::FileChooserRequest::Mode::kSave);
    press(u"Ctrl+VKEY_O");
    ASSERT_EQ(shell.chooserRequests.size(), 2u);
    EXPECT_EQ(shell.chooserRequests[1].mode, Platform::FileChooserRequest::Mode::kOpen);
    press(u"Ctrl+VKEY_N");
    ASSERT_EQ(shell.messageBoxes.size(), 1u);
    EXPECT_EQ(shell.messageBoxes[0].caption, "New Preset");
    // Answering the New Preset box writes all 37 defaults through the engine.
    EXPECT_EQ(engine.writes.size(), 37u);
    // New Preset opens no file chooser, so the count stays at two.
    EXPECT_EQ(shell.chooserRequests.size(), 2u);

    // The services are restored before the tree is torn down and the application shuts down.
    QV::SetApplicationServices(previous);
    window->SetRootControl(nullptr);
    main->Close();
    main = nullptr;
    tab = nullptr;
    app->RemoveRootWindow(window.Get());
    app->RunApplicationShutdown();
}

// An exit request must close the secondary windows, newest first, then the main window, and end
// the loop.
TEST_F(ApplicationTest, TheExitRequestClosesSecondaryWindowsLastFirstThenTheMainWindowAndEndsTheLoop) {
    RCPtr<LApplication> app = MakeApplication();
    ASSERT_EQ(app->RunApplicationStartup(), QV::S_OK);
    std::vector<std::string> log;
    LoggingWindowOS mainOS("main", log, 1), secondOS("second", log, 2), thirdOS("third", log, 3);
    RCPtr<QV::LRootWindow> main = QV::LRootWindow::Create(nullptr, &mainOS);
    RCPtr<QV::LRootWindow> second = QV::LRootWindow::Create(nullptr, &secondOS);
    RCPtr<QV::LRootWindow> third = QV::LRootWindow::Create(nullptr, &thirdOS);
    app->AddRootWindow(main);
    app->AddRootWindow(second);
    app->AddRootWindow(third);
    // Adding an already registered window again is ignored, so the count stays at 3.
    app->AddRootWindow(second);
    EXPECT_EQ(app->GetRootWindowCount(), 3);
    // The application serves as the global list of root windows.
    EXPECT_EQ(QV::GetRootWindowList(), app.Get());

    // Posted before Run, so the loop finds the request waiting when it starts.
    QV::GetMainNotificationCenter()->PostNotification(u"NID_APP_EXIT_REQ", nullptr);
    // Run returns 0 once the exit request has ended the loop.
    EXPECT_EQ(app->Run(), 0);
    EXPECT_TRUE(app->IsExiting());
    // Every window closes once, at the final idle pass, the last opened first and the main
    // window last; each with result 0.
    EXPECT_EQ(log, (std::vector<std::string>{"closed third", "closed second", "closed main"}));
    // The main window's EndModal was called exactly once, with result 0.
    EXPECT_EQ(mainOS.endModalResults, std::vector<int32_t>{0});
    // Windows stay registered after Run, so each is removed before shutdown.
    for (const RCPtr<QV::LRootWindow>& window : {main, second, third}) {
        app->RemoveRootWindow(window.Get());
    }
    app->RunApplicationShutdown();
}

// A notification posted from another thread must be delivered on the loop's thread during the tick
// in which it was posted.
TEST_F(ApplicationTest, ANotificationPostedFromAnotherThreadIsHandledWithinOneIdlePeriod) {
    RCPtr<LApplication> app = MakeApplication();
    ASSERT_EQ(app->RunApplicationStartup(), QV::S_OK);

    // Records the thread and the tick at which the notification arrives, then posts the exit
    // request so Run returns.
    class Client : public QV::LNotificationClient {
    public:
        void ReceiveNotification(const RCPtr<QV::LNotificationDistributor>&,
                                 const RCPtr<QV::LNotification>&) override {
            thread = std::this_thread::get_id();
            // Reads the source's tick counter at delivery time, for comparison with the tick of
            // the post.
            tick = ticks->load();
            QV::GetMainNotificationCenter()->PostNotification(u"NID_APP_EXIT_REQ", nullptr);
        }
        std::atomic<int32_t>* ticks = nullptr;
        std::thread::id thread;
        int32_t tick = -1;
    };
    RCPtr<Client> client(new Client());
    client->ticks = &source.ticks;
    // Registered on the main center for the test notification only.
    client->RegisterForNotification(QV::GetMainNotificationCenter(), u"NID_TEST_EDIT", 0);

    // The worker posts while the loop waits for its third tick.
    std::thread worker;
    std::atomic<int32_t> postedAt{-1};
    // The onTick callback fires for each tick of the loop; on tick 3 a worker thread posts and is
    // joined before the callback returns, so the post happens while the counter reads 3.
    source.onTick = [&](int32_t tick) {
        if (tick == 3) {
            worker = std::thread([&] {
                postedAt = source.ticks.load();
                QV::GetMainNotificationCenter()->PostNotification(u"NID_TEST_EDIT", nullptr);
            });
            worker.join();
        }
    };
    app->Run();
    client->UnregisterAll();
    // Delivery happened on the test thread, not on the worker's.
    EXPECT_EQ(client->thread, std::this_thread::get_id());
    EXPECT_EQ(postedAt.load(), 3);
    // Handled at tick 3, the same tick as the post, without waiting for another tick.
    EXPECT_EQ(client->tick, 3);
    app->RunApplicationShutdown();
}

// Message boxes go through the desktop shell, owned by the active window or, with none active, by
// the first registered window.
TEST_F(ApplicationTest, MessageBoxesGoThroughTheDesktopShellWithTheActiveWindowAsOwner) {
    TestSupport::ScriptedDesktopShell shell;
    // The shell answers the next message box with IDNO.
    shell.ScriptMessageBox(Platform::IDNO);
    RCPtr<LApplication> app = MakeApplication();
    // With no window registered the box has owner 0, and the scripted answer comes back to the
    // caller.
    EXPECT_EQ(app->ShowMessageBox(u"Text ü", u"Caption", 0x14), Platform::IDNO);

    std::vector<std::string> log;
    LoggingWindowOS mainOS("main", log, 11), dialogOS("dialog", log, 12);
    RCPtr<QV::LRootWindow> main = QV::LRootWindow::Create(nullptr, &mainOS);
    RCPtr<QV::LRootWindow> dialog = QV::LRootWindow::Create(nullptr, &dialogOS);
    app->AddRootWindow(main);
    app->AddRootWindow(dialog);
    // Neither window is active yet, so the owner is the main window's handle, 11.
    app->ShowMessageBox(u"a", u"b", 0);
    dialogOS.active = true;
    // With the dialog active the owner becomes the dialog's handle, 12.
    app->ShowMessageBox(u"c", u"d", 0);
    app->RemoveRootWindow(main.Get());
    app->RemoveRootWindow(dialog.Get());

    ASSERT_EQ(shell.messageBoxes.size(), 3u);
    EXPECT_EQ(shell.messageBoxes[0].owner, 0);
    // The UTF-16 text reaches the shell encoded as UTF-8.
    EXPECT_EQ(shell.messageBoxes[0].text, "Text \xC3\xBC");
    EXPECT_EQ(shell.messageBoxes[0].caption, "Caption");
    EXPECT_EQ(shell.messageBoxes[0].style, 0x14u);
    EXPECT_EQ(shell.messageBoxes[1].owner, 11);
    EXPECT_EQ(shell.messageBoxes[2].owner, 12);
}

TEST_F(ApplicationTest, TimeFollowsTheMillisecondCounterAcrossItsWrap) {
    RCPtr<LApplication> app = MakeApplication();
    source.nowMs = 0xFFFFFC18u;  // 1 s before the wrap
    app->SetClock([this] { return source.nowMs.load(); });
    // Taken just before the 32-bit millisecond counter wraps.
    const double start = app->GetTime();
    source.nowMs = 1000;
    // From 2^32 - 1000 ms to 1000 ms is 1000 ms up to the wrap plus 1000 after it, 2000 ms in all,
    // so the time must advance 2.0 seconds instead of jumping back by about 4.29 million seconds.
    EXPECT_DOUBLE_EQ(app->GetTime() - start, 2.0);
    EXPECT_EQ(app->GetFolder(5), app->GetFolder(4));
}

// Tab moves through what the main window shows and wraps: the six tabs, then the shown page's
// controls, then the preset name, then the first tab again. Every stop is shown and enabled; Shift+Tab goes
// the same way back; a control on a page that is hidden never keeps the focus.
TEST_F(ApplicationTest, TabMovesThroughTheShownControlsOfTheMainWindowAndWraps) {
    RCPtr<LApplication> app = MakeApplication();
    ASSERT_EQ(app->RunApplicationStartup(), QV::S_OK);
    QV::IApplicationServices* previous = QV::SetApplicationServices(app.Get());
    QV::FakeWindowOSServices os;
    const RCPtr<QV::LRootWindow> window = QV::LRootWindow::Create(nullptr, &os);
    app->AddRootWindow(window);
    RCPtr<QV::LControl> main;
    ASSERT_EQ(app->CreateControl(u"mainControl", main), QV::S_OK);
    window->SetRootControl(main);
    auto* tabs =
        dynamic_cast<QV::LTabControl*>(main->FindChild(u"viewDevice")->FindChild(u"tabControl").Get());
    ASSERT_NE(tabs, nullptr);

    // The names from the tab control down to the focused control; "" without one.
    const auto focused = [&]() {
        std::string path;
        for (QV::LControl* c = window->GetFocusControl().Get(); c != nullptr && c != tabs;
             c = c->GetParent()) {
            path = std::string(QV::NString(c->GetName().GetString()).GetString()) +
                   (path.empty() ? "" : "/") + path;
        }
        return path;
    };
    // Presses Tab (Shift+Tab) and checks that the focus lands on a control the user sees.
    const auto tab = [&](bool shift) {
        RCPtr<QV::LControl> focus = window->GetFocusControl();
        ASSERT_TRUE(focus);
        focus->OnKey(
            QV::LKeyParam::Create(QV::KeyCode::Parse(shift ? u"Shift+VKEY_TAB" : u"VKEY_TAB"), true));
        app->OnIdle(true);
        focus = window->GetFocusControl();
        ASSERT_TRUE(focus) << "the focus was lost";
        // The focused path in the message names the control when the check fails.
        EXPECT_TRUE(focus->IsVisible(true) && focus->IsEnabled(true)) << focused();
    };
    const std::vector<std::string> tabStops = {"buttonHolder/pads",
                                               "buttonHolder/faders",
                                               "buttonHolder/ribbonControllers",
                                               "buttonHolder/accellerometer",
                                               "buttonHolder/sustainPitchVolume",
                                               "buttonHolder/keybed"};

    const std::string presetName = "mainControl/viewDevice/presetNamePanel/textBox";

    // One round of Tab from the first tab back to it: the six tabs, then the shown page's
    // controls, each once, then the preset name.
    const auto round = [&](const std::string& page) {
        std::vector<std::string> stops{focused()};
        for (int i = 0; i < 200; ++i) {
            tab(false);
            if (focused() == tabStops[0]) {
                break;
            }
            stops.push_back(focused());
        }
        EXPECT_EQ(focused(), tabStops[0]) << "Tab comes round to the first tab";
        // Compares the first six stops, or fewer if the round was shorter, with the tab buttons in
        // order.
        EXPECT_EQ(
            std::vector<std::string>(stops.begin(), stops.begin() + std::min(stops.size(), tabStops.size())),
            tabStops);
        EXPECT_EQ(stops.back(), presetName) << "the preset name comes last";
        std::vector<std::string> pageStops;
        // Every stop between the six tabs and the final preset name must lie on the given page.
        for (size_t i = tabStops.size(); i + 1 < stops.size(); ++i) {
            // rfind with start 0 returns 0 only when the stop begins with the page's prefix.
            EXPECT_EQ(stops[i].rfind("pageHolder/" + page + "/", 0), 0u) << stops[i];
            pageStops.push_back(stops[i]);
        }
        // A set smaller than the list means some control was visited twice.
        EXPECT_EQ(std::set<std::string>(stops.begin(), stops.end()).size(), stops.size())
            << "each control once";
        return pageStops;
    };

    // Focusing the main control puts the focus on its first stop.
    ASSERT_EQ(main->SetFocus(true), QV::S_OK);
    EXPECT_EQ(focused(), tabStops[0]) << "the window's first stop is the first tab";
    const std::vector<std::string> pads = round("pads");
    EXPECT_FALSE(pads.empty());
    // Shift+Tab from the first tab goes back to the preset name, and a second press reaches the
    // last page control.
    tab(true);
    EXPECT_EQ(focused(), presetName) << "Shift+Tab goes back round";
    tab(true);
    EXPECT_EQ(focused(), pads.empty() ? tabStops.back() : pads.back());

    // TOUCH RIBBON: two settings and three banks of five rows, seventeen controls.
    ASSERT_EQ(tabs->SelectTab(u"ribbonControllers"), QV::S_OK);
    // The focus is put back on the first tab so the round starts where round() expects.
    ASSERT_EQ(tabs->GetTabButtonAt(0)->SetFocus(true), QV::S_OK);
    const std::vector<std::string> page = round("ribbonControllers");
    // 17 stops: 2 settings plus 3 banks of 5 rows.
    EXPECT_EQ(page.size(), 17u);
    ASSERT_FALSE(page.empty());
    tab(true);
    EXPECT_EQ(focused(), presetName) << "Shift+Tab from the first tab goes to the preset name";
    tab(true);
    EXPECT_EQ(focused(), page.back()) << "then to the page's last control";
    // From the page's last control, one Tab reaches the preset name and a second the first tab.
    tab(false);
    tab(false);
    EXPECT_EQ(focused(), tabStops[0]);
    // Three Shift+Tabs from the first tab: preset name, the page's last control, then the one
    // before it.
    tab(true);
    tab(true);
    tab(true);
    EXPECT_EQ(focused(), page[page.size() - 2]);
    // Another tab shown while the focus is on this page: the focus goes where it can be seen.
    ASSERT_EQ(tabs->SelectTab(u"accellerometer"), QV::S_OK);
    ASSERT_TRUE(window->GetFocusControl());
    EXPECT_TRUE(window->GetFocusControl()->IsVisible(true)) << focused();

    QV::SetApplicationServices(previous);
    window->SetRootControl(nullptr);
    main->Close();
    main = nullptr;
    app->RemoveRootWindow(window.Get());
    app->RunApplicationShutdown();
}

// The editor's menu bar in the main window: its titles and items from the string table, the
// commands it posts run once each and give the focus back, and the pointer switches menus.
class MainMenuTest : public ApplicationTest {
protected:
    // The window is sized to 1200x600 before the main control is attached, and is given the focus
    // so menu keys reach it.
    void SetUp() override {
        ApplicationTest::SetUp();
        app = MakeApplication();
        ASSERT_EQ(app->RunApplicationStartup(), QV::S_OK);
        previous = QV::SetApplicationServices(app.Get());
        window = QV::LRootWindow::Create(nullptr, &os);
        app->AddRootWindow(window);
        window->OnSizeChanged({1200, 600});
        ASSERT_EQ(app->CreateControl(u"mainControl", main), QV::S_OK);
        window->SetRootControl(main);
        window->OnSetFocus();
        // A null result means the menu bar is missing or not an LMainMenu, and the ASSERT stops
        // the test.
        bar = RCPtr<QV::LMainMenu>(dynamic_cast<QV::LMainMenu*>(main->FindChild(u"mainMenu").Get()));
        ASSERT_TRUE(bar);
        tab = main->FindChild(u"viewDevice")->FindChild(u"tabControl");
    }
    // Undoes SetUp in reverse: services restored, tree detached and closed, references dropped,
    // window removed, then shutdown.
    void TearDown() override {
        QV::SetApplicationServices(previous);
        window->SetRootControl(nullptr);
        main->Close();
        main = nullptr;
        bar = nullptr;
        tab = nullptr;
        app->RemoveRootWindow(window.Get());
        app->RunApplicationShutdown();
    }
    // Window coordinates of a control's centre: its origin in the window plus half its frame,
    // truncated to int. For example, origin (10, 4) with a 40x20 frame gives (30, 14).
    QV::PointT<int32_t> Centre(const RCPtr<QV::LControl>& control) {
        const QV::PointT<double> at = control->GetRectInWindow();
        return {static_cast<int32_t>(at.x + control->GetFrame().width / 2),
                static_cast<int32_t>(at.y + control->GetFrame().height / 2)};
    }
    // Moves the pointer onto the point first, and sets os.buttons around the press and the release
    // so the button state matches each event.
    void Click(const QV::PointT<int32_t>& point) {
        window->OnMouseMove(point, 0, 0);
        os.buttons = 1;
        window->OnMouseButton(QV::LRootWindow::kPress, 1, 0, point, 0);
        os.buttons = 0;
        window->OnMouseButton(QV::LRootWindow::kRelease, 1, 0, point, 0);
    }
    // The popup menu that hangs under the title at the given index.
    RCPtr<QV::LPopupMenu> Popup(int32_t title) { return bar->GetMenuAt(title)->GetPopupMenu(); }

    TestSupport::ScriptedDesktopShell shell;
    EditorTestSupport::FakeEditorEngine engine;
    RCPtr<LApplication> app;
    QV::IApplicationServices* previous = nullptr;
    QV::FakeWindowOSServices os;
    RCPtr<QV::LRootWindow> window;
    RCPtr<QV::LControl> main;
    RCPtr<QV::LMainMenu> bar;
    RCPtr<QV::LControl> tab;
};

TEST_F(MainMenuTest, TheBarHoldsTheFileAndHelpMenusOfTheEditorsTable) {
    ASSERT_EQ(bar->GetMenuCount(), 2);
    EXPECT_EQ(bar->GetMenuAt(0)->GetText(), u"File");
    EXPECT_EQ(bar->GetMenuAt(1)->GetText(), u"Help");
    EXPECT_EQ(bar->FindMenu(u"Help"), 1);
    // Left to right from the bar's left edge.
    EXPECT_EQ(bar->GetMenuAt(0)->GetFrame().x, 0);
    EXPECT_EQ(bar->GetMenuAt(1)->GetFrame().x, bar->GetMenuAt(0)->GetFrame().width);
    struct Row {
        const char16_t* label;
        const char16_t* keys;
        const char16_t* description;
    };
    // A null label marks a separator row, which has empty key and description texts.
    const std::vector<std::vector<Row>> menus = {
        {{u"New Preset", u"Ctrl+N", u"New Preset"},
         {nullptr, u"", u""},
         {u"Send Preset", u"Ctrl+Shift+S", u"Send this preset to the controller."},
         {u"Retrieve Preset", u"Ctrl+Shift+R", u"Retreive a preset from the controller."},
         {nullptr, u"", u""},
         {u"Load Preset", u"Ctrl+O", u"Load Preset from disk."},
         {u"Save Preset", u"Ctrl+S", u"Save Preset to disk"},
         {nullptr, u"", u""},
         {u"Update USB Receiver Pairing", u"", u"Update USB Receiver Pairing"},
         {nullptr, u"", u""},
         {u"Exit", u"", u"Exit Tolvane Preset Editor"}},
        {{u"Open User Guide", u"", u""}, {u"About ", u"", u"About Tolvane Preset Editor"}},
    };
    for (size_t m = 0; m < menus.size(); ++m) {
        RCPtr<QV::LMenuDescriptor> menu = Popup(static_cast<int32_t>(m))->GetMenuDescriptor();
        ASSERT_TRUE(menu);
        ASSERT_EQ(menu->GetItemCount(), menus[m].size());
        for (size_t i = 0; i < menus[m].size(); ++i) {
            SCOPED_TRACE(testing::Message() << "menu " << m << " item " << i);
            RCPtr<QV::LMenuItemDescriptor> item = menu->GetItem(static_cast<uint32_t>(i));
            const Row& row = menus[m][i];
            // The separator flag must be set exactly for the rows with a null label.
            EXPECT_EQ(item->separator != 0, row.label == nullptr);
            // Separator rows must carry an empty label.
            EXPECT_EQ(item->label, row.label != nullptr ? row.label : u"");
            EXPECT_EQ(item->hotKeyText, row.keys);
            EXPECT_EQ(item->description, row.description);
        }
    }
}

TEST_F(MainMenuTest, AChosenCommandRunsOnceAndTheFocusGoesBack) {
    tab->SetFocus(true);
    Click(Centre(bar->GetMenuAt(0)));
    RCPtr<QV::LPopupMenu> file = Popup(0);
    ASSERT_TRUE(file->IsVisible(true));
    // "New Preset", the first row, by a click.
    Click(Centre(RCPtr<QV::LControl>(file->GetItemControl(0))));
    EXPECT_FALSE(file->IsVisible(false));
    EXPECT_TRUE(shell.messageBoxes.empty());  // runs when the window's queue is drained
    app->OnIdle(true);
    ASSERT_EQ(shell.messageBoxes.size(), 1u);
    EXPECT_EQ(shell.messageBoxes[0].caption, "New Preset");
    EXPECT_EQ(engine.writes.size(), 37u);
    // The focus is back on the tab control or on one of its children.
    EXPECT_TRUE(tab->HasFocus() || tab->ContainsFocus());
    // A further idle pass shows no new message box, so the command ran once.
    app->OnIdle(true);
    EXPECT_EQ(shell.messageBoxes.size(), 1u);
    // "Save Preset" by the keys: Down to row 6 over the separators, then Return.
    Click(Centre(bar->GetMenuAt(0)));
    ASSERT_TRUE(file->IsVisible(true));
    // The separators at rows 1 and 4 are skipped, so five presses visiting 0, 2, 3, 5 and 6 end on
    // row 6, Save Preset.
    for (int k = 0; k < 5; ++k) {
        window->OnKey(QV::LKeyParam::Create(QV::KeyCode(0x28, true, 0, 0), true));
    }
    EXPECT_EQ(file->GetCurrentIndex(), 6);
    window->OnKey(QV::LKeyParam::Create(QV::KeyCode(0x0D, true, 0, 0), true));
    app->OnIdle(true);
    ASSERT_EQ(shell.chooserRequests.size(), 1u);
    EXPECT_EQ(shell.chooserRequests[0].mode, Platform::FileChooserRequest::Mode::kSave);
    EXPECT_TRUE(tab->HasFocus() || tab->ContainsFocus());
}

TEST_F(MainMenuTest, ThePointerSwitchesMenusAndEscapeAPressElsewhereOrFocusLossCloseThem) {
    tab->SetFocus(true);
    RCPtr<QV::LComboMenu> fileTitle = bar->GetMenuAt(0);
    RCPtr<QV::LComboMenu> helpTitle = bar->GetMenuAt(1);
    // Without an open menu the pointer only lights the titles.
    window->OnMouseMove(Centre(RCPtr<QV::LControl>(helpTitle)), 0, 0);
    EXPECT_EQ(helpTitle->GetCurrentLookIndex(), 1);
    EXPECT_FALSE(helpTitle->IsDroppedDown());
    Click(Centre(RCPtr<QV::LControl>(fileTitle)));
    EXPECT_TRUE(fileTitle->IsDroppedDown());
    // An open menu's title uses look index 2.
    EXPECT_EQ(fileTitle->GetCurrentLookIndex(), 2);
    // With File open, moving the pointer over Help closes File, puts its look back to 0 and opens
    // Help.
    window->OnMouseMove(Centre(RCPtr<QV::LControl>(helpTitle)), 0, 0);
    EXPECT_FALSE(fileTitle->IsDroppedDown());
    EXPECT_EQ(fileTitle->GetCurrentLookIndex(), 0);
    EXPECT_TRUE(helpTitle->IsDroppedDown());
    const struct {
        const char* name;
        std::function<void()> act;
    } ways[] = {
        {"Escape", [&] { window->OnKey(QV::LKeyParam::Create(QV::KeyCode(0x1B, true, 0, 0), true)); }},
        {"press on the page",
         [&] {
             // A point inside the 1200x600 window, well below the menu bar.
             Click({600, 560});
         }},
        {"the window loses the focus", [&] { window->OnKillFocus(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Reopens Help when the previous way closed it, giving the window its focus back first
        // after the focus-loss case.
        if (!helpTitle->IsDroppedDown()) {
            window->OnSetFocus();
            Click(Centre(RCPtr<QV::LControl>(helpTitle)));
        }
        ASSERT_TRUE(helpTitle->IsDroppedDown());
        way.act();
        EXPECT_FALSE(helpTitle->IsDroppedDown());
        app->OnIdle(true);
        // Closing a menu runs no command, so no message box appears after the idle pass.
        EXPECT_TRUE(shell.messageBoxes.empty());
    }
}

}  // namespace
