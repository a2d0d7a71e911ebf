/*
 * Builds the editor's main control tree inside a root window that nothing shows, and drives it
 * frame by frame for tests. The constructor loads skins and strings, starts the application with a
 * settings store that keeps nothing, installs it as the application services, then makes the
 * window, the tree and a GDI render target; the first failing step stops there and leaves its
 * message in mError. NextFrame drains both notification queues, merges the tree's update region
 * with the window's invalidated rectangles into the target's region and paints only that, and
 * Pixels copies the surface out afterwards. Input helpers set the pointer state that Window
 * reports and forward events to the root window.
 */
#include "UITestSupport/EditorFrames.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

#include "Platform/IniFileManager.h"
#include "RIZozivirod/Application/Windows/RootWindow.h"
#include "RIZozivirod/Application/Windows/WindowOSServices.h"
#include "RIZozivirod/ControlBase/ControlFactory.h"
#include "RIZozivirod/Notification/MainNotificationCenter.h"
#include "RIZozivirod/Notification/NotificationCenter.h"
#include "RIZozivirod/Renderer/Gdi/GDIRenderContextInfo.h"
#include "RIZozivirod/Renderer/Renderer.h"
#include "RIZozivirod/Utilities/Graphics/RectRegion.h"
#include "UITestSupport/TestFonts.h"

namespace TestSupport {

using QV::RCPtr;
using QV::WString;

namespace {

// Settings that hold nothing: every value read is its default, every write is dropped.
class NoSettings : public QV::IIniFileManager {
public:
    int32_t Initialize(const WString&) override { return 0; }
    int32_t Uninitialize() override { return 0; }
    // Every open succeeds with handle 1; no method here reads the handle back, so one value serves
    // every file.
    int32_t OpenIniFile(const WString&, const WString&, const WString&, int32_t& handle) override {
        handle = 1;
        return 0;
    }
    int32_t WriteIniFile(int32_t) override { return 0; }
    bool DoesNodeExist(int32_t, const WString&) override { return false; }
    int32_t CloseIniFile(int32_t, int32_t) override { return 0; }
    // The caller's default comes back as the value with success, so every read sees its default.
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
    // `count = 0` both sets the out value and yields 0, which is the success result; with no keys,
    // the lookups by index below always fail.
    int32_t GetKeyCount(int32_t, const WString&, int32_t& count) override { return count = 0; }
    int32_t GetKeyNameAt(int32_t, const WString&, int32_t, WString&) override { return QV::E_FAIL; }
    int32_t GetArrayCount(int32_t, const WString&, int32_t& count) override { return count = 0; }
    int32_t SetArrayCount(int32_t, const WString&, int32_t) override { return 0; }
    int32_t GetArrayItemAt(int32_t, const WString&, int32_t, WString&) override { return QV::E_FAIL; }
    int32_t SetArrayItemAt(int32_t, const WString&, int32_t, const WString&) override { return 0; }
    int32_t RemoveArrayItemAt(int32_t, const WString&, int32_t) override { return 0; }
};

}  // namespace

// The desktop's side of the window: a fixed client size, the pointer and buttons the input
// left, and the rectangles the window was asked to repaint, as the program's window keeps them.
class EditorFrames::Window final : public QV::IWindowOSServices {
public:
    // The size given here is replaced once the main control's frame is known.
    explicit Window(const QV::PointT<int32_t>& size) : size(size) {}

    int32_t SetTitle(const WString&) override { return 0; }
    // Routing through InvalidateRect puts the whole client area into invalid, so NextFrame treats
    // it like any other invalidation.
    int32_t InvalidateAll() override { return InvalidateRect({0, 0, size.x, size.y}); }
    int32_t InvalidateRect(const QV::RectT<int32_t>& rect) override {
        invalid.push_back(rect);
        return 0;
    }
    int32_t GetClientRect(QV::RectT<int32_t>& rect) override {
        rect = {0, 0, size.x, size.y};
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
    bool IsActive() override { return true; }
    bool HasFocus() override { return true; }
    int32_t SetFocus() override { return 0; }
    QV::CursorHandle SetCursor(QV::CursorHandle) override { return 0; }
    // Both report what MoveTo and Click last stored, so a control that asks for the pointer while
    // handling an event sees the simulated state.
    QV::PointT<int32_t> GetCursorPos() override { return cursor; }
    uint32_t GetMouseButtons() override { return buttons; }
    QV::WindowHandle GetHandle() override { return 0; }
    int32_t EnableTextInput(bool, bool) override { return 0; }

    QV::PointT<int32_t> size;
    // {-1, -1} keeps the pointer outside the client area until the first MoveTo; Leave puts it
    // back there.
    QV::PointT<int32_t> cursor{-1, -1};
    uint32_t buttons = 0;
    // Collected since the last NextFrame, which consumes and clears it.
    std::vector<QV::RectT<int32_t>> invalid;
    RCPtr<QV::LRootWindow> root;
};

EditorFrames::EditorFrames() : mFactory(QV::LControlFactory::Create(u"Skylet")) {
    UseTestFonts();
    mFactory->SetResourceBasePath(u"::");
    // A negative result from either load counts as failure; returning here leaves mApp null and
    // mError set, so NextFrame never paints.
    if (mFactory->LoadStringTables(u"::APP_STRINGS", u"::FRAMEWORK_STRINGS", 0x0409) < 0 ||
        mFactory->LoadSkins(u"::APP_SKINS") < 0) {
        mError = "the program's skin and string tables could not be read";
        return;
    }
    mApp = LApplication::Create(mFactory, mFactory->GetFrameworkStringTable(), "frames");
    mApp->SetSettingsStore(RCPtr<QV::IIniFileManager>(new NoSettings()));
    if (mApp->RunApplicationStartup() < 0) {
        mError = "the application could not be started";
        return;
    }
    // The previous services are kept for the destructor; mServicesSet records that they were
    // swapped, because a null previous value cannot tell that apart.
    mPreviousServices = QV::SetApplicationServices(mApp.Get());
    mServicesSet = true;
    // The window first: the controls measure their texts with its renderer as they are made.
    mWindow = std::make_unique<Window>(QV::PointT<int32_t>{1200, 600});
    // The renderer starts with a 1x1 viewport; the target made below covers the full window.
    mWindow->root =
        QV::LRootWindow::Create(QV::LRenderer::Create(QV::kRendererGDI, {0, 0, 1, 1}, 0), mWindow.get());
    mApp->AddRootWindow(mWindow->root);
    if (mApp->CreateControl(mApp->GetMainControlName(), mMain) < 0 || !mMain) {
        mError = "the main window's tree could not be made";
        return;
    }
    const QV::RectT<double>& frame = mMain->GetFrame();
    // The window takes the main control's frame, rounded and at least 1 pixel each way so the
    // target's viewport is never empty: a frame of 1023.6 by 0.2 gives 1024 by 1.
    mWindow->size = {std::max(QV::RoundToInt32(frame.width), 1), std::max(QV::RoundToInt32(frame.height), 1)};
    mWindow->root->SetRootControl(mMain);
    mWindow->root->OnSetFocus();
    // Every page built now, as the program has them a moment after its start.
    QV::LTabControl::CreateHeldBackPagesBelow(*mMain);
    // Made after the resize above so the target matches the final window size.
    if (mWindow->root->GetRenderer()->InitRenderContextInfo({0, 0, mWindow->size.x, mWindow->size.y}, 0,
                                                            false, mTarget) < 0) {
        mError = "the window's render target could not be made";
        return;
    }
    // Marks the whole window dirty, so the first NextFrame paints everything.
    mWindow->InvalidateAll();
}

EditorFrames::~EditorFrames() {
    // Teardown runs in the opposite order to construction; each check covers a constructor that
    // stopped early. The target goes first, then the root is cut from the tree and the desktop
    // side and removed from the application before the tree closes.
    mTarget = nullptr;
    if (mWindow && mWindow->root) {
        mWindow->root->SetRootControl(nullptr);
        mWindow->root->DetachOSServices();
        mApp->RemoveRootWindow(mWindow->root.Get());
    }
    if (mMain) {
        mMain->Close();
        mMain = nullptr;
    }
    if (mWindow) {
        mWindow->root = nullptr;
    }
    mWindow.reset();
    // Delivers what closing the tree queued while the application is still running.
    QV::GetMainNotificationCenter()->ProcessQueue(false);
    if (mApp) {
        if (mServicesSet) {
            // Services are put back only if this object swapped them, and before shutdown.
            QV::SetApplicationServices(mPreviousServices);
        }
        mApp->RunApplicationShutdown();
        mApp = nullptr;
    }
}

// Delivering one notification can post more, so rounds repeat until neither queue processed
// anything, at most 16 so a control that keeps posting cannot hold a test forever.
void EditorFrames::Drain() {
    for (int round = 0; round < 16; ++round) {
        const bool centre = QV::GetMainNotificationCenter()->ProcessQueue(false);
        const bool window = mWindow->root->ProcessQueue(false);
        if (!centre && !window) {
            break;
        }
    }
}

bool EditorFrames::NextFrame() {
    if (!mError.empty()) {
        return false;
    }
    // Notifications go first because their handlers can invalidate more of the tree for this same
    // frame.
    Drain();
    // What the window was asked to repaint and what the tree invalidated since the last frame,
    // painted over the last frame as the program's window paints it.
    QV::RectRegion local;
    mWindow->root->TakeUpdateRegion(local);
    // The target's region is reset, then becomes the union of both sources; Normalize merges
    // overlapping rectangles before the emptiness check.
    QV::RectRegion& region = mTarget->GetUpdateRegion();
    region.Clear();
    region.Append(local);
    for (const QV::RectT<int32_t>& rect : mWindow->invalid) {
        region.AddRect(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height);
    }
    mWindow->invalid.clear();
    region.Normalize();
    if (region.IsEmpty()) {
        return false;
    }
    const RCPtr<QV::LRenderer>& renderer = mWindow->root->GetRenderer();
    {
        // The frame object brackets Paint; Finish presents the painted region onto the kept
        // picture.
        QV::CAutoRenderFrame frame(*renderer, mTarget);
        mWindow->root->Paint(region);
        frame.Finish();
    }
    return true;
}

const std::vector<uint32_t>& EditorFrames::Pixels() {
    // Read when asked, so a timed frame does not include the copy.
    auto* gdi = dynamic_cast<QV::LGDIRenderContextInfo*>(mTarget.Get());
    if (gdi == nullptr || !gdi->GetDrawingSurface()) {
        mPixels.clear();
        return mPixels;
    }
    cairo_surface_t* surface = gdi->GetDrawingSurface()->GetBitmap();
    // Flushing makes Cairo's pending drawing reach memory before the bytes are read.
    cairo_surface_flush(surface);
    mWidth = cairo_image_surface_get_width(surface);
    mHeight = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    mPixels.resize(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight));
    // Copied row by row because the stride can exceed width times 4; at width 1200 each row copies
    // 4800 bytes from the start of each stride-sized row.
    for (int32_t row = 0; row < mHeight && data != nullptr; ++row) {
        std::memcpy(mPixels.data() + static_cast<size_t>(row) * static_cast<size_t>(mWidth),
                    data + static_cast<ptrdiff_t>(row) * stride, static_cast<size_t>(mWidth) * 4);
    }
    return mPixels;
}

void EditorFrames::RepaintAll() {
    if (mWindow) {
        mWindow->InvalidateAll();
    }
    NextFrame();
}

void EditorFrames::MoveTo(int32_t x, int32_t y) {
    // The cursor is stored before the event so GetCursorPos matches the event's position while it
    // is handled.
    mWindow->cursor = {x, y};
    mWindow->root->OnMouseMove({x, y}, 0, 0);
}

void EditorFrames::Click(int32_t x, int32_t y) {
    MoveTo(x, y);
    // Buttons read 1 during the press and 0 during the release, matching what each handler sees
    // from GetMouseButtons.
    mWindow->buttons = 1;
    mWindow->root->OnMouseButton(QV::LRootWindow::kPress, 1, 0, {x, y}, 0);
    mWindow->buttons = 0;
    mWindow->root->OnMouseButton(QV::LRootWindow::kRelease, 1, 0, {x, y}, 0);
}

bool EditorFrames::Click(const RCPtr<QV::LControl>& control) {
    if (!control || !control->IsVisible(true)) {
        return false;
    }
    const QV::PointT<double> at = control->GetRectInWindow();
    const QV::RectT<double>& frame = control->GetFrame();
    // The middle is the control's window position plus half its frame: at (100, 40) with a frame
    // of 80 by 20 the click lands at (140, 50).
    Click(QV::RoundToInt32(at.x + frame.width / 2), QV::RoundToInt32(at.y + frame.height / 2));
    return true;
}

void EditorFrames::Leave() {
    MoveTo(-1, -1);
    // The focus loss and regain clears whichever control held the keyboard.
    mWindow->root->OnKillFocus();
    mWindow->root->OnSetFocus();
}

RCPtr<QV::LControl> EditorFrames::At(const std::u16string& path) const {
    RCPtr<QV::LControl> control = mMain;
    size_t start = 0;
    // Each '/'-separated name is looked up below the previous control: for "viewDevice/tabControl"
    // the first pass takes "viewDevice" and sets start to 11, the second takes "tabControl" and
    // sets start past the end. A name that is not found makes control null and ends the walk.
    while (control && start <= path.size()) {
        const size_t end = std::min(path.find(u'/', start), path.size());
        control = control->FindChild(WString(path.substr(start, end - start).c_str()));
        start = end + 1;
    }
    return control;
}

QV::LTabControl& EditorFrames::Tabs() const {
    // The path must lead to an LTabControl; the cast's result is dereferenced as it is.
    return *dynamic_cast<QV::LTabControl*>(At(u"viewDevice/tabControl").Get());
}

}  // namespace TestSupport
