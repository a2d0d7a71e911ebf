/*
 * Renders the editor's windows off screen for the user guide. The constructor starts the
 * application with a settings store that reads no files, builds the main control tree in an
 * invisible Window and drains the notification queues. After that, callers select tabs, click
 * controls by path, paint the main window or a dialog into Picture pixel arrays, and read
 * string-table entries. Paths are child names below "viewDevice" separated by "/". Tab selection,
 * clicks and main-window paints drain the queues, so the pictures show settled state. The
 * destructor detaches the tree and restores the previous application services before shutting the
 * application down.
 */
#include "UserGuide/EditorPictures.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "Platform/IniFileManager.h"
#include "RIZozivirod/Application/Windows/RootWindow.h"
#include "RIZozivirod/Application/Windows/WindowOSServices.h"
#include "RIZozivirod/ControlBase/StringTable.h"
#include "RIZozivirod/Controls/TabControl.h"
#include "RIZozivirod/Notification/MainNotificationCenter.h"
#include "RIZozivirod/Notification/NotificationCenter.h"
#include "RIZozivirod/Renderer/Gdi/GDIRenderContextInfo.h"
#include "RIZozivirod/Renderer/Renderer.h"
#include "RIZozivirod/Utilities/Graphics/RectRegion.h"

#include <cairo.h>

namespace UserGuide {

using QV::RCPtr;
using QV::WString;

// Copies a rectangle clipped to the picture: the origin is clamped into range and the size to what
// remains, so a request that overhangs gives a smaller part and one wholly outside gives an empty
// one. Example: a 100x50 picture cropped at (90, 40) by 20x20 gives a 10x10 part.
Picture Picture::Crop(int32_t x, int32_t y, int32_t cropWidth, int32_t cropHeight) const {
    Picture part;
    const int32_t left = std::clamp(x, 0, width);
    const int32_t top = std::clamp(y, 0, height);
    part.width = std::clamp(cropWidth, 0, width - left);
    part.height = std::clamp(cropHeight, 0, height - top);
    part.pixels.reserve(static_cast<size_t>(part.width) * static_cast<size_t>(part.height));
    for (int32_t row = 0; row < part.height; ++row) {
        const uint32_t* from =
            pixels.data() + static_cast<size_t>(top + row) * static_cast<size_t>(width) + left;
        part.pixels.insert(part.pixels.end(), from, from + part.width);
    }
    return part;
}

namespace {

// The settings the tree reads (the last preset folder) without the user's settings files: the
// guide is made at build time and leaves the user's files alone.
class GuideSettings : public QV::IIniFileManager {
public:
    // Every call succeeds without touching a file: reads return the caller's default, counts are
    // zero and item lookups fail, so the tree sees settings as if none had ever been saved.
    int32_t Initialize(const WString&) override { return 0; }
    int32_t Uninitialize() override { return 0; }
    int32_t OpenIniFile(const WString&, const WString&, const WString&, int32_t& handle) override {
        handle = 1;
        return 0;
    }
    int32_t WriteIniFile(int32_t) override { return 0; }
    bool DoesNodeExist(int32_t, const WString&) override { return false; }
    int32_t CloseIniFile(int32_t, int32_t) override { return 0; }
    int32_t GetIniValueInt(int32_t, const WString&, int32_t defaultValue, int32_t& value) override {
        value = defaultValue;
        return 0;
    }
    int32_t SetIniValueInt(int32_t, const WString&, int32_t) override { return 0; }
    int32_t GetIniValueStr(int32_t, const WString&, const WString& defaultValue, WString& value) override {
        value = defaultValue;
        return 0;
    }
    int32_t SetIniValueStr(int32_t, const WString&, const WString&) override { return 0; }
    int32_t GetKeyCount(int32_t, const WString&, int32_t& count) override { return count = 0; }
    int32_t GetKeyNameAt(int32_t, const WString&, int32_t, WString&) override { return QV::E_FAIL; }
    int32_t GetArrayCount(int32_t, const WString&, int32_t& count) override { return count = 0; }
    int32_t SetArrayCount(int32_t, const WString&, int32_t) override { return 0; }
    int32_t GetArrayItemAt(int32_t, const WString&, int32_t, WString&) override { return QV::E_FAIL; }
    int32_t SetArrayItemAt(int32_t, const WString&, int32_t, const WString&) override { return 0; }
    int32_t RemoveArrayItemAt(int32_t, const WString&, int32_t) override { return 0; }
};

// The control below root at a path of child names separated by "/".
RCPtr<QV::LControl> ControlBelow(RCPtr<QV::LControl> root, const std::u16string& path) {
    // Each segment between slashes is looked up below the previous control, and a failed lookup
    // ends the walk with null. Example: "a/b" finds "a", then "b" below it, and stops once start
    // passes the path's end. An empty segment, as in an empty path or after a trailing slash, is
    // still looked up.
    size_t start = 0;
    while (root && start <= path.size()) {
        const size_t end = std::min(path.find(u'/', start), path.size());
        root = root->FindChild(WString(path.substr(start, end - start).c_str()));
        start = end + 1;
    }
    return root;
}

}  // namespace

// A window of a fixed client size that nothing shows: the tree lays itself out in it and is
// painted into a picture of that size. No focus, no pointer but the one the guide moves.
class EditorPictures::Window final : public QV::IWindowOSServices {
public:
    explicit Window(const QV::PointT<int32_t>& size) : mSize(size) {}

    int32_t SetTitle(const WString&) override { return 0; }
    int32_t InvalidateAll() override { return 0; }
    int32_t InvalidateRect(const QV::RectT<int32_t>&) override { return 0; }
    // Reports the stored size as the whole client area, starting at 0,0; SetSize changes what
    // later calls see.
    int32_t GetClientRect(QV::RectT<int32_t>& rect) override {
        rect = {0, 0, mSize.x, mSize.y};
        return 0;
    }
    int32_t ScreenToClient(QV::PointT<int32_t>&) override { return 0; }
    int32_t ClientToScreen(QV::PointT<int32_t>&) override { return 0; }
    int32_t SetWindowRect(const QV::RectT<int32_t>&) override { return 0; }
    bool Show(int32_t) override { return true; }
    int32_t UpdateNow() override { return 0; }
    int32_t BringToTop() override { return 0; }
    int32_t SetTopMost(bool) override { return 0; }
    int32_t EndModal(int32_t) override { return 0; }
    int32_t RunModal() override { return 0; }
    bool IsModal() override { return false; }
    bool IsActive() override { return false; }
    bool HasFocus() override { return false; }
    int32_t SetFocus() override { return 0; }
    QV::CursorHandle SetCursor(QV::CursorHandle) override { return 0; }
    // The pointer position and buttons report what Click last set, not any real device.
    QV::PointT<int32_t> GetCursorPos() override { return mCursor; }
    uint32_t GetMouseButtons() override { return mButtons; }
    QV::WindowHandle GetHandle() override { return 0; }
    int32_t EnableTextInput(bool, bool) override { return 0; }

    const QV::PointT<int32_t>& GetSize() const { return mSize; }
    void SetSize(const QV::PointT<int32_t>& size) { mSize = size; }
    void SetCursor(const QV::PointT<int32_t>& point) { mCursor = point; }
    void SetButtons(uint32_t buttons) { mButtons = buttons; }

    // The root window built on this Window, and the render target that Paint creates on first use
    // and then reuses.
    RCPtr<QV::LRootWindow> root;
    RCPtr<QV::LRenderContextInfo> target;

private:
    QV::PointT<int32_t> mSize;
    // Starts outside the client area, so no control counts as hovered until Click moves the
    // pointer.
    QV::PointT<int32_t> mCursor{-1, -1};
    uint32_t mButtons = 0;
};

// Each failed step sets mError and returns, leaving the later members unset; the destructor and
// the paint methods check for that.
EditorPictures::EditorPictures() : mFactory(QV::LControlFactory::Create(u"Skylet")) {
    mFactory->SetResourceBasePath(u"::");
    if (mFactory->LoadStringTables(u"::APP_STRINGS", u"::FRAMEWORK_STRINGS", 0x0409) < 0 ||
        mFactory->LoadSkins(u"::APP_SKINS") < 0) {
        mError = "the program's skin and string tables could not be read";
        return;
    }
    mApp = LApplication::Create(mFactory, mFactory->GetFrameworkStringTable(), "guide");
    mApp->SetSettingsStore(RCPtr<QV::IIniFileManager>(new GuideSettings()));
    if (mApp->RunApplicationStartup() < 0) {
        mError = "the application could not be started";
        return;
    }
    // The previous services are kept so the destructor can put them back.
    mPreviousServices = QV::SetApplicationServices(mApp.Get());
    // The window first: the controls measure their texts with its renderer as they are made.
    mMain = std::make_unique<Window>(QV::PointT<int32_t>{1200, 600});
    mMain->root =
        QV::LRootWindow::Create(QV::LRenderer::Create(QV::kRendererGDI, {0, 0, 1, 1}, 0), mMain.get());
    mApp->AddRootWindow(mMain->root);
    if (mApp->CreateControl(mApp->GetMainControlName(), mMainControl) < 0 || !mMainControl) {
        mError = "the main window's tree could not be made";
        return;
    }
    const QV::RectT<double>& frame = mMainControl->GetFrame();
    // The window takes the main control's rounded frame size, at least 1x1, replacing the 1200x600
    // it started with.
    mMain->SetSize({std::max(QV::RoundToInt32(frame.width), 1), std::max(QV::RoundToInt32(frame.height), 1)});
    mMain->root->SetRootControl(mMainControl);
    QV::LTabControl::CreateHeldBackPagesBelow(*mMainControl);
    Drain();
}

// Teardown runs in reverse order. The tree is detached from the root window, and the root is
// removed from the application and released. Queued notifications are then processed with no
// window left, and only after that are the services restored and the application shut down.
EditorPictures::~EditorPictures() {
    // A constructor that stopped early may leave mMain or its root unset, so each step checks
    // first.
    if (mMain && mMain->root) {
        mMain->root->SetRootControl(nullptr);
        mMain->root->DetachOSServices();
        mApp->RemoveRootWindow(mMain->root.Get());
    }
    mMainControl = nullptr;
    if (mMain) {
        mMain->root = nullptr;
    }
    mMain.reset();
    QV::GetMainNotificationCenter()->ProcessQueue(false);
    if (mApp) {
        QV::SetApplicationServices(mPreviousServices);
        mApp->RunApplicationShutdown();
        mApp = nullptr;
    }
}

void EditorPictures::Drain() {
    // The engine's values reach the pages through the main centre's queue, and the windows' own
    // queues carry what the controls post.
    for (int round = 0; round < 8; ++round) {
        const bool more = QV::GetMainNotificationCenter()->ProcessQueue(false);
        const bool window = mMain && mMain->root && mMain->root->ProcessQueue(false);
        if (!more && !window) {
            break;
        }
    }
}

Picture EditorPictures::Paint(Window& window) {
    Picture picture;
    const QV::PointT<int32_t> size = window.GetSize();
    const RCPtr<QV::LRenderer>& renderer = window.root->GetRenderer();
    // The render target is created once per window at its current size and reused by later paints.
    if (!window.target &&
        renderer->InitRenderContextInfo({0, 0, size.x, size.y}, 0, false, window.target) < 0) {
        return picture;
    }
    // The whole client area is marked for update so that every control paints, not only those that
    // changed.
    QV::RectRegion& region = window.target->GetUpdateRegion();
    region.Clear();
    region.AddRect(0, 0, size.x, size.y);
    {
        QV::CAutoRenderFrame frame(*renderer, window.target);
        QV::RectRegion whole;
        // The root's own pending region is taken and discarded, then replaced by the whole area.
        window.root->TakeUpdateRegion(whole);
        whole.Clear();
        whole.AddRect(0, 0, size.x, size.y);
        window.root->Paint(whole);
        frame.Finish();
    }
    // Pixels can only be read from a GDI target that has a drawing surface; any other target
    // yields an empty picture.
    auto* gdi = dynamic_cast<QV::LGDIRenderContextInfo*>(window.target.Get());
    if (gdi == nullptr || !gdi->GetDrawingSurface()) {
        return picture;
    }
    cairo_surface_t* surface = gdi->GetDrawingSurface()->GetBitmap();
    // Flushing makes drawing still pending on the surface visible in its data before it is read.
    cairo_surface_flush(surface);
    picture.width = cairo_image_surface_get_width(surface);
    picture.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Returns a fresh Picture so that the width and height already set are not reported without
    // any pixels.
    if (data == nullptr) {
        return Picture();
    }
    picture.pixels.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    // Rows are copied one at a time because the surface's stride can exceed width * 4 bytes; each
    // picture row is exactly width pixels.
    for (int32_t row = 0; row < picture.height; ++row) {
        std::memcpy(picture.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(picture.width),
                    data + static_cast<ptrdiff_t>(row) * stride, static_cast<size_t>(picture.width) * 4);
    }
    return picture;
}

Picture EditorPictures::PaintMainWindow() {
    if (!mMain) {
        return Picture();
    }
    Drain();
    return Paint(*mMain);
}

std::string EditorPictures::Text(const std::u16string& table, const std::u16string& id) const {
    const RCPtr<QV::LStringTable> strings = mFactory->GetStringTable(WString(table.c_str()));
    WString text;
    // A missing table or id gives an empty string, the same result as an entry that is empty.
    if (!strings || !strings->GetString(id.c_str(), text)) {
        return std::string();
    }
    return text.ToUTF8().GetString();
}

std::vector<std::pair<std::string, std::string>> EditorPictures::Entries(const std::u16string& table,
                                                                         const std::u16string& prefix) const {
    std::vector<std::pair<std::string, std::string>> entries;
    const RCPtr<QV::LStringTable> strings = mFactory->GetStringTable(WString(table.c_str()));
    if (!strings) {
        return entries;
    }
    for (const auto& [id, text] : strings->GetEntries()) {
        const std::u16string key(id.GetString());
        // Keeps ids that start with prefix; an empty prefix keeps every entry, in the order the
        // table returns them.
        if (key.compare(0, prefix.size(), prefix) == 0) {
            entries.emplace_back(id.ToUTF8().GetString(), text.ToUTF8().GetString());
        }
    }
    return entries;
}

RCPtr<QV::LControl> EditorPictures::At(const std::u16string& path) const {
    // Paths are taken below the main control's "viewDevice" child; the result is null before the
    // tree exists.
    return mMainControl ? ControlBelow(mMainControl->FindChild(u"viewDevice"), path) : RCPtr<QV::LControl>();
}

QV::RectT<int32_t> EditorPictures::RectInWindow(const std::u16string& path) const {
    const RCPtr<QV::LControl> control = At(path);
    if (!control) {
        return {};
    }
    // Position in window coordinates plus the frame's size, each rounded to whole pixels.
    const QV::PointT<double> at = control->GetRectInWindow();
    const QV::RectT<double>& frame = control->GetFrame();
    return {QV::RoundToInt32(at.x), QV::RoundToInt32(at.y), QV::RoundToInt32(frame.width),
            QV::RoundToInt32(frame.height)};
}

bool EditorPictures::SelectTab(const std::u16string& tabControlPath, const std::u16string& tab) {
    auto* tabs = dynamic_cast<QV::LTabControl*>(At(tabControlPath).Get());
    if (tabs == nullptr || tabs->SelectTab(WString(tab.c_str())) < 0) {
        return false;
    }
    Drain();
    return true;
}

bool EditorPictures::Click(const std::u16string& path) {
    const QV::RectT<int32_t> rect = RectInWindow(path);
    if (!mMain || rect.width <= 0 || rect.height <= 0) {
        return false;
    }
    // Clicks the centre: a rectangle at (10, 20) of 40x30 is clicked at (30, 35).
    const QV::PointT<int32_t> point{rect.x + rect.width / 2, rect.y + rect.height / 2};
    // The Window's cursor and buttons are set before each event, so controls that query them see
    // the same state the event carries.
    mMain->SetCursor(point);
    mMain->root->OnMouseMove(point, 0, 0);
    mMain->SetButtons(1);
    mMain->root->OnMouseButton(QV::LRootWindow::kPress, 1, 0, point, 0);
    mMain->SetButtons(0);
    mMain->root->OnMouseButton(QV::LRootWindow::kRelease, 1, 0, point, 0);
    // The pointer leaves and the focus goes, so the pictures show no hovered or focused control.
    mMain->SetCursor({-1, -1});
    mMain->root->OnMouseMove({-1, -1}, 0, 0);
    // The window hands the focus back as a window does that loses the keyboard, so the pictures
    // show no focused control.
    mMain->root->OnKillFocus();
    Drain();
    return true;
}

// The dialog gets its own Window sized to its frame and shares the main window's renderer. Each
// queue is processed once rather than drained, and the dialog is detached after painting so it
// goes with the local window.
Picture EditorPictures::PaintDialog(const std::u16string& name) {
    RCPtr<QV::LControl> dialog;
    if (!mApp || mApp->CreateControl(WString(name.c_str()), dialog) < 0 || !dialog) {
        return Picture();
    }
    const QV::RectT<double>& frame = dialog->GetFrame();
    Window window({std::max(QV::RoundToInt32(frame.width), 1), std::max(QV::RoundToInt32(frame.height), 1)});
    window.root = QV::LRootWindow::Create(mMain->root->GetRenderer(), &window);
    window.root->SetRootControl(dialog);
    QV::GetMainNotificationCenter()->ProcessQueue(false);
    window.root->ProcessQueue(false);
    Picture picture = Paint(window);
    window.root->SetRootControl(nullptr);
    window.root->DetachOSServices();
    window.root = nullptr;
    return picture;
}

}  // namespace UserGuide
