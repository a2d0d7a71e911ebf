/*
 * The device view carries the editor's File and Help commands and finds its child modules.
 * Initialize creates the handler table, a file dialog opened in the last folder, the required tab
 * control, the status view and the preset manager. AttachToRootWindow needs the handler from
 * Initialize: only then does it connect the menu's notifications, and the application shortcuts'
 * notifications, to the On* handlers. Loading and saving a preset go from the file dialog to the
 * preset manager, and a success stores the dialog's folder in the user settings. The module
 * accessors look up named panels in the tab pages and cast them. OnTabPagesCreated hands
 * late-built pages their ids and held values through the main control.
 */
#include "UI/DeviceView.h"

#include <new>

#include "DeviceControl/GeneratedCode/Engine/Inc/DeviceParameters.h"
#include "RIZozivirod/ControlBase/RootWindowInterface.h"
#include "RIZozivirod/Controls/Dialog.h"
#include "RIZozivirod/Controls/MainMenu.h"
#include "RIZozivirod/Controls/TabControl.h"
#include "RIZozivirod/Notification/MainNotificationCenter.h"
#include "RIZozivirod/Notification/NotificationCenter.h"
#include "RIZozivirod/Utilities/Services/ApplicationServices.h"
#include "RIZozivirod/Utilities/Storage/Exception.h"
#include "RIZozivirod/Utilities/Storage/File.h"
#include "UI/DriverCommon/EditorEngine.h"
#include "UI/DriverCommon/MainControl.h"
#include "UI/DriverCommon/PresetManager.h"

using QV::LNotification;
using QV::LNotificationDistributor;
using QV::RCPtr;
using QV::WString;

namespace {

// The user-settings key for the folder. GetLastFolderPath reads it when the file dialog is made,
// and it is written after a successful load or save.
constexpr char16_t kLastFolderPathKey[] = u"LastFolderPath";
// The program's and documents folders of the application.
constexpr int32_t kProgramFolder = 0;
constexpr int32_t kDocumentsFolder = 4;

// dynamic_cast yields null both for a missing control and for one of another class, so every
// accessor built on this returns null instead of failing.
template <class Module>
RCPtr<Module> ModuleOf(const RCPtr<QV::LControl>& panel) {
    return RCPtr<Module>(dynamic_cast<Module*>(panel.Get()));
}

}  // namespace

LDeviceView::LDeviceView(const RCPtr<QV::LControl>& parent, const WString& name)
    : LHandledNotificationClient(parent, name) {}

LDeviceView::~LDeviceView() = default;

// Unlike the edit panels, an allocation failure here throws FailedResultException rather than
// returning a code.
int32_t LDeviceView::Initialize() {
    const int32_t result = QV::LControl::Initialize();
    if (result < 0) {
        return result;
    }
    try {
        mHandler = Handler::Create(this);
    } catch (const std::bad_alloc&) {
        QV_THROW(QV::FailedResultException, QV::ResultToString(QV::E_OUTOFMEMORY));
    }
    mFileDialog = RCPtr<QV::LFileDialog>(new QV::LFileDialog(GetLastFolderPath()));
    RCPtr<QV::LControl> tabs = FindChild(u"tabControl");
    mTabControl = RCPtr<QV::LTabControl>(dynamic_cast<QV::LTabControl*>(tabs.Get()));
    // A skin without "tabControl" stops initialization here, after the file dialog has already
    // been made.
    QV_CHECK_NULL(mTabControl.Get(), "Cannot find child tabControl");
    mStatusView = RCPtr<LStatusView>(new LStatusView());
    mPresetManager = QV::LPresetManager::Create();
    return result;
}

// Registration is skipped entirely when Initialize did not create mHandler. Without a root window,
// only the application-centre registrations are made.
int32_t LDeviceView::AttachToRootWindow() {
    // The menu bar asks this view whether its commands are available.
    if (QV::LControl* parent = QV::LControl::GetParent()) {
        QV::RCPtr<QV::LControl> bar = parent->FindChild(u"mainMenu");
        if (auto* menu = dynamic_cast<QV::LMainMenu*>(bar.Get())) {
            // The menu is found as a sibling named "mainMenu" under this view's parent. It is
            // skipped when there is no parent, or when the child is not an LMainMenu.
            menu->SetEditTarget(GetMenuItemUpdater());
        }
    }
    if (mHandler) {
        if (RCPtr<QV::IRootWindow> window = GetRootWindow()) {
            // The window gives nine commands. Each notification name is bound to its On* handler
            // for this source only.
            const RCPtr<LNotificationDistributor> source(window);
            mHandler->AddHandler(&LDeviceView::OnLoadPresetFromFile, source,
                                 u"NID_MENU_FILE_LOAD_PRESET_FROM_FILE", 0);
            mHandler->AddHandler(&LDeviceView::OnSavePresetToFile, source,
                                 u"NID_MENU_FILE_SAVE_PRESET_TO_FILE", 0);
            mHandler->AddHandler(&LDeviceView::OnExit, source, u"NID_MENU_FILE_EXIT_REQ", 0);
            mHandler->AddHandler(&LDeviceView::OnAbout, source, u"NID_MENU_HELP_ABOUT_REQ", 0);
            mHandler->AddHandler(&LDeviceView::OnProgramSerial, source, u"NID_MENU_FILE_PROGRAM_SERIAL_REQ",
                                 0);
            mHandler->AddHandler(&LDeviceView::OnNewPreset, source, u"NID_MENU_FILE_NEW_PRESET", 0);
            mHandler->AddHandler(&LDeviceView::OnOpenUserGuide, source, u"NID_MENU_HELP_OPEN_USERGUIDE_REQ",
                                 0);
            mHandler->AddHandler(&LDeviceView::OnRetrievePreset, source,
                                 u"NID_MENU_FILE_LOAD_PRESET_FROM_DEVICE", 0);
            mHandler->AddHandler(&LDeviceView::OnSendPreset, source, u"NID_MENU_FILE_SEND_PRESET_TO_DEVICE",
                                 0);
        }
        // The application's shortcuts post these to the application centre.
        const RCPtr<LNotificationDistributor> centre(QV::GetMainNotificationCenter());
        // Five of the commands are bound a second time with the main notification centre as
        // source, so they also run when posted there.
        mHandler->AddHandler(&LDeviceView::OnLoadPresetFromFile, centre,
                             u"NID_MENU_FILE_LOAD_PRESET_FROM_FILE", 0);
        mHandler->AddHandler(&LDeviceView::OnSendPreset, centre, u"NID_MENU_FILE_SEND_PRESET_TO_DEVICE", 0);
        mHandler->AddHandler(&LDeviceView::OnRetrievePreset, centre, u"NID_MENU_FILE_LOAD_PRESET_FROM_DEVICE",
                             0);
        mHandler->AddHandler(&LDeviceView::OnSavePresetToFile, centre, u"NID_MENU_FILE_SAVE_PRESET_TO_FILE",
                             0);
        mHandler->AddHandler(&LDeviceView::OnNewPreset, centre, u"NID_MENU_FILE_NEW_PRESET", 0);
    }
    // The base is attached after the handlers, and its result is returned.
    return QV::LControl::AttachToRootWindow();
}

// Returns 0 and leaves the enabled flag untouched.
int32_t LDeviceView::GetCommandState(const WString&, uint8_t&) {
    return 0;
}

RCPtr<LStatusView> LDeviceView::GetStatusView() {
    return mStatusView;
}

WString LDeviceView::GetPresetFileExtension() {
    return WString(u"kyp");
}

// The flag is ignored, so open and save get the same filter. With the extension "kyp" the result
// is segment 1, "kyp", ")|*.", "kyp", segment 2, where both segments are editor strings.
WString LDeviceView::GetFileFilter(bool) {
    const WString extension = GetPresetFileExtension();
    return QV::GetEditorString(u"CONTROL_PANEL_SETTINGS_FILTER_SEGMENT_1") + extension + WString(u")|*.") +
           extension + QV::GetEditorString(u"CONTROL_PANEL_SETTINGS_FILTER_SEGMENT_2");
}

WString LDeviceView::GetDefaultFilePattern() {
    // Gives "*.kyp".
    return WString(u"*.") + GetPresetFileExtension();
}

// The path is written only on a non-negative result; on cancel or failure the caller's string is
// left as it was.
int32_t LDeviceView::ShowOpenDialog(WString& path) {
    const int32_t result =
        mFileDialog->ShowOpenDialog(GetFileFilter(true), GetDefaultFilePattern(),
                                    QV::GetEditorString(u"LOAD_PRESET_DIALOG_TITLE"), false);
    if (result >= 0) {
        path = mFileDialog->GetFilePath();
    }
    return result;
}

int32_t LDeviceView::ShowSaveDialog(WString& path) {
    const int32_t result = mFileDialog->ShowSaveDialog(GetFileFilter(false), GetDefaultFilePattern(),
                                                       QV::GetEditorString(u"SAVE_PRESET_DIALOG_TITLE"), -1);
    if (result >= 0) {
        path = mFileDialog->GetFilePath();
    }
    return result;
}

// The reference keeps the view alive across the modal dialog and the load.
int32_t LDeviceView::LoadPresetFromFile() {
    const RCPtr<LDeviceView> hold(this);
    WString path;
    const int32_t chosen = ShowOpenDialog(path);
    // A negative dialog result is returned as is. Without a preset manager, the dialog's
    // non-negative result is returned and nothing is loaded.
    if (chosen < 0 || !mPresetManager) {
        return chosen;
    }
    const int32_t result = mPresetManager->LoadPresetFile(path);
    // Only exactly 0 counts as a successful load. Any other result, positive ones included, shows
    // the load message and leaves the stored folder unchanged.
    if (result == 0) {
        SetLastFolderPath(*mFileDialog);
    } else {
        QV::LPresetManager::ShowLoadResultMessage(result);
    }
    return result;
}

int32_t LDeviceView::SavePresetToFile() {
    const RCPtr<LDeviceView> hold(this);
    WString path;
    const int32_t chosen = ShowSaveDialog(path);
    if (chosen < 0 || !mPresetManager) {
        return chosen;
    }
    const int32_t result = mPresetManager->SavePresetFile(path);
    // Here any non-negative result counts as success, unlike the load's test for exactly 0.
    if (result >= 0) {
        SetLastFolderPath(*mFileDialog);
    } else {
        QV::LPresetManager::ShowSaveFailedMessage();
    }
    return result;
}

WString LDeviceView::GetLastFolderPath() {
    QV::IApplicationServices& services = QV::GetApplicationServices();
    // The documents folder is looked up on every call and used only when no setting is stored
    // under the key.
    return services.GetUserSetting(WString(kLastFolderPathKey), services.GetFolder(kDocumentsFolder));
}

void LDeviceView::SetLastFolderPath(const QV::LFileDialog& dialog) {
    QV::GetApplicationServices().SetUserSetting(WString(kLastFolderPathKey), dialog.GetFolderPath());
}

// Looks the tab control up by name on every call rather than using mTabControl, and returns null
// when either lookup fails.
RCPtr<QV::LControl> LDeviceView::GetPage(const QV::WChar* name) {
    RCPtr<QV::LControl> tabs = FindChild(u"tabControl");
    auto* tabControl = dynamic_cast<QV::LTabControl*>(tabs.Get());
    return tabControl != nullptr ? tabControl->GetPage(WString(name)) : nullptr;
}

RCPtr<IPresetName> LDeviceView::GetPresetName() {
    return ModuleOf<IPresetName>(FindChild(u"presetNamePanel"));
}

RCPtr<IProgramChange> LDeviceView::GetProgramChange() {
    // The program change and keybed panels are both children of the "keybed" page. A missing page
    // gives null before any child lookup.
    const RCPtr<QV::LControl> page = GetPage(u"keybed");
    return page ? ModuleOf<IProgramChange>(page->FindChild(u"programChange")) : nullptr;
}

RCPtr<IKeybed> LDeviceView::GetKeybed() {
    const RCPtr<QV::LControl> page = GetPage(u"keybed");
    return page ? ModuleOf<IKeybed>(page->FindChild(u"keybedPanel")) : nullptr;
}

RCPtr<IPitchWheelSliderSustain> LDeviceView::GetPitchWheelSliderSustain() {
    // For this page and those below, the page itself is cast to the module, not a child of it.
    return ModuleOf<IPitchWheelSliderSustain>(GetPage(u"sustainPitchVolume"));
}

RCPtr<IRibbonControllers> LDeviceView::GetRibbonControllers() {
    return ModuleOf<IRibbonControllers>(GetPage(u"ribbonControllers"));
}

RCPtr<IAccellerometer> LDeviceView::GetAccellerometer() {
    return ModuleOf<IAccellerometer>(GetPage(u"accellerometer"));
}

RCPtr<IFaders> LDeviceView::GetFaders() {
    return ModuleOf<IFaders>(GetPage(u"faders"));
}

RCPtr<IPads> LDeviceView::GetPads() {
    return ModuleOf<IPads>(GetPage(u"pads"));
}

int32_t LDeviceView::OnNewPreset(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) {
    const int32_t answer = QV::GetApplicationServices().ShowMessageBox(
        u"Are you sure you want create a new preset? You will lose all unsaved work.", u"New Preset",
        QV::MB_OKCANCEL);
    // Only a confirmed OK resets: Cancel, or a box that could not be shown (0), keeps the preset.
    if (answer != QV::IDOK) {
        return 1;
    }
    QV::IEditorEngine& engine = QV::GetEditorEngine();
    QV::Array<QV::ParamValue> defaults;
    // Takes the defaults for kDeviceParameterCount parameters counted from this module's first id.
    // Each default is then set through the engine, in the order the engine returns them.
    engine.GetParamValueDefaults(QV::ParamRange{GetFirstParamID(), kDeviceParameterCount}, defaults, -1);
    for (uint32_t i = 0; i < defaults.GetCount(); ++i) {
        engine.SetParamValue(defaults.GetAt(i).descriptor, defaults.GetAt(i).value);
    }
    return 1;
}

int32_t LDeviceView::OnLoadPresetFromFile(const RCPtr<LNotificationDistributor>&,
                                          const RCPtr<LNotification>&) {
    LoadPresetFromFile();
    return 1;
}

int32_t LDeviceView::OnSavePresetToFile(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) {
    SavePresetToFile();
    return 1;
}

int32_t LDeviceView::OnExit(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) {
    // Only requests the exit by posting to the main centre. Without a centre, the command does
    // nothing.
    if (RCPtr<QV::LNotificationCenter> centre = QV::GetMainNotificationCenter()) {
        centre->PostNotification(LNotification::Create(u"NID_APP_EXIT_REQ"));
    }
    return 1;
}

int32_t LDeviceView::OnOpenUserGuide(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) {
    const WString folder = QV::GetApplicationServices().GetFolder(kProgramFolder);
    // Builds the program folder, "/" and kUserGuideFileName. A negative ShellOpen result shows the
    // failure box, and the command still returns 1.
    const WString path = folder + WString(u"/") + WString(kUserGuideFileName);
    if (QV::LFileDialog::ShellOpen(path) < 0) {
        QV::GetApplicationServices().ShowMessageBox(
            QV::GetEditorString(u"LABEL_OPEN_USERGUIDE_FILE_FAILED_MSGBOX_TEXT"),
            QV::GetEditorString(u"LABEL_OPEN_USERGUIDE_FILE_FAILED_MSGBOX_CAPTION"), QV::MB_OK);
    }
    return 1;
}

// Keeps the view alive while the modal dialog runs.
void LDeviceView::RunDialog(const QV::WChar* name) {
    const RCPtr<LDeviceView> hold(this);
    RCPtr<QV::LControl> control;
    // A failed creation returns silently with no message. A created control that is not an LDialog
    // is dropped without being shown.
    if (QV::GetApplicationServices().CreateControl(WString(name), control) < 0) {
        return;
    }
    RCPtr<QV::LDialog> dialog(dynamic_cast<QV::LDialog*>(control.Get()));
    if (dialog) {
        QV::GetApplicationServices().DoModal(RCPtr<QV::LControl>(dialog), true);
    }
}

int32_t LDeviceView::OnSendPreset(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) {
    RunDialog(u"dialogSendPreset");
    return 1;
}

int32_t LDeviceView::OnRetrievePreset(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) {
    RunDialog(u"dialogRetrievePresetFromHardware");
    return 1;
}

int32_t LDeviceView::OnProgramSerial(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) {
    RunDialog(u"dialogProgramSerialNumber");
    return 1;
}

int32_t LDeviceView::OnAbout(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) {
    RunDialog(u"dialogAbout");
    return 1;
}

// The tab control and the list of new pages are not used: the ids are handed to the whole tree
// again.
void LDeviceView::OnTabPagesCreated(QV::LTabControl&, const std::vector<RCPtr<QV::LControl>>&) {
    const RCPtr<QV::LControl> top = GetTopLevelControl();
    const RCPtr<QV::LMainControl> main(dynamic_cast<QV::LMainControl*>(top.Get()));
    // Outside a main control's tree, the new pages get neither ids nor values.
    if (!main) {
        return;
    }
    IRootModule& root = *main;
    // The ids must be given before ApplyHeldValues, since ApplyParamValue finds each panel by its
    // id through GetModule. A panel without an id would stay held.
    root.SetFirstParamID(nullptr, root.GetFirstParamID(), 0);
    main->ApplyHeldValues();
}
