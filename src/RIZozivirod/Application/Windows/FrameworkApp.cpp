/*
 * Implements the application object. It owns the root window list, the hot-key manager and the
 * clipboard, and it installs itself, the window list, the control factory and the clipboard as the
 * process-wide current ones until destruction. RunApplicationStartup registers the control
 * classes, loads the key bindings and applies a clamped skin index through SetSkin, which restyles
 * every window and stores the index in the user settings. Run brackets the message loop with first
 * idle passes, and OnIdleCount and OnIdle drain the notification centres and then each window's
 * queue. The exit request closes the secondary windows, then the main window, then posts the quit.
 */
#include "RIZozivirod/Application/Windows/FrameworkApp.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "Platform/DebugOutput.h"
#include "RIZozivirod/Application/ApplicationSettings.h"
#include "RIZozivirod/Application/Windows/BusyState.h"
#include "RIZozivirod/Application/Windows/ControlClassRegistry.h"
#include "RIZozivirod/Application/Windows/MFCFrameworkApp.h"
#include "RIZozivirod/Controls/StatusBar.h"
#include "RIZozivirod/Notification/MainNotificationCenter.h"
#include "RIZozivirod/Notification/Notification.h"
#include "RIZozivirod/Notification/NotificationCenter.h"
#include "RIZozivirod/Renderer/Gdi/GDIRenderer.h"

namespace QV {

namespace {
// ReceiveNotification compares against this name and Run's failure path posts it, so both sides
// use the same constant.
constexpr char16_t kExitRequest[] = u"NID_APP_EXIT_REQ";
}  // namespace

LFrameworkApp* LFrameworkApp::sCurrent = nullptr;

LFrameworkApp::LFrameworkApp(const RCPtr<LControlFactory>& factory,
                             const RCPtr<LStringTable>& frameworkStrings, const std::string& commandLine)
    : mControlFactory(factory), mCommandLine(commandLine), mFrameworkStrings(frameworkStrings) {
    // These become visible to other code at once, so the factory, clipboard and focus source set
    // up below can already reach the application.
    sCurrent = this;
    SetRootWindowList(this);
    // Root windows make their trees with the application's factory.
    LControlFactory::SetCurrent(mControlFactory);
    // The centre the application's key bindings and exit request go to exists from here on; a
    // bound key's command is posted to its queue, so it runs at the next idle pass.
    const RCPtr<LNotificationCenter> centre = GetMainNotificationCenter();
    mHotKeys = LGlobalHotKeyManager::Create(
        centre ? RCPtr<LNotificationReceiver>(centre->GetPostingReceiver()) : nullptr);
    mClipboard = LClipboard::Create();
    LClipboard::SetCurrent(mClipboard.Get());
    // The edit commands work on the focused control of the window the user works in.
    mClipboard->SetFocusControlSource([this]() -> RCPtr<LControl> {
        const RCPtr<LRootWindow> window = GetActiveRootWindow();
        return window ? window->GetFocusControl() : nullptr;
    });
    // Without a factory the application table stays null, so GetApplicationString answers false
    // and no key bindings load.
    if (mControlFactory) {
        mApplicationStrings = mControlFactory->GetApplicationStringTable();
    }
}

// Each process-wide pointer is cleared only while it still points at this instance or its objects,
// so one installed by another instance is left alone.
LFrameworkApp::~LFrameworkApp() {
    UnregisterAll();
    LNotificationCenterManager::ReleaseInstance();
    LNotification::EnablePooling(false);
    if (sCurrent == this) {
        sCurrent = nullptr;
    }
    if (GetRootWindowList() == this) {
        SetRootWindowList(nullptr);
    }
    if (mClipboard) {
        mClipboard->UnregisterAll();
        if (LClipboard::GetCurrent().Get() == mClipboard.Get()) {
            LClipboard::SetCurrent(nullptr);
        }
    }
    mClipboard = nullptr;
    mHotKeys = nullptr;
    mDefaultFont = nullptr;
    mApplicationStrings = nullptr;
    mFrameworkStrings = nullptr;
    mRootWindows.clear();
    mCommandLine.clear();
    if (mControlFactory && LControlFactory::GetCurrent() == mControlFactory) {
        LControlFactory::SetCurrent(nullptr);
    }
    mControlFactory = nullptr;
}

void LFrameworkApp::ReceiveNotification(const RCPtr<LNotificationDistributor>&,
                                        const RCPtr<LNotification>& notification) {
    if (!notification) {
        return;
    }
    const WString name = GetNotificationName(notification->GetID());
    // CanExit is asked only for the exit request, because && skips it for every other name.
    if (name == kExitRequest && CanExit()) {
        OnExitRequest();
    }
}

void LFrameworkApp::OnExitRequest() {
    mExiting = true;
    // Secondary windows close at their next queue drain, the last opened first.
    const std::vector<RCPtr<LRootWindow>> windows = mRootWindows;
    // The loop stops at index 1 and leaves index 0, the main window, to CloseMainWindow. With
    // three windows, index 2 is asked first and then index 1.
    for (size_t i = windows.size(); i > 1; --i) {
        windows[i - 1]->RequestClose(0);
    }
    CloseMainWindow();
    PostQuit(0);
}

int32_t LFrameworkApp::ProcessCommandLine(const WString&) {
    return 0;
}

int32_t LFrameworkApp::ProcessCommandLineAfterStartup(const WString&) {
    return 0;
}

int32_t LFrameworkApp::ProcessForwardedCommandLine(const WString&) {
    return 0;
}

WString LFrameworkApp::GetStartupErrorText(const RCPtr<LStringTable>& strings) {
    WString text = kStartupErrorText;
    if (strings) {
        WString found;
        // The built-in text is replaced only when the lookup succeeds.
        if (strings->GetString(u"STARTUP_ERROR", found)) {
            text = found;
        }
    }
    return text;
}

WString LFrameworkApp::GetStartupErrorCaption(const RCPtr<LStringTable>& strings) {
    WString caption = kStartupErrorCaption;
    if (strings) {
        WString found;
        if (strings->GetString(u"STARTUP_ERROR_CAPTION", found)) {
            caption = found;
        }
    }
    return caption;
}

int32_t LFrameworkApp::Run() {
    if (!mRootWindows.empty()) {
        // The first window is drawn once before any event is handled.
        mRootWindows.front()->Redraw();
    }
    OnBeforeMessageLoop();
    // A first idle pass before the loop and another after it, so work queued during start-up and
    // during the loop's end is processed.
    OnIdle(true);
    int32_t code = 0;
    try {
        code = RunMessageLoop();
    } catch (...) {
        // Reported as a start-up failure, then the program ends in the usual order.
        WString text;
        WString caption;
        if (mFrameworkStrings) {
            mFrameworkStrings->GetString(u"STARTUP_ERROR", text);
            mFrameworkStrings->GetString(u"STARTUP_ERROR_CAPTION", caption);
        }
        ShowMessageBox(text, caption, 0x10);
        if (RCPtr<LNotificationCenter> centre = GetMainNotificationCenter()) {
            // The exit request is posted, not sent, so it runs at a later notification pass like a
            // bound key's command. The returned code stays 0.
            centre->PostNotification(kExitRequest, nullptr);
        }
    }
    OnIdle(true);
    return code;
}

namespace {

// The status bar of the first window: its root control or the first of its descendants that is
// one; null when there is none.
RCPtr<LStatusBar> FindWindowStatusBar(const std::vector<RCPtr<LRootWindow>>& windows) {
    // Only the first window is searched. The root is checked before its descendants, which are
    // tried in the order CollectDescendants gives them.
    RCPtr<LControl> root = windows.empty() ? nullptr : windows.front()->GetRootControl();
    if (!root) {
        return nullptr;
    }
    if (auto* bar = dynamic_cast<LStatusBar*>(root.Get())) {
        return RCPtr<LStatusBar>(bar);
    }
    RCPtrArray<LControl, 1, 0> controls;
    root->CollectDescendants(controls);
    for (uint32_t i = 0; i < controls.GetCount(); ++i) {
        if (auto* bar = dynamic_cast<LStatusBar*>(controls.GetAt(i).Get())) {
            return RCPtr<LStatusBar>(bar);
        }
    }
    return nullptr;
}

}  // namespace

int32_t LFrameworkApp::SetStatusText(const WString& text, bool immediately) {
    RCPtr<LStatusBar> bar = FindWindowStatusBar(mRootWindows);
    if (!bar) {
        return E_FAIL;
    }
    // With immediately the bar changes now; otherwise the text waits for the bar's next idle pass.
    return immediately ? bar->SetStatusTextNow(text) : bar->PostStatusText(text);
}

int32_t LFrameworkApp::RestoreStatusText(bool immediately) {
    RCPtr<LStatusBar> bar = FindWindowStatusBar(mRootWindows);
    if (!bar) {
        return E_FAIL;
    }
    // The default text goes through SetStatusText, so it follows the same now-or-later choice.
    return SetStatusText(bar->GetDefaultStatusText(), immediately);
}

int32_t LFrameworkApp::GetCurrentSkinIndex() {
    return 0;
}

bool LFrameworkApp::OnIdleCount(int32_t count) {
    if (IsExiting()) {
        return false;
    }
    // Only count 0 is a first pass. Count 2 returns false even when work remains, so an idle
    // period has at most three passes (0, 1, 2).
    const bool more = OnIdle(count == 0);
    return more && count < 2;
}

bool LFrameworkApp::OnIdle(bool firstPass) {
    bool more = false;
    if (RCPtr<LNotificationCenterManager> centres = LNotificationCenterManager::GetInstance()) {
        more = centres->ProcessNotifications(firstPass);
    }
    // A copy: a drained queue may close its window.
    const std::vector<RCPtr<LRootWindow>> windows = mRootWindows;
    for (size_t i = windows.size(); i > 0; --i) {
        // The call comes before || more, so every window's queue is drained even after an earlier
        // one reported pending work.
        more = windows[i - 1]->ProcessQueue(firstPass) || more;
    }
    return more;
}

int32_t LFrameworkApp::GetSoonestIdlePassMs() const {
    int32_t soonest = -1;
    if (RCPtr<LNotificationCenterManager> centres = LNotificationCenterManager::GetInstance()) {
        soonest = centres->GetSoonestIdlePassMs();
    }
    // The scan stops once the answer is 0, because no window can need a pass sooner.
    for (size_t i = 0; i < mRootWindows.size() && soonest != 0; ++i) {
        soonest = SoonerIdlePass(soonest, mRootWindows[i]->GetSoonestIdlePassMs());
    }
    return soonest;
}

int32_t LFrameworkApp::RunApplicationStartup() {
    try {
        LNotification::EnablePooling(true);
        if (mControlFactory) {
            RegisterFrameworkControlClasses(*mControlFactory);
        }
        // The application's key bindings come from the "GHK" entries of the application string
        // table.
        mHotKeys->GetTable().LoadFromStringTable(mApplicationStrings, u"GHK");
        mClipboard->Initialize();
        int32_t index = GetCurrentSkinIndex();
        const int32_t count = mControlFactory ? static_cast<int32_t>(mControlFactory->GetSkinCount()) : 0;
        if (count == 0) {
            // Nothing to show the program with.
            return E_FAIL;
        }
        // A hand-edited settings file may hold any number: stay inside the list.
        index = std::clamp(index, 0, count - 1);
        // A negative SetSkin result becomes E_FAIL. For example, a stored index of 5 with 3 skins
        // is clamped to 2 before this call.
        return SetSkin(index) < 0 ? E_FAIL : S_OK;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

int32_t LFrameworkApp::SetSkin(int32_t index) {
    WString face;
    float size = 0.0f;
    uint32_t style = 0;
    // The system font is the base, and the skin may then overwrite its face, size and style.
    QV_CHECK_RESULT(GetSystemFont(face, size, style));
    if (mControlFactory) {
        mControlFactory->SetCurrentSkinIndex(index);
        // The style travels through an int32_t copy because GetSkinFont takes that type.
        int32_t skinStyle = static_cast<int32_t>(style);
        mControlFactory->GetSkinFont(face, size, skinStyle);
        style = static_cast<uint32_t>(skinStyle);
    }
    mDefaultFont = LFont::GetFont(face, size, static_cast<int32_t>(style));
    if (mControlFactory) {
        const std::vector<RCPtr<LRootWindow>> windows = mRootWindows;
        for (const RCPtr<LRootWindow>& window : windows) {
            // One busy state per window, ended when the iteration's scope closes.
            LBusyState busy(u"Loading Skin...");
            IWindowOSServices* os = window->GetOSServices();
            const bool active = os != nullptr && os->IsActive();
            // An active window loses focus before the skin is applied and gets it back after the
            // redraw, so focus handling sees the new look.
            if (active) {
                window->OnKillFocus();
            }
            if (window->GetRootControl()) {
                mControlFactory->ApplySkin(window->GetRootControl());
            }
            window->Redraw();
            if (active) {
                window->OnSetFocus();
            }
        }
    }
    if (IIniFileManager* store = GetIniFileManager()) {
        const int32_t handle = OpenSettings(1);
        if (handle != 0) {
            // errno is cleared first so that a nonzero value afterwards comes from the failed
            // write; with zero the log line leaves the reason out.
            errno = 0;
            if (store->SetIniValueInt(handle, u"CurrentSkinIndex", index) < 0) {
                const int cause = errno;
                DebugOutput::Get().GetNarrowStream()
                    << "Settings : UserSettings.ini could not be saved"
                    << (cause != 0 ? std::string(" (") + std::strerror(cause) + ")" : std::string())
                    << "; the skin chosen is kept until the program ends" << std::endl;
            }
        }
    }
    // A failed save is only logged; the skin stays applied and the result is still S_OK.
    return S_OK;
}

void LFrameworkApp::AddRootWindow(const RCPtr<LRootWindow>& window) {
    // Null windows and windows already in the list are ignored, so each window appears at most
    // once.
    if (window && IndexOfRootWindow(window.Get()) < 0) {
        mRootWindows.push_back(window);
    }
}

void LFrameworkApp::RemoveRootWindow(const LRootWindow* window) {
    // Removing a window that is not in the list does nothing.
    const int32_t index = IndexOfRootWindow(window);
    if (index >= 0) {
        mRootWindows.erase(mRootWindows.begin() + index);
    }
}

int32_t LFrameworkApp::IndexOfRootWindow(const LRootWindow* window) {
    // The search runs from the end, so newer windows are found first.
    for (size_t i = mRootWindows.size(); i > 0; --i) {
        if (mRootWindows[i - 1].Get() == window) {
            return static_cast<int32_t>(i - 1);
        }
    }
    return -1;
}

RCPtr<LRootWindow> LFrameworkApp::GetRootWindow(uint32_t index) const {
    // An index past the end gives null rather than an error.
    return index < mRootWindows.size() ? mRootWindows[index] : nullptr;
}

LRootWindow* LFrameworkApp::GetRootWindowAt(int32_t index) {
    // Both a negative and a too-large index give null.
    return index >= 0 && static_cast<size_t>(index) < mRootWindows.size() ? mRootWindows[index].Get()
                                                                          : nullptr;
}

void LFrameworkApp::CloseMainWindow() {
    // A modeless window ends by being destroyed, which saves the main window's placement.
    if (!mRootWindows.empty()) {
        mRootWindows.front()->RequestClose(0);
    }
}

RCPtr<LRootWindow> LFrameworkApp::GetActiveRootWindow() const {
    for (size_t i = mRootWindows.size(); i > 0; --i) {
        IWindowOSServices* os = mRootWindows[i - 1]->GetOSServices();
        if (os != nullptr && os->IsActive()) {
            return mRootWindows[i - 1];
        }
    }
    return nullptr;
}

int32_t LFrameworkApp::RunApplicationShutdown() {
    // The factory is released as the current one only while it is still this application's.
    if (LControlFactory::GetCurrent() == mControlFactory) {
        LControlFactory::SetCurrent(nullptr);
    }
    mControlFactory = nullptr;
    // The key bindings go first, then the clipboard stops serving the edit commands.
    mHotKeys->ClearTable();
    mClipboard->UnregisterAll();
    return 0;
}

int32_t LFrameworkApp::HandleApplicationHotKey(const KeyCode& key) {
    // S_FALSE when no manager exists.
    return mHotKeys ? mHotKeys->HandleKey(key) : S_FALSE;
}

int32_t LFrameworkApp::CreateControl(const WString& descriptorName, RCPtr<LControl>& control) {
    return CreateControlByName(mControlFactory, descriptorName, control);
}

WString LFrameworkApp::GetUserSetting(const WString& key, const WString& defaultValue) {
    if (IIniFileManager* store = GetIniFileManager()) {
        WString stored;
        // The stored value is returned only when the read reports success (>= 0); otherwise the
        // caller's default is.
        if (store->GetIniValueStr(OpenSettings(ApplicationSettings::kUserSettings), key, defaultValue,
                                  stored) >= 0) {
            return stored;
        }
    }
    return defaultValue;
}

bool LFrameworkApp::GetApplicationString(const WChar* id, WString& text) {
    if (!mApplicationStrings) {
        return false;
    }
    mApplicationStrings->GetString(id, text);
    return true;
}

int32_t LFrameworkApp::SetUserSetting(const WString& key, const WString& value) {
    IIniFileManager* store = GetIniFileManager();
    // S_FALSE when there is no settings store.
    return store != nullptr
               ? store->SetIniValueStr(OpenSettings(ApplicationSettings::kUserSettings), key, value)
               : S_FALSE;
}

RCPtr<LRenderer> CreateCairoRenderer(const RectT<int32_t>&, WindowHandle) {
    return RCPtr<LRenderer>(new LGDIRenderer());
}

WString GetStartupErrorText(int32_t code) {
    char text[256];
    if (LFrameworkApp::sCurrent != nullptr && LFrameworkApp::sCurrent->GetFrameworkStrings()) {
        WString format;
        LFrameworkApp::sCurrent->GetFrameworkStrings()->GetString(u"EXCEPTION_ID", format);
        const std::string narrow = NString(format.GetString()).GetString();
        // Only the first "%d" is filled. With the format "Error %d (startup)" and code 5 the text
        // becomes "Error 5 (startup)"; a format without "%d" is returned unchanged.
        const size_t at = narrow.find("%d");
        std::string filled = narrow;
        if (at != std::string::npos) {
            filled = narrow.substr(0, at) + std::to_string(code) + narrow.substr(at + 2);
        }
        return WString(filled.c_str());
    }
    // Without an application or a framework table, the built-in English text carries the code.
    std::snprintf(
        text, sizeof text,
        "The application encountered problems during startup and will now close.  (Error code = %d)", code);
    return WString(text);
}

}  // namespace QV
