/*
 * Builds a small editor control tree from an inline skin for UI tests, with string settings held
 * in memory, a test application whose folders sit in a fresh temporary directory, and panels that
 * record each parameter value applied to them. SetUp runs in a fixed order: base setup, temporary
 * folders, string tables, control class registration, application and settings, skin, then the
 * main control is created in the window and the view and both recording panels are looked up.
 * TearDown undoes this in reverse. It drops the panel references, detaches and closes the main
 * control, drains the notification queue, releases the application and finally deletes the folder.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Platform/IniFileManager.h"
#include "RIZozivirod/Application/Windows/ApplicationBase.h"
#include "RIZozivirod/Controls/Dialog.h"
#include "RIZozivirod/Controls/Panel.h"
#include "UI/DeviceView.h"
#include "UI/DriverCommon/MainControl.h"
#include "UI/EditorTestSupport.h"
#include "UITestSupport/ControlTestFixture.h"
#include "UITestSupport/StandardSkin.h"

namespace EditorTestSupport {

// A settings store in memory: string values by key.
class MemorySettings : public QV::IIniFileManager {
public:
    using WString = QV::WString;
    int32_t Initialize(const WString&) override { return 0; }
    int32_t Uninitialize() override { return 0; }
    // Every open succeeds with handle 1, and every other method ignores the handle, so all files
    // share one store.
    int32_t OpenIniFile(const WString&, const WString&, const WString&, int32_t& handle) override {
        handle = 1;
        return 0;
    }
    int32_t WriteIniFile(int32_t) override { return 0; }
    bool DoesNodeExist(int32_t, const WString& key) override { return strings.count(key) != 0; }
    int32_t CloseIniFile(int32_t, int32_t) override { return 0; }
    // Integer settings are never stored: reads always return the caller's default, and
    // SetIniValueInt discards its value.
    int32_t GetIniValueInt(int32_t, const WString&, int32_t defaultValue, int32_t& value) override {
        value = defaultValue;
        return 0;
    }
    int32_t SetIniValueInt(int32_t, const WString&, int32_t) override { return 0; }
    int32_t GetIniValueStr(int32_t, const WString& key, const WString& defaultValue,
                           WString& value) override {
        // The map is indexed only after count finds the key, so a miss returns the default without
        // inserting an empty entry.
        value = strings.count(key) != 0 ? strings[key] : defaultValue;
        return 0;
    }
    int32_t SetIniValueStr(int32_t, const WString& key, const WString& value) override {
        strings[key] = value;
        return 0;
    }
    // The assignment sets count to 0 and returns 0 as success, so key and array enumerations look
    // empty; fetching any key name or array item fails with E_FAIL.
    int32_t GetKeyCount(int32_t, const WString&, int32_t& count) override { return count = 0; }
    int32_t GetKeyNameAt(int32_t, const WString&, int32_t, WString&) override { return QV::E_FAIL; }
    int32_t GetArrayCount(int32_t, const WString&, int32_t& count) override { return count = 0; }
    int32_t SetArrayCount(int32_t, const WString&, int32_t) override { return 0; }
    int32_t GetArrayItemAt(int32_t, const WString&, int32_t, WString&) override { return QV::E_FAIL; }
    int32_t SetArrayItemAt(int32_t, const WString&, int32_t, const WString&) override { return 0; }
    int32_t RemoveArrayItemAt(int32_t, const WString&, int32_t) override { return 0; }

    // The only persisted state. Tests may pre-fill or inspect it, and it outlives SetUp because
    // the fixture owns it.
    std::map<WString, WString> strings;
};

// The application the editor's controls find while they run: its settings in memory, its
// program and documents folders in a test folder.
class EditorTestApp : public QV::LApplicationBase<EditorTestApp> {
public:
    // The factory must be non-null because its framework string table is read here; the
    // application is registered under the name "editor".
    EditorTestApp(const QV::RCPtr<QV::LControlFactory>& factory, const std::string& folder)
        : LApplicationBase<EditorTestApp>(factory, factory->GetFrameworkStringTable(), "editor"),
          mFolder(folder) {}

    QV::WString GetSettingsVersion() override { return u"1_0_0"; }
    QV::WString GetMainControlName() override { return u"mainControl"; }
    // Matches the locale passed to LoadStringTables in SetUp.
    uint32_t GetLocaleId() override { return 0x0409; }
    bool CanExit() override { return true; }
    // Id 0 maps to the program folder and any other id to documents; for folder "/tmp/x", id 0
    // gives "/tmp/x/program" and id 5 gives "/tmp/x/documents".
    QV::WString GetFolder(int32_t id) override {
        return QV::WString((mFolder + (id == 0 ? "/program" : "/documents")).c_str());
    }

private:
    std::string mFolder;
};

// A panel that stands for the module Module: it records every value applied to it with the
// descriptor being applied at that moment, and answers each with the edits of its script,
// reported to the main control as its controls would while they are being set.
struct AppliedValue {
    int32_t id;
    QV::Variant value;
    int32_t applyingId;  // the main control's applying id while it was applied
};

// Mixes the Module interface into a panel so the skin can create it by class name and code can
// reach it through that interface.
template <class Module>
class RecordingPanel : public QV::LPanel, public Module {
public:
    using Applied = AppliedValue;

    RecordingPanel(const QV::RCPtr<QV::LControl>& parent, const QV::WString& name)
        : QV::LPanel(parent, name) {}

    // Records the value along with the main control's applying id, using -99 when the top-level
    // control is not an LMainControl. It then replays every scripted echo through
    // NotifyParamChanged, skipping them when there is no main control. The bool argument is
    // ignored and the result is always 0.
    int32_t SetParamValueLocal(const QV::ParamDescriptor& descriptor, const QV::Variant& value,
                               bool) override {
        auto* main = dynamic_cast<QV::LMainControl*>(GetTopLevelControl().Get());
        applied.push_back(
            {descriptor.paramID, value, main != nullptr ? main->GetApplyingDescriptor().paramID : -99});
        for (const QV::ParamValue& edit : echoes) {
            if (main != nullptr) {
                main->NotifyParamChanged(edit.descriptor, edit.value);
            }
        }
        return 0;
    }

    // Grows by one entry per call and is never cleared by the panel.
    std::vector<Applied> applied;
    // Replayed in full on every call, not consumed.
    std::vector<QV::ParamValue> echoes;
};

using PresetNamePanel = RecordingPanel<IPresetName>;
using ProgramChangePanel = RecordingPanel<IProgramChange>;

// The editor's tree as the product skin has it, in small: the main control over the device view
// with the preset name panel and a tab control whose "keybed" page holds the program change
// panel, the product's string tables, a test application and an engine that records.
class EditorTreeFixture : public QV::ControlTestFixture {
protected:
    void SetUp() override {
        QV::ControlTestFixture::SetUp();
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array rather
        // than a string literal.
        char pattern[] = "/tmp/skylet-editor-XXXXXX";
        // A failed ASSERT only returns from SetUp, so the fields set after this point stay empty.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        mFolder = pattern;
        std::filesystem::create_directories(mFolder + "/program");
        std::filesystem::create_directories(mFolder + "/documents");
        mFactory->SetResourceBasePath(u"::");
        ASSERT_EQ(mFactory->LoadStringTables(u"::APP_STRINGS", u"::FRAMEWORK_STRINGS", 0x0409), QV::S_OK);
        // These classes must be registered before LoadSkin and CreateInWindow, since the skin
        // refers to them by name.
        mFactory->RegisterControlClass(u"PresetEditor.MainControl",
                                       &QV::CreateControlFunction<QV::LMainControl>);
        mFactory->RegisterControlClass(u"PresetEditor.MainControl.DeviceView",
                                       &QV::CreateControlFunction<LDeviceView>);
        mFactory->RegisterControlClass(u"Framework.Dialog", &QV::CreateControlFunction<QV::LDialog>);
        mFactory->RegisterControlClass(u"Test.PresetNamePanel", &QV::CreateControlFunction<PresetNamePanel>);
        mFactory->RegisterControlClass(u"Test.ProgramChangePanel",
                                       &QV::CreateControlFunction<ProgramChangePanel>);
        mApp = QV::RCPtr<EditorTestApp>(new EditorTestApp(mFactory, mFolder));
        // The store is attached before the application is published to the services, so controls
        // that read settings see the memory store.
        mApp->SetSettingsStore(mSettings);
        mServices->application = mApp.Get();
        // Besides the mainControl tree, the skin defines mainWithoutView, viewWithoutTabs and
        // three dialog entries. None of these are created here; tests create them by name.
        LoadSkin(QV::TestSupport::SolidLooks() + R"(<Skin Name="Default">
          <SubControl Class="PresetEditor.MainControl" Name="mainControl" XSizeAbs="400" YSizeAbs="300">
            <Skin Name="s" LookList="Solid">
            <SubControl Class="PresetEditor.MainControl.DeviceView" Name="viewDevice" XSizeAbs="400" YSizeAbs="300">
              <Skin Name="s" LookList="Solid">
              <SubControl Class="Test.PresetNamePanel" Name="presetNamePanel" XSizeAbs="100" YSizeAbs="20"/>
              <SubControl Class="Framework.TabControl" Name="tabControl" YPositionAbs="30" XSizeAbs="400" YSizeAbs="270">
                <Skin Name="s" LookList="Solid">
                <SubControl Class="Framework.Panel" Name="buttonHolder" XSizeAbs="400" YSizeAbs="28">
                  <Skin Name="s" LookList="Solid">
                  <SubControl Class="Framework.Button" Name="pads" XSizeAbs="50" YSizeAbs="28" TabStop="1"><Skin Name="b" LookList="Solid"/></SubControl>
                  <SubControl Class="Framework.Button" Name="keybed" XPositionAbs="60" XSizeAbs="50" YSizeAbs="28" TabStop="2"><Skin Name="b" LookList="Solid"/></SubControl>
                  </Skin>
                </SubControl>
                <SubControl Class="Framework.Panel" Name="pageHolder" YPositionAbs="30" XSizeAbs="400" YSizeAbs="240">
                  <Skin Name="s" LookList="Solid">
                  <SubControl Class="Framework.Panel" Name="pads" XSizeAbs="400" YSizeAbs="240"><Skin Name="s" LookList="Solid"/></SubControl>
                  <SubControl Class="Framework.Panel" Name="keybed" XSizeAbs="400" YSizeAbs="240"><Skin Name="s" LookList="Solid">
                    <SubControl Class="Test.ProgramChangePanel" Name="programChange" XSizeAbs="100" YSizeAbs="20"/>
                  </Skin></SubControl>
                  </Skin>
                </SubControl>
                </Skin>
              </SubControl>
              </Skin>
            </SubControl>
            </Skin>
          </SubControl>
          <SubControl Class="PresetEditor.MainControl" Name="mainWithoutView" XSizeAbs="400" YSizeAbs="300"/>
          <SubControl Class="PresetEditor.MainControl.DeviceView" Name="viewWithoutTabs" XSizeAbs="400" YSizeAbs="300"/>
          <SubControl Class="Framework.Dialog" Name="dialogAbout" XSizeAbs="200" YSizeAbs="100"/>
          <SubControl Class="Framework.Dialog" Name="dialogSendPreset" XSizeAbs="200" YSizeAbs="100"/>
          <SubControl Class="Framework.Panel" Name="dialogProgramSerialNumber" XSizeAbs="200" YSizeAbs="100"/>
        </Skin>)");
        // dynamic_cast yields null if the created control is not an LMainControl, and the assert
        // then stops SetUp.
        mMain = QV::RCPtr<QV::LMainControl>(
            dynamic_cast<QV::LMainControl*>(CreateInWindow(u"mainControl").Get()));
        ASSERT_TRUE(mMain);
        mView = mMain->GetDeviceView();
        ASSERT_TRUE(mView);
        mPresetName = QV::RCPtr<PresetNamePanel>(
            dynamic_cast<PresetNamePanel*>(mView->FindChild(u"presetNamePanel").Get()));
        // The program change panel sits on the keybed page inside the tab control, so it is found
        // by a path rather than as a direct child of the view.
        mProgramChange = QV::RCPtr<ProgramChangePanel>(dynamic_cast<ProgramChangePanel*>(
            Find(QV::RCPtr<QV::LControl>(mView), u"tabControl/pageHolder/keybed/programChange").Get()));
        ASSERT_TRUE(mPresetName && mProgramChange);
        // Creating the tree may write to the engine; clearing here leaves only the writes made by
        // the test itself.
        mEngine.writes.clear();
    }

    void TearDown() override {
        mPresetName = nullptr;
        mProgramChange = nullptr;
        mView = nullptr;
        if (mMain) {
            // The window lets go of the root before the control is closed and released.
            mWindow->SetRootControl(nullptr);
            mMain->Close();
            mMain = nullptr;
        }
        // Whatever the tests left in the application centre's queue goes with them.
        QV::GetMainNotificationCenter()->ProcessQueue(false);
        // The factory is held in a local and made current again after the application is released,
        // before the base TearDown runs.
        const QV::RCPtr<QV::LControlFactory> factory = mFactory;
        mServices->application = nullptr;
        mApp = nullptr;
        QV::LControlFactory::SetCurrent(factory);
        // Deletes the temporary folder with everything tests wrote under program and documents.
        std::filesystem::remove_all(mFolder);
        QV::ControlTestFixture::TearDown();
    }

    // Delivers what waits in the application centre's queue.
    static void Drain() { QV::GetMainNotificationCenter()->ProcessQueue(false); }

    std::string mFolder;
    FakeEditorEngine mEngine;
    // Built with the fixture before SetUp, so the same store is attached to the application and
    // stays readable to the test.
    QV::RCPtr<MemorySettings> mSettings{new MemorySettings()};
    QV::RCPtr<EditorTestApp> mApp;
    QV::RCPtr<QV::LMainControl> mMain;
    QV::RCPtr<LDeviceView> mView;
    QV::RCPtr<PresetNamePanel> mPresetName;
    QV::RCPtr<ProgramChangePanel> mProgramChange;
};

}  // namespace EditorTestSupport
