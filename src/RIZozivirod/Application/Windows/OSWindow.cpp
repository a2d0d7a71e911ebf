/*
 * OSWindow hosts a desktop window for a tree of controls rooted in an LRootWindow. A registry maps
 * each live desktop window id to its OSWindow, so queued desktop events reach the right window and
 * become pointer, key, text and window-state calls on the root window. Invalidated rectangles
 * collect under mPaintLock and are painted when the loop calls PaintOneDueWindow. Popup windows
 * are OSWindows held in the owner's mPopups; they share its renderer, hand their input to the
 * owner shifted by mPopupRect, and paint one control each. The expected order is construction,
 * then Initialize or AttachRenderer, then events; Destroy undoes these steps in reverse, and
 * RunModal nests a loop until EndModal clears mModal.
 */
#include "RIZozivirod/Application/Windows/OSWindow.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "RIZozivirod/ControlBase/Control.h"
#include "RIZozivirod/ControlBase/KeyParam.h"
#include "RIZozivirod/Notification/MainNotificationCenter.h"
#include "RIZozivirod/Renderer/Gdi/GDIRenderContextInfo.h"
#include "RIZozivirod/Renderer/Renderer.h"
#include "RIZozivirod/System/UserInterfaceWake.h"
#include "RIZozivirod/Utilities/Storage/Result.h"

namespace QV {

namespace {

// Maps desktop window ids to their OSWindow; the constructor adds an entry and Destroy removes it.
// The map is created on first use and never freed, so a lookup made during static destruction
// still reaches a live object.
std::map<uint32_t, OSWindow*>& Windows() {
    static auto* const windows = new std::map<uint32_t, OSWindow*>();
    return *windows;
}

// One cursor for every host window, as the desktop has one pointer.
CursorHandle& CurrentCursor() {
    // Zero until SetCursor first installs a cursor.
    static CursorHandle cursor = 0;
    return cursor;
}

// Appends the value as four bytes, least significant first, in two's complement through the
// unsigned cast: 44 gives 2C 00 00 00 and -1 gives FF FF FF FF.
void PutInt32(std::vector<uint8_t>& out, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int32_t shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(bits >> shift));
    }
}

}  // namespace

// The desktop's queue as the loop's event source; while it exists, WakeUserInterface wakes it.
class DesktopEventSource final : public IEventSource {
public:
    DesktopEventSource() : mEvents(Platform::CreateDesktopEvents()) {
        // The previous wake function is kept so the destructor can put it back; nested sources
        // must therefore be destroyed in the reverse order of their creation.
        mPreviousWake = SetUserInterfaceWake(&Platform::WakeDesktopEvents);
    }
    ~DesktopEventSource() override { SetUserInterfaceWake(mPreviousWake); }

    // Handles at most one event per call and returns false only when the queue is empty. A quit
    // event asks the current loop to stop and goes to no window; any other event is routed by
    // window id, and events for ids no longer registered are dropped.
    bool DispatchNext() override {
        Platform::WindowEvent event;
        if (!mEvents->Poll(event)) {
            return false;
        }
        if (event.type == Platform::WindowEvent::kQuit) {
            if (MessageLoop* loop = MessageLoop::GetCurrent()) {
                loop->RequestQuit();
            }
        } else {
            OSWindow::DispatchEvent(event);
        }
        return true;
    }
    bool Wait(int32_t timeoutMs) override {
        // A failed wait (the queue is gone) still returns to the loop, which finds nothing and
        // waits again.
        mEvents->Wait(timeoutMs);
        return true;
    }
    void Wake() override { Platform::WakeDesktopEvents(); }
    uint32_t GetTimeMs() override { return mEvents->GetTimeMs(); }

private:
    std::unique_ptr<Platform::IDesktopEvents> mEvents;
    UserInterfaceWakeFunction mPreviousWake = nullptr;
};

std::unique_ptr<IEventSource> OSWindow::CreateEventSource() {
    return std::make_unique<DesktopEventSource>();
}

// Paints at most one window per call, the due window with the lowest id (the map is ordered), so
// the loop can handle events between paints. Only when no paint is due are the capture wishes
// passed on to the desktop, which keeps a grab from changing in the middle of a paint burst.
bool OSWindow::PaintOneDueWindow() {
    for (const auto& [id, window] : Windows()) {
        if (window->mPaintPending.load()) {
            window->Paint();
            return true;
        }
    }
    ApplyPointerCapture();
    return false;
}

// mHasCapture is what a window wants and mCaptureTaken is what the desktop was told. The first
// pass releases capture for every window that no longer wants it, and the second takes it for
// those that do. For example, capture moving from window A to window B releases A's grab before
// B's grab is taken.
void OSWindow::ApplyPointerCapture() {
    // Letting go first: the desktop has one capture.
    for (const bool take : {false, true}) {
        for (const auto& [id, window] : Windows()) {
            if (window->mHasCapture == take && window->mCaptureTaken != take) {
                Platform::CapturePointer(take);
                window->mCaptureTaken = take;
            }
        }
    }
}

OSWindow* OSWindow::FromWindowId(uint32_t windowId) {
    const auto found = Windows().find(windowId);
    return found != Windows().end() ? found->second : nullptr;
}

// Returns false when the id belongs to no registered window, and the event is then ignored.
bool OSWindow::DispatchEvent(const Platform::WindowEvent& event) {
    OSWindow* window = FromWindowId(event.windowId);
    if (window == nullptr) {
        return false;
    }
    window->HandleEvent(event);
    return true;
}

// If the desktop window cannot be created, the object stays unregistered with mWindow null, and
// most methods then return E_FAIL or do nothing.
OSWindow::OSWindow(IOSWindowOwner* owner, const WString& title, const RectT<int32_t>& clientRect,
                   OSWindow* parent, bool popup)
    : mOwner(owner), mParent(parent) {
    mWindow = Platform::CreateDesktopWindow(title.ToUTF8().GetString(), clientRect, popup);
    if (mWindow == nullptr) {
        return;
    }
    mWindowId = mWindow->GetId();
    Windows()[mWindowId] = this;
    // Only non-popup children get the desktop owner relation; a popup follows its owner through
    // PlacePopup instead.
    if (parent != nullptr && parent->mWindow != nullptr && !popup) {
        mWindow->SetOwner(*parent->mWindow);
    }
    // The stored client size is at least 1x1, so a 0x0 request is stored as 1x1.
    mClientSize = {0, 0, std::max(clientRect.width, 1), std::max(clientRect.height, 1)};
}

OSWindow::~OSWindow() {
    DestroyWindow();
}

// The renderer is made for the current client rectangle and native handle and then passed to
// AttachRenderer, which builds the render context and root window.
int32_t OSWindow::Initialize(int32_t rendererType) {
    if (mWindow == nullptr) {
        return E_FAIL;
    }
    RectT<int32_t> client;
    GetClientRect(client);
    const RCPtr<LRenderer> renderer = LRenderer::Create(rendererType, client, GetHandle());
    if (!renderer) {
        return E_FAIL;
    }
    return AttachRenderer(renderer);
}

int32_t OSWindow::AttachRenderer(const RCPtr<LRenderer>& renderer) {
    // The renderer is kept even if the context fails; mRenderContext then stays null and Paint
    // returns without drawing.
    mRenderer = renderer;
    RectT<int32_t> client;
    GetClientRect(client);
    mRenderContext = nullptr;
    if (!renderer || renderer->InitRenderContextInfo(client, GetHandle(), false, mRenderContext) != S_OK) {
        return E_FAIL;
    }
    // A GDI context presents through the desktop window itself, and Destroy clears this link
    // before the window goes away.
    if (auto* target = dynamic_cast<LGDIRenderContextInfo*>(mRenderContext.Get())) {
        target->SetPresenter(mWindow.get());
    }
    // The root window is created only after the context exists, and it is then registered with the
    // owner.
    mRootWindow = LRootWindow::Create(renderer, this);
    if (mOwner != nullptr) {
        mOwner->AddRootWindow(mRootWindow);
    }
    return S_OK;
}

// mDestroyed makes a second call do nothing. The popups are destroyed first, and the registry
// entry is removed before mWindow is reset so no event can reach a window that is half torn down.
// The owner hears of it last.
void OSWindow::Destroy(bool tellOwner) {
    if (mDestroyed || mWindow == nullptr) {
        return;
    }
    mDestroyed = true;
    mModal = false;
    {
        std::vector<std::unique_ptr<OSWindow>> popups;
        {
            CAutoLock lock(mPaintLock);
            // The popups are swapped out under the lock and destroyed outside it, so their
            // destructors do not run while this window's paint lock is held.
            popups.swap(mPopups);
        }
        popups.clear();
    }
    mPopupControl = nullptr;
    // Placement is saved only for the top-level main window.
    if (mRootWindow && mOwner != nullptr && mParent == nullptr && mOwner->IsMainWindow(mRootWindow.Get())) {
        mOwner->WriteProfileBinary(kMainWindowClassName, u"WP", GetPlacement());
    }
    if (mCaptureTaken) {
        Platform::CapturePointer(false);
        mCaptureTaken = false;
    }
    mHasCapture = false;
    if (auto* target = dynamic_cast<LGDIRenderContextInfo*>(mRenderContext.Get())) {
        target->SetPresenter(nullptr);
    }
    if (mRootWindow) {
        if (mOwner != nullptr) {
            mOwner->RemoveRootWindow(mRootWindow.Get());
        }
        // Moved into a local so mRootWindow is already empty for any call made from inside
        // ReleaseInternalReferences, while the root stays alive until both calls finish.
        const RCPtr<LRootWindow> root = std::move(mRootWindow);
        mRootWindow = nullptr;
        root->ReleaseInternalReferences();
        // Whoever still holds the root window (a control, another thread) reaches no window.
        root->DetachOSServices();
    }
    mRenderContext = nullptr;
    mRenderer = nullptr;
    Windows().erase(mWindowId);
    mWindow.reset();
    if (tellOwner && mOwner != nullptr) {
        mOwner->OnWindowDestroyed(this);
    }
}

// Builds a 44-byte record of eleven int32 values: length, flags, show command, two minimised and
// two maximised coordinates (all -1), then the frame rectangle. The frame is the client position
// and size grown by the borders: at 100,50, size 800x600, top border 30 and left, bottom and right
// borders of 4, the rectangle is 96,20,904,654.
std::vector<uint8_t> OSWindow::GetPlacement() const {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    int32_t showCommand = kShowNormal;
    if (mWindow != nullptr) {
        const PointT<int32_t> position = mWindow->GetPosition();
        const PointT<int32_t> size = mWindow->GetSize();
        x = position.x;
        y = position.y;
        width = size.x;
        height = size.y;
        mWindow->GetBorders(top, left, bottom, right);
        showCommand = mWindow->IsMaximized()   ? kShowMaximized
                      : mWindow->IsMinimized() ? kShowMinimized
                                               : kShowNormal;
    }
    std::vector<uint8_t> placement;
    placement.reserve(44);
    PutInt32(placement, 44);  // length
    PutInt32(placement, 0);   // flags
    PutInt32(placement, showCommand);
    PutInt32(placement, -1);  // minimised position
    PutInt32(placement, -1);
    PutInt32(placement, -1);  // maximised position
    PutInt32(placement, -1);
    // The frame's rectangle in its normal state: left, top, right, bottom.
    PutInt32(placement, x - left);
    PutInt32(placement, y - top);
    PutInt32(placement, x + width + right);
    PutInt32(placement, y + height + bottom);
    return placement;
}

// ---- events ----

void OSWindow::HandleEvent(const Platform::WindowEvent& event) {
    using Event = Platform::WindowEvent;
    // Events that arrive after Destroy are dropped.
    if (mWindow == nullptr) {
        return;
    }
    // A window under a modal one takes no input.
    const bool input = event.type >= Event::kPointerMoved && event.type <= Event::kText;
    if (input && !mEnabled) {
        return;
    }
    // A popup handles nothing itself: all of its events go through the owner.
    if (mPopupOwner != nullptr) {
        ForwardToPopupOwner(event);
        return;
    }
    switch (event.type) {
        case Event::kPointerMoved:
            OnMotion(event);
            return;
        case Event::kButtonDown:
        case Event::kButtonUp:
            OnButton(event, event.type == Event::kButtonDown);
            return;
        case Event::kWheel:
            OnWheel(event);
            return;
        case Event::kKeyDown:
        case Event::kKeyUp:
            OnKey(event);
            return;
        case Event::kText:
            OnText(event);
            return;
        default:
            OnWindowEvent(event);
            return;
    }
}

void OSWindow::OnWindowEvent(const Platform::WindowEvent& event) {
    using Event = Platform::WindowEvent;
    switch (event.type) {
        case Event::kShown:
        case Event::kExposed:
            InvalidateAll();
            return;
        case Event::kFocusGained:
            // Set when the focus moved into one of this window's own popups, so the return of the
            // focus does not call OnSetFocus a second time.
            if (mFocusInPopup) {
                // Back from one of this window's popups, which had it on this window's behalf.
                mFocusInPopup = false;
                return;
            }
            mFocused = true;
            mActive = true;
            if (mRootWindow) {
                mRootWindow->OnSetFocus();
            }
            return;
        case Event::kFocusLost:
            // The desktop gives a shown popup window the keyboard; the popup hands its keys
            // back here, so this window keeps its focus.
            if (IsOwnPopupWindow(Platform::GetKeyboardWindowId())) {
                mFocusInPopup = true;
                return;
            }
            mFocusInPopup = false;
            mFocused = false;
            mActive = false;
            // Losing the focus also drops any capture this window wanted.
            if (mHasCapture) {
                ReleaseOSCapture();
            }
            if (mRootWindow) {
                mRootWindow->OnKillFocus();
            }
            return;
        case Event::kSizeChanged:
            OnSizeChanged(event.x, event.y);
            return;
        case Event::kMaximized:
        case Event::kRestored:
            if (mRootWindow) {
                mRootWindow->SetFullRepaint();
            }
            InvalidateAll();
            return;
        case Event::kMoved:
            OnMoved();
            return;
        case Event::kPointerLeft:
            // The pointer left the client area: nothing is hovered any more.
            if (mRootWindow && mButtons == 0) {
                mRootWindow->SetHoverControl(nullptr);
            }
            return;
        case Event::kCloseRequest:
            OnSystemClose();
            return;
        default:
            return;
    }
}

// Suppose the desktop reports 100x80 and ConstrainSize raises it to 200x150. The window is
// resized, and if it now reads back 200x150, that size is what the viewport and tree get. When the
// read-back size equals the reported one, the method returns without touching the client size.
void OSWindow::OnSizeChanged(int32_t width, int32_t height) {
    if (!mRootWindow) {
        return;
    }
    // The window manager sized the window already: a size outside the tree's limits is
    // corrected at once, and the corrected size comes back as a size change of its own.
    PointT<int32_t> size{width, height};
    if (mRootWindow->ConstrainSize(size)) {
        mWindow->SetSize(size.x, size.y);
        const PointT<int32_t> actual = mWindow->GetSize();
        if (actual.x == width && actual.y == height) {
            return;
        }
        width = actual.x;
        height = actual.y;
    }
    {
        CAutoLock lock(mPaintLock);
        // Stored under mPaintLock because RequestPaint, InvalidateAll and IsOverClient read it
        // under the same lock.
        mClientSize = {0, 0, width, height};
    }
    if (mRenderContext) {
        mRenderContext->SetViewport({0, 0, width, height});
    }
    mRootWindow->OnSizeChanged({width, height});
    mRootWindow->SetFullRepaint();
    InvalidateAll();
}

// A window that was partly outside the work area after its last move gets a full repaint now; then
// the flag is worked out again. With a work area of 0,0,1920x1040, a window at x 1800 and width
// 300 ends at 2100 > 1920, so it is flagged.
void OSWindow::OnMoved() {
    if (!mRootWindow) {
        return;
    }
    if (mOutsideWorkArea) {
        mRootWindow->SetFullRepaint();
        mOutsideWorkArea = false;
        InvalidateAll();
    }
    const PointT<int32_t> position = mWindow->GetPosition();
    const PointT<int32_t> size = mWindow->GetSize();
    const int32_t x = position.x;
    const int32_t y = position.y;
    const int32_t width = size.x;
    const int32_t height = size.y;
    const RectT<int32_t> work = GetApplicationServices().GetWorkArea();
    if (x < work.x || y < work.y || x + width > work.x + work.width || y + height > work.y + work.height) {
        mOutsideWorkArea = true;
    }
}

// Closing the main window asks the application to exit through a notification; any other window
// lets its root window decide.
void OSWindow::OnSystemClose() {
    if (!mRootWindow) {
        return;
    }
    if (mOwner != nullptr && mOwner->IsMainWindow(mRootWindow.Get())) {
        if (const RCPtr<LNotificationCenter> centre = GetMainNotificationCenter()) {
            centre->PostNotification(u"NID_APP_EXIT_REQ", nullptr);
        }
        return;
    }
    mRootWindow->OnCloseRequest();
}

bool OSWindow::IsOverClient(const PointT<int32_t>& point) const {
    // const_cast is needed because the lock is taken on a member of a const object.
    CAutoLock lock(const_cast<Mutex&>(mPaintLock));
    return point.x >= 0 && point.y >= 0 && point.x < mClientSize.width && point.y < mClientSize.height;
}

// Only the wish is cleared here; ApplyPointerCapture later tells the desktop. The press count
// restarts so the next press takes capture again.
void OSWindow::ReleaseOSCapture() {
    mHasCapture = false;
    mPressCount = 0;
    if (mRootWindow) {
        mRootWindow->OnCaptureChanged();
    }
}

// A zero button bit is ignored. A press focuses the window only when the tree has no focused
// control, and the first press of a series sets the capture wish. mClicks of 2, 4 or 6 give a
// double click; 1, 3 or 5 give a plain press.
void OSWindow::OnButton(const Platform::WindowEvent& event, bool down) {
    const uint32_t bit = event.button;
    if (bit == 0 || !mRootWindow) {
        return;
    }
    const uint32_t modifiers = event.pointerModifiers;
    const PointT<int32_t> point{event.x, event.y};
    mCursorPos = point;
    if (down) {
        if (!mRootWindow->GetFocusControl()) {
            SetFocus();
        }
        mButtons |= bit;
        if (mPressCount++ == 0) {
            mHasCapture = true;
        }
        // The desktop counts the clicks of a series: the second of each pair is a double click.
        const int32_t action =
            event.clicks >= 2 && event.clicks % 2 == 0 ? LRootWindow::kDoubleClick : LRootWindow::kPress;
        mRootWindow->OnMouseButton(action, static_cast<int32_t>(bit), modifiers, point, 0);
        return;
    }
    mButtons &= ~bit;
    // A local reference keeps the root window alive if the release handler destroys this window.
    const RCPtr<LRootWindow> root = mRootWindow;
    root->OnMouseButton(LRootWindow::kRelease, static_cast<int32_t>(bit), modifiers, point, 0);
    // The capture ends with the last button, wherever the pointer is: held on, it would keep the
    // desktop's pointer grabbed, and without a window manager no other window could be clicked.
    if (mButtons == 0 && mPressCount != 0) {
        ReleaseOSCapture();
    }
}

void OSWindow::OnMotion(const Platform::WindowEvent& event) {
    if (!mRootWindow) {
        return;
    }
    const PointT<int32_t> point{event.x, event.y};
    // A capture left without any button held ends as soon as the pointer moves off the client
    // area.
    if (mHasCapture && mButtons == 0 && !IsOverClient(point)) {
        ReleaseOSCapture();
    }
    mCursorPos = point;
    mRootWindow->OnMouseMove(point, event.pointerModifiers, 0);
}

void OSWindow::OnWheel(const Platform::WindowEvent& event) {
    if (!mRootWindow) {
        return;
    }
    const int32_t deltas[2] = {event.wheelVertical, event.wheelHorizontal};
    // Axis 0 is vertical and axis 1 horizontal. mWheel accumulates each axis's deltas and returns
    // the whole notches completed, with zero meaning none yet; a positive count means up or right.
    for (int32_t axis = 0; axis < 2; ++axis) {
        if (deltas[axis] == 0) {
            continue;
        }
        // However many notches the event completes, the controls hear of it once.
        const int32_t notches = mWheel.Add(axis, deltas[axis]);
        if (notches == 0) {
            continue;
        }
        mCursorPos = {event.x, event.y};
        const int32_t direction = axis == 0 ? (notches > 0 ? Platform::kWheelUp : Platform::kWheelDown)
                                            : (notches > 0 ? Platform::kWheelRight : Platform::kWheelLeft);
        mRootWindow->OnMouseWheel(mCursorPos, event.pointerModifiers, direction);
    }
}

void OSWindow::SendKey(const KeyCode& key) {
    if (mRootWindow) {
        mRootWindow->OnKey(LKeyParam::Create(key, true));
    }
}

// A first key down carries value 0, and a repeat or a key up carries 1. A control character is
// sent as a second KeyCode after its key, with the pointer modifiers.
void OSWindow::OnKey(const Platform::WindowEvent& event) {
    const bool down = event.type == Platform::WindowEvent::kKeyDown;
    if (event.virtualKey != 0) {
        const uint8_t value = down ? (event.repeat ? 1 : 0) : 1;
        SendKey(KeyCode(event.virtualKey, down, value, event.keyModifiers));
    }
    // The characters the desktop's text input leaves out follow their key, as typed characters do.
    if (down && event.controlCharacter != 0) {
        SendKey(KeyCode(event.controlCharacter, event.pointerModifiers));
    }
}

void OSWindow::OnText(const Platform::WindowEvent& event) {
    // Units go one by one, so a surrogate pair arrives as two KeyCodes. Units below 0x20 and 0x7F
    // are skipped because OnKey already sent them.
    for (const char16_t unit : event.text) {
        // Control characters come from their keys only.
        if (unit >= 0x20 && unit != 0x7F) {
            SendKey(KeyCode(unit, event.pointerModifiers));
        }
    }
}

// The text ends at the first NUL inside length, or at length if there is none: "ab\0cd" with
// length 5 gives "ab". Nothing is passed on while the window is disabled.
void OSWindow::OnForwardedCommandLine(const char* data, size_t length) {
    if (data == nullptr || !mEnabled || mOwner == nullptr) {
        return;
    }
    const void* end = std::memchr(data, 0, length);
    const size_t size = end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - data) : length;
    mOwner->ProcessForwardedCommandLine(std::string(data, size));
}

// ---- painting ----

void OSWindow::RequestPaint(const RectT<int32_t>& rect) {
    {
        CAutoLock lock(mPaintLock);
        // The rectangle is clipped to the client area: in an 800x600 client, x -10, y 20, width
        // 50, height 30 becomes left 0, top 20, right 40, bottom 50. An empty result returns
        // without waking the loop.
        const int32_t left = std::max(rect.x, 0);
        const int32_t top = std::max(rect.y, 0);
        const int32_t right = std::min(rect.x + rect.width, mClientSize.width);
        const int32_t bottom = std::min(rect.y + rect.height, mClientSize.height);
        if (right <= left || bottom <= top) {
            return;
        }
        const RegionRect added{left, top, right, bottom};
        // A rectangle already covered by a stored one adds nothing.
        const bool inside = std::any_of(mInvalid.begin(), mInvalid.end(), [&](const RegionRect& r) {
            return r.left <= left && r.top <= top && r.right >= right && r.bottom >= bottom;
        });
        if (!inside) {
            if (mInvalid.size() < kMaxInvalidRects) {
                mInvalid.push_back(added);
            } else {
                // Beyond the cap one rectangle covers them all.
                RegionRect bounds = added;
                for (const RegionRect& r : mInvalid) {
                    bounds = {std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                              std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom)};
                }
                mInvalid.assign(1, bounds);
            }
        }
    }
    mPaintPending = true;
    // Every time, not only when the paint was not yet due: a wake that did not arrive (the
    // desktop's queue full) is tried again by the next invalidation. Waking coalesces.
    WakeUserInterface();
}

// The size is copied and the lock released before calling RequestPaint, which takes the same lock.
int32_t OSWindow::InvalidateAll() {
    RectT<int32_t> whole;
    {
        CAutoLock lock(mPaintLock);
        whole = mClientSize;
    }
    RequestPaint(whole);
    return S_OK;
}

int32_t OSWindow::InvalidateRect(const RectT<int32_t>& rect) {
    RequestPaint(rect);
    return S_OK;
}

// mPaintPending is cleared before the rectangles are taken, so a request made during the paint
// sets it again and gets its own paint. The update region combines the tree's own region with the
// invalidated rectangles.
void OSWindow::Paint() {
    if (mPopupOwner != nullptr) {
        PaintPopup();
        return;
    }
    mPaintPending = false;
    std::vector<RegionRect> invalid;
    {
        CAutoLock lock(mPaintLock);
        invalid.swap(mInvalid);
    }
    if (!mRootWindow || !mRenderContext || !mRenderer) {
        return;
    }
    RectRegion local;
    mRootWindow->TakeUpdateRegion(local);
    RectRegion& region = mRenderContext->GetUpdateRegion();
    region.Clear();
    region.Append(local);
    for (const RegionRect& rect : invalid) {
        region.AddRect(rect.left, rect.top, rect.right, rect.bottom);
    }
    region.Normalize();
    if (region.IsEmpty()) {
        return;
    }
    CAutoRenderFrame frame(*mRenderer, mRenderContext);
    const RectT<int32_t>& viewport = mRenderContext->GetViewport();
    RegionRect bounds;
    region.GetBounds(bounds);
    // True only when the region is a single rectangle equal to the whole viewport.
    const bool everything =
        region.GetCount() == 1 && bounds == RegionRect{viewport.x, viewport.y, viewport.x + viewport.width,
                                                       viewport.y + viewport.height};
    // Parts merely uncovered on the screen come back from the retained frame when presented.
    mRootWindow->Paint(everything ? region : local);
    frame.Finish();
}

// ---- popup windows ----

bool OSWindow::GetPopupArea(RectT<int32_t>& area) {
    if (mWindow == nullptr || mPopupOwner != nullptr) {
        return false;
    }
    PointT<int32_t> origin{0, 0};
    ClientToScreen(origin);
    const RectT<int32_t> work = GetApplicationServices().GetWorkArea();
    area = {work.x - origin.x, work.y - origin.y, work.width, work.height};
    return true;
}

// Only popups that are showing a control count, and id 0 never matches.
bool OSWindow::IsOwnPopupWindow(uint32_t windowId) const {
    return windowId != 0 && std::any_of(mPopups.begin(), mPopups.end(), [windowId](const auto& popup) {
               return popup->mWindowId == windowId && popup->mWindow != nullptr && popup->mPopupControl;
           });
}

// A null control is never found.
OSWindow* OSWindow::FindPopupWindow(const LControl* control) const {
    for (const std::unique_ptr<OSWindow>& popup : mPopups) {
        if (control != nullptr && popup->mPopupControl.Get() == control) {
            return popup.get();
        }
    }
    return nullptr;
}

// The window already showing this control is reused first, then any idle popup, and a new one is
// made only when neither exists. A new popup starts at the screen position of rect, gets its own
// render context on the shared renderer, and is added under the lock that InvalidatePopups
// iterates under. If it fails, the unique_ptr destroys it.
int32_t OSWindow::ShowPopupWindow(const RCPtr<LControl>& control, const RectT<int32_t>& rect) {
    if (mWindow == nullptr || !mRenderer || !mRootWindow || !control || mPopupOwner != nullptr) {
        return E_FAIL;
    }
    OSWindow* popup = FindPopupWindow(control.Get());
    for (size_t i = 0; popup == nullptr && i < mPopups.size(); ++i) {
        if (!mPopups[i]->mPopupControl) {
            popup = mPopups[i].get();
        }
    }
    if (popup == nullptr) {
        PointT<int32_t> origin{rect.x, rect.y};
        ClientToScreen(origin);
        auto made = std::make_unique<OSWindow>(
            nullptr, WString(), RectT<int32_t>{origin.x, origin.y, rect.width, rect.height}, this, true);
        if (!made->IsCreated()) {
            return E_FAIL;
        }
        RectT<int32_t> client;
        made->GetClientRect(client);
        if (mRenderer->InitRenderContextInfo(client, made->GetHandle(), false, made->mRenderContext) !=
            S_OK) {
            return E_FAIL;
        }
        if (auto* target = dynamic_cast<LGDIRenderContextInfo*>(made->mRenderContext.Get())) {
            target->SetPresenter(made->mWindow.get());
        }
        made->mRenderer = mRenderer;
        made->mPopupOwner = this;
        popup = made.get();
        CAutoLock lock(mPaintLock);
        mPopups.push_back(std::move(made));
    }
    popup->mPopupControl = control;
    popup->PlacePopup(rect);
    popup->mWindow->Show();
    popup->InvalidateAll();
    return S_OK;
}

// The popup is hidden but kept for reuse. If it held the keyboard, the owner takes the keyboard
// back. Its rectangle is emptied so InvalidatePopups skips it.
void OSWindow::HidePopupWindow(const LControl* control) {
    OSWindow* popup = FindPopupWindow(control);
    if (popup == nullptr) {
        return;
    }
    const bool hadKeyboard = Platform::GetKeyboardWindowId() == popup->mWindowId;
    popup->mWindow->Hide();
    if (hadKeyboard) {
        mWindow->TakeKeyboard();
    }
    {
        CAutoLock lock(mPaintLock);
        popup->mPopupRect = {};
    }
    popup->mPopupControl = nullptr;
}

// rect is in this window's client coordinates. A popup whose rectangle overlaps it repaints whole:
// rect 0,0,100x100 meets a popup at 90,90,50x50, but not one at 100,0.
void OSWindow::InvalidatePopups(const RectT<int32_t>& rect) {
    CAutoLock lock(mPaintLock);
    for (const std::unique_ptr<OSWindow>& popup : mPopups) {
        const RectT<int32_t>& at = popup->mPopupRect;
        const bool meets = at.width > 0 && at.height > 0 && rect.x < at.x + at.width &&
                           at.x < rect.x + rect.width && rect.y < at.y + at.height &&
                           at.y < rect.y + rect.height;
        if (meets) {
            popup->InvalidateAll();
        }
    }
}

// mPopupRect is guarded by the owner's lock, which is the lock InvalidatePopups and
// HidePopupWindow use. An unchanged rectangle returns early, so repeated paints do not move or
// resize the window. The size is clamped to at least 1x1.
void OSWindow::PlacePopup(const RectT<int32_t>& rect) {
    const RectT<int32_t> size{0, 0, std::max(rect.width, 1), std::max(rect.height, 1)};
    {
        CAutoLock lock(mPopupOwner->mPaintLock);
        if (mPopupRect == rect) {
            return;
        }
        mPopupRect = rect;
    }
    PointT<int32_t> origin{rect.x, rect.y};
    mPopupOwner->ClientToScreen(origin);
    mWindow->SetPosition(origin.x, origin.y);
    mWindow->SetSize(size.width, size.height);
    {
        CAutoLock lock(mPaintLock);
        mClientSize = size;
    }
    if (mRenderContext) {
        mRenderContext->SetViewport(size);
    }
    InvalidateAll();
}

// The popup paints only while its control is still in the owner's tree and visible; otherwise it
// hides itself.
void OSWindow::PaintPopup() {
    mPaintPending = false;
    const RCPtr<LRootWindow> root = mPopupOwner->GetRootWindow();
    const RCPtr<LControl> control = mPopupControl;
    if (!control || !root || !mRenderContext || !mRenderer) {
        return;
    }
    if (control->GetRootWindow().Get() != root.Get() || !control->IsVisible(true)) {
        // Taken out of the tree, or hidden with a part of it, without being hidden itself.
        mPopupOwner->HidePopupWindow(control.Get());
        return;
    }
    // The popup's place follows the control: a menu that grew or moved takes its window along.
    const PointT<double> at = control->GetRectInWindow();
    const RectT<double>& frame = control->GetFrame();
    // Coordinates round to the nearest integer, so 10.5 becomes 11 and 10.4 becomes 10.
    PlacePopup({static_cast<int32_t>(std::lround(at.x)), static_cast<int32_t>(std::lround(at.y)),
                static_cast<int32_t>(std::lround(frame.width)),
                static_cast<int32_t>(std::lround(frame.height))});
    // Small enough to paint whole each time.
    mPaintPending = false;
    RectT<int32_t> size;
    {
        CAutoLock lock(mPaintLock);
        size = mClientSize;
        mInvalid.clear();
    }
    RectRegion& region = mRenderContext->GetUpdateRegion();
    region.Clear();
    region.AddRect(0, 0, size.width, size.height);
    region.Normalize();
    CAutoRenderFrame paintFrame(*mRenderer, mRenderContext);
    // The root window draws the control shifted by the popup's position in the owner's client
    // area.
    root->PaintPopup(control, {mPopupRect.x, mPopupRect.y});
    paintFrame.Finish();
}

// Events that are not input only trigger a repaint, or report a focus loss to the owner when the
// keyboard went to neither the owner nor any of its popups. Input is retargeted to the owner;
// pointer positions are shifted by mPopupRect, so a click at 5,7 in a popup at 200,300 becomes
// 205,307. Key and text events are passed on unshifted.
void OSWindow::ForwardToPopupOwner(const Platform::WindowEvent& event) {
    using Event = Platform::WindowEvent;
    const bool input = event.type >= Event::kPointerMoved && event.type <= Event::kText;
    if (!input) {
        if (event.type == Event::kShown || event.type == Event::kExposed) {
            InvalidateAll();
        }
        // The keyboard left both the owner and its popups while the popup had it: the owner
        // lost its focus.
        const uint32_t now = Platform::GetKeyboardWindowId();
        if (event.type == Event::kFocusLost && mPopupControl && mPopupOwner->mFocusInPopup &&
            now != mPopupOwner->mWindowId && !mPopupOwner->IsOwnPopupWindow(now)) {
            Event lost = event;
            lost.windowId = mPopupOwner->mWindowId;
            mPopupOwner->OnWindowEvent(lost);
        }
        return;
    }
    if (!mPopupControl || mPopupOwner->mWindow == nullptr) {
        return;
    }
    // The popup is a part of the owner's tree: its input is the owner's, at the owner's client
    // coordinates (outside the client area where the popup reaches past it).
    Event copy = event;
    copy.windowId = mPopupOwner->mWindowId;
    if (event.type == Event::kPointerMoved || event.type == Event::kButtonDown ||
        event.type == Event::kButtonUp || event.type == Event::kWheel) {
        copy.x += mPopupRect.x;
        copy.y += mPopupRect.y;
    }
    mPopupOwner->HandleEvent(copy);
}

// Paints at once instead of waiting for PaintOneDueWindow.
int32_t OSWindow::UpdateNow() {
    if (mWindow == nullptr) {
        return E_FAIL;
    }
    Paint();
    return S_OK;
}

// ---- services ----

int32_t OSWindow::SetTitle(const WString& title) {
    if (mWindow == nullptr) {
        return E_FAIL;
    }
    mWindow->SetTitle(title.ToUTF8().GetString());
    return S_OK;
}

// A negative size leaves rect as it was, and S_OK is still returned.
int32_t OSWindow::GetClientRect(RectT<int32_t>& rect) {
    if (mWindow == nullptr) {
        return E_FAIL;
    }
    const PointT<int32_t> size = mWindow->GetSize();
    if (size.x >= 0 && size.y >= 0) {
        rect = {0, 0, size.x, size.y};
    }
    return S_OK;
}

// Conversion uses the window's position as the client origin.
int32_t OSWindow::ScreenToClient(PointT<int32_t>& point) {
    if (mWindow == nullptr) {
        return E_FAIL;
    }
    const PointT<int32_t> origin = mWindow->GetPosition();
    point = {point.x - origin.x, point.y - origin.y};
    return S_OK;
}

int32_t OSWindow::ClientToScreen(PointT<int32_t>& point) {
    if (mWindow == nullptr) {
        return E_FAIL;
    }
    const PointT<int32_t> origin = mWindow->GetPosition();
    point = {point.x + origin.x, point.y + origin.y};
    return S_OK;
}

// Width and height are clamped to at least 1.
int32_t OSWindow::SetWindowRect(const RectT<int32_t>& rect) {
    if (mWindow == nullptr) {
        return E_FAIL;
    }
    mWindow->SetPosition(rect.x, rect.y);
    mWindow->SetSize(std::max(rect.width, 1), std::max(rect.height, 1));
    return S_OK;
}

// Returns the visibility before the call; any command not named here shows the window normally.
bool OSWindow::Show(int32_t command) {
    if (mWindow == nullptr) {
        return false;
    }
    const bool wasVisible = mWindow->IsShown();
    switch (command) {
        case kShowHide:
            mWindow->Hide();
            break;
        case kShowMinimized:
            mWindow->Minimize();
            break;
        case kShowMaximized:
            mWindow->Show();
            mWindow->Maximize();
            break;
        default:
            mWindow->Show();
            break;
    }
    return wasVisible;
}

int32_t OSWindow::BringToTop() {
    if (mWindow == nullptr) {
        return E_FAIL;
    }
    mWindow->Raise();
    return S_OK;
}

int32_t OSWindow::SetTopMost(bool topMost) {
    if (mWindow == nullptr) {
        return E_FAIL;
    }
    mWindow->SetAlwaysOnTop(topMost);
    return S_OK;
}

// Focusing means raising the window; the desktop decides whether the keyboard follows.
int32_t OSWindow::SetFocus() {
    if (mWindow == nullptr) {
        return E_FAIL;
    }
    mWindow->Raise();
    return S_OK;
}

// The cursor is shared by all windows. The platform is called only when it changes, and the method
// returns the cursor it replaced.
CursorHandle OSWindow::SetCursor(CursorHandle cursor) {
    CursorHandle& current = CurrentCursor();
    if (cursor == current) {
        return current;
    }
    const CursorHandle previous = current;
    current = cursor;
    Platform::SetPointerCursor(cursor);
    return previous;
}

// ---- modal loop ----

int32_t OSWindow::EndModal(int32_t result) {
    if (mModal) {
        mModalResult = result;
        mModal = false;
        return S_OK;
    }
    DestroyWindow();
    return S_OK;
}

// Runs the owner's modal loop, or the current loop when there is no owner, and returns -1 when
// either the window or the loop is missing. The parent is disabled only if it was enabled, and
// re-enabled afterwards. The window is always destroyed before the result is returned.
int32_t OSWindow::RunModal() {
    MessageLoop* modalLoop = mOwner != nullptr ? mOwner->GetModalLoop() : MessageLoop::GetCurrent();
    if (mWindow == nullptr || modalLoop == nullptr) {
        return -1;
    }
    MessageLoop& loop = *modalLoop;
    mModal = true;
    mModalResult = 0;
    const bool parentWasEnabled = mParent != nullptr && mParent->IsEnabled();
    if (parentWasEnabled) {
        mParent->SetEnabled(false);
    }
    mEnabled = true;
    // A hidden window shows at its first idle moment: after what is queued now.
    if (!mWindow->IsShown()) {
        // By id: the window may be gone by the time the task runs.
        loop.Post([id = mWindowId] {
            OSWindow* window = FromWindowId(id);
            if (window != nullptr && window->mModal && window->mWindow != nullptr &&
                !window->mWindow->IsShown()) {
                window->Show(kShowNormal);
                window->UpdateNow();
            }
        });
    }
    // RunUntil returns false when the loop was quit rather than ended by the predicate.
    const bool ended = loop.RunUntil([this] { return !mModal; });
    mModal = false;
    if (parentWasEnabled) {
        mParent->SetEnabled(true);
        // The focus goes back to the parent only if this window had it, so a modal window closed
        // in the background does not take the focus from another application.
        if (mActive || Platform::GetKeyboardWindowId() == mWindowId) {
            mParent->SetFocus();
            // Raising asks a window manager for the focus; without one nobody gives the keyboard
            // back once this window is gone, and the owner would take no keys until clicked.
            if (mParent->mWindow != nullptr) {
                mParent->mWindow->TakeKeyboard();
            }
        }
    }
    // A quit that ended the run cancels the window.
    const int32_t result = ended ? mModalResult : kModalCancelResult;
    DestroyWindow();
    return result;
}

}  // namespace QV
