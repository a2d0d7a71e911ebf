/*
 * Implements the root window that sits between a host window (IWindowOSServices) and a tree of
 * controls. Pointer, wheel, key and focus calls from the host are routed to the capture holder,
 * the hit control or the focus control, with hover and tooltip state kept alongside. Invalidations
 * from any thread are clipped against the last-read client size and added to mUpdateRegion under
 * mLock. The host later takes that region and paints it: each control draws what it can, and the
 * controls it sets aside are drawn afterwards in z order. Close requests are only recorded, and
 * ProcessQueue turns them into the host's EndModal once the notification queue has run.
 */
#include "RIZozivirod/Application/Windows/RootWindow.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <vector>

#include "RIZozivirod/ControlBase/Control.h"
#include "RIZozivirod/ControlBase/ControlFactory.h"
#include "RIZozivirod/ControlBase/KeyParam.h"
#include "RIZozivirod/ControlBase/LayoutEngine.h"
#include "RIZozivirod/Controls/Dialog.h"
#include "RIZozivirod/Renderer/AutoClip.h"
#include "RIZozivirod/Renderer/Renderer.h"
#include "RIZozivirod/Utilities/Storage/Result.h"

namespace QV {

namespace {

// Only button values 1, 2 and 4 reach a control's OnMouseDown or OnMouseUp; any other button still
// updates the pressed and double-click bits.
bool IsDeliveredButton(int32_t button) {
    return button == 1 || button == 2 || button == 4;
}

// Indices outside [0, kPointerCount) leave mPressedButtons untouched, and GetPressedButtons
// reports 0 for them.
bool IsPointerIndex(int32_t index) {
    return index >= 0 && index < LRootWindow::kPointerCount;
}

// Disjoint rectangles give zero width or height, never a negative one. Example: {0,0,100,50} and
// {80,40,50,50} give {80,40,20,10}, while {0,0,10,10} and {20,0,5,5} give {20,0,0,5}.
RectT<double> Intersect(const RectT<double>& a, const RectT<double>& b) {
    const double left = std::max(a.x, b.x);
    const double top = std::max(a.y, b.y);
    const double right = std::min(a.x + a.width, b.x + b.width);
    const double bottom = std::min(a.y + a.height, b.y + b.height);
    return {left, top, std::max(right - left, 0.0), std::max(bottom - top, 0.0)};
}

}  // namespace

// ---- creation and tree ----

RCPtr<LRootWindow> LRootWindow::Create(const RCPtr<LRenderer>& renderer, IWindowOSServices* os) {
    RCPtr<LRootWindow> window(new LRootWindow(renderer, os));
    // The queue delivers to the clients registered on the window itself.
    window->SetTargetDistributor(RCPtr<LNotificationDistributor>(window.Get()));
    // This extra internal reference stands for the self-target; mTargetsItself makes sure
    // ReleaseInternalReferences gives it back exactly once.
    window->AddInternalReferences(1);
    window->mTargetsItself = true;
    // Reads the host's client size into mRect, so the first Invalidate clips against the real
    // client area.
    window->GetRect();
    return window;
}

LRootWindow::LRootWindow(const RCPtr<LRenderer>& renderer, IWindowOSServices* os)
    : mRenderer(renderer), mOSServices(os) {
    // Hot keys found by the manager are posted to this window's own posting receiver.
    mHotKeys = LGlobalHotKeyManager::Create(RCPtr<LNotificationReceiver>(GetPostingReceiver()));
}

LRootWindow::~LRootWindow() = default;

// Tears down in order: close, drop the tree (which returns the tree reference), unregister
// clients, then drop the self-target reference. S_OK means no internal references remain and the
// caller holds the only counted one.
int32_t LRootWindow::ReleaseInternalReferences() {
    Close();
    SetRootControl(nullptr);
    UnregisterAllClients();
    if (mTargetsItself) {
        mTargetsItself = false;
        AddInternalReferences(-1);
    }
    return GetInternalRefCount() == 0 && GetRefCount() == 1 ? S_OK : E_FAIL;
}

int32_t LRootWindow::SetRootControl(const RCPtr<LControl>& control) {
    // Clears every control slot before the old tree closes, so no event is routed into a tree that
    // is going away.
    mFocusControl = nullptr;
    mPreviousFocus = nullptr;
    mHoverControl = nullptr;
    mCaptureControl = nullptr;
    mToolTipControl = nullptr;
    if (mRootControl) {
        // The tree is moved out first, so anything called back during old->Close sees no root
        // control.
        const RCPtr<LControl> old = std::move(mRootControl);
        mRootControl = nullptr;
        // Gives back the reference taken when the tree was attached (see below), and only if it
        // was taken.
        if (mTreeReferenced) {
            mTreeReferenced = false;
            AddInternalReferences(-1);
        }
        old->Close();
        // The old tree's hot keys go with it; the new tree's string table reloads them below.
        mHotKeys->ClearTable();
        // Closing may have handed focus or hover back to controls of the old tree.
        mFocusControl = nullptr;
        mPreviousFocus = nullptr;
        mHoverControl = nullptr;
        mCaptureControl = nullptr;
        mToolTipControl = nullptr;
    }
    if (!control) {
        return S_OK;
    }
    mRootControl = control;
    if (const RCPtr<LStringTable> table = control->GetStringTable()) {
        mHotKeys->GetTable().LoadFromStringTable(table, u"GHK");
    }
    // A control already bound to another root window keeps that binding. In that case the tree
    // reference below is not taken.
    if (!control->GetRootWindow()) {
        control->SetRootWindow(RCPtr<IRootWindow>(this));
    }
    // The tree fills the window's client area, whatever its skin says of its place.
    LLayoutDescriptor::Placement xPlacement;
    LLayoutDescriptor::Placement yPlacement;
    LLayoutDescriptor::Size xSize;
    LLayoutDescriptor::Size ySize;
    control->GetPlacement(0, xPlacement, xSize);
    control->GetPlacement(1, yPlacement, ySize);
    for (LLayoutDescriptor::Placement* placement : {&xPlacement, &yPlacement}) {
        placement->reference = PlacementReference::kClient;
        placement->factor = 0.0f;
        placement->offset = 0.0;
        // A skin centres its top-level control on the screen with an anchor; inside the window
        // the tree starts at the client area's corner.
        placement->anchor = 0.0f;
    }
    for (LLayoutDescriptor::Size* size : {&xSize, &ySize}) {
        size->reference = SizeReference::kClient;
        size->factor = 1.0f;
        size->offset = 0.0;
    }
    control->SetPlacements(xPlacement, xSize, yPlacement, ySize);

    // When nothing holds focus, the tree takes focus at once if the host window has it; otherwise
    // the host window is asked for focus.
    if (!mFocusControl && mOSServices != nullptr) {
        if (mOSServices->HasFocus()) {
            control->SetFocus(true);
        } else {
            mOSServices->SetFocus();
        }
    }
    // The tree counts as an internal reference only when it belongs to this window; the counted
    // reference is matched by the release in the next SetRootControl.
    if (control->GetRootWindow().Get() == static_cast<IRootWindow*>(this)) {
        AddInternalReferences(1);
        mTreeReferenced = true;
    }
    // A new tree repaints the whole client area.
    const RectT<int32_t> rect = GetRect();
    Invalidate({0, 0, rect.width, rect.height});
    return S_OK;
}

int32_t LRootWindow::CreateRootControl(const RCPtr<LControlDescriptor>& descriptor) {
    // A null or unnamed descriptor just clears the tree. A missing factory or a failed creation
    // returns E_FAIL and leaves the current tree in place.
    if (!descriptor || descriptor->GetName().IsEmpty()) {
        return SetRootControl(nullptr);
    }
    const RCPtr<LControlFactory> factory = LControlFactory::GetCurrent();
    if (!factory) {
        return E_FAIL;
    }
    const RCPtr<LControl> control =
        factory->CreateRootControl(descriptor->GetName(), RCPtr<IRootWindow>(this));
    if (!control) {
        return E_FAIL;
    }
    return SetRootControl(control);
}

// ---- pointer ----

template <class P, class... Args>
RCPtr<P> LRootWindow::Reuse(RCPtr<P>& slot, Args... args) {
    // Each parameter slot (button, move, wheel, hover) is reused in place when only the slot
    // refers to it. If a control kept the last one, a fresh object is made and the kept one is
    // left alone.
    if (slot && slot->GetRefCount() == 1) {
        // Nobody kept the last one: it takes the new values (the counts stay its own).
        *slot = P(args...);
    } else {
        slot = RCPtr<P>(new P(args...));
    }
    return slot;
}

void LRootWindow::HideToolTip() {
    if (mToolTipControl) {
        mToolTipControl->ShowToolTip(false);
    }
}

// Rounds the control's window position before subtracting. Example: a control at (10.6, 20.4) and
// point (50, 50) give (39, 30).
PointT<int32_t> LRootWindow::RelativeTo(const LControl& control, const PointT<int32_t>& point) {
    const PointT<double> origin = control.GetRectInWindow();
    return {point.x - RoundToInt32(origin.x), point.y - RoundToInt32(origin.y)};
}

RCPtr<LControl> LRootWindow::PointerTarget(const PointT<int32_t>& point, PointT<int32_t>& local) {
    // While a control holds the capture it gets every pointer event, at its own coordinates,
    // whatever lies under the pointer.
    if (mCaptureControl) {
        local = RelativeTo(*mCaptureControl, point);
        return mCaptureControl;
    }
    return HitTest(point, local, true);
}

RCPtr<LControl> LRootWindow::HitTest(const PointT<int32_t>& point, PointT<int32_t>& localPoint,
                                     bool updateHover) {
    // localPoint is reset, so a miss reports (0, 0). A null hit still reaches SetHoverControl,
    // which ends the hover when the pointer leaves every control.
    RCPtr<LControl> hit;
    localPoint = {};
    if (mRootControl) {
        const RectT<double>& frame = mRootControl->GetFrame();
        // Starts below every possible z, so the first control hit at any depth can win the
        // comparison.
        int32_t bestZ = INT32_MIN;
        hit = mRootControl->HitTest({point.x - RoundToInt32(frame.x), point.y - RoundToInt32(frame.y)}, true,
                                    localPoint, bestZ);
    }
    if (updateHover) {
        SetHoverControl(hit);
    }
    return hit;
}

void LRootWindow::OnMouseButton(int32_t action, int32_t button, uint32_t modifiers,
                                const PointT<int32_t>& point, int32_t pointerIndex) {
    // The pointer reaches the window whatever its activation: hover over an inactive window,
    // and the click that activates it, are delivered as on any desktop (a window under a modal
    // one gets no input from its host window at all).
    if (mOSServices == nullptr) {
        return;
    }
    // A press or release at a new position is first delivered as a move, so hover and the target's
    // pointer state match the button's point.
    if (point != GetCursorPos()) {
        OnMouseMove(point, modifiers, pointerIndex);
    }
    HideToolTip();
    const uint32_t bit = static_cast<uint32_t>(button);
    // Releases clear the pressed bit and go only to the capture holder; with no capture the
    // release reaches no control.
    if (action == kRelease) {
        if (IsPointerIndex(pointerIndex)) {
            mPressedButtons[pointerIndex] &= ~bit;
        }
        if (!mCaptureControl) {
            return;
        }
        const RCPtr<LControl> target = mCaptureControl;
        const PointT<int32_t> local = RelativeTo(*target, point);
        if (IsDeliveredButton(button)) {
            // Tells the release whether its press was a double click; the bit is dropped
            // afterwards either way.
            const bool doubleClick = (mDoubleClickButtons & bit) != 0;
            target->OnMouseUp(Reuse(mButtonParam, local.x, local.y, modifiers, pointerIndex, button,
                                    doubleClick, GetMouseButtons()));
        }
        mDoubleClickButtons &= ~bit;
        return;
    }
    const bool doubleClick = action == kDoubleClick;
    // A double-click action leaves mPressedButtons as it is.
    if (!doubleClick && IsPointerIndex(pointerIndex)) {
        mPressedButtons[pointerIndex] |= bit;
    }
    PointT<int32_t> local;
    const RCPtr<LControl> target = PointerTarget(point, local);
    if (!target || !IsDeliveredButton(button)) {
        return;
    }
    target->OnMouseDown(Reuse(mButtonParam, local.x, local.y, modifiers, pointerIndex, button, doubleClick,
                              GetMouseButtons()));
    // Remembers, per button bit, whether the current press was a double click, so the matching
    // release can report it.
    if (doubleClick) {
        mDoubleClickButtons |= bit;
    } else {
        mDoubleClickButtons &= ~bit;
    }
}

void LRootWindow::OnMouseMove(const PointT<int32_t>& point, uint32_t modifiers, int32_t pointerIndex) {
    if (mOSServices == nullptr) {
        return;
    }
    PointT<int32_t> local;
    // The hover follows the pointer even while another control holds the capture.
    RCPtr<LControl> target = HitTest(point, local, true);
    // The capture holder receives the move at its own coordinates; the hover has already been
    // updated by the hit test above.
    if (mCaptureControl) {
        target = mCaptureControl;
        local = RelativeTo(*target, point);
    }
    if (target) {
        target->OnMouseMove(Reuse(mMoveParam, local.x, local.y, modifiers, pointerIndex));
    }
}

void LRootWindow::OnMouseWheel(const PointT<int32_t>& point, uint32_t modifiers, int32_t direction) {
    if (mOSServices == nullptr) {
        return;
    }
    HideToolTip();
    PointT<int32_t> local;
    const RCPtr<LControl> target = PointerTarget(point, local);
    if (!target) {
        return;
    }
    // The wheel's point stays in client coordinates.
    const RCPtr<LMouseWheelParam> param = Reuse(mWheelParam, point.x, point.y, modifiers, direction);
    // Directions 2 and above use the horizontal handler.
    const bool horizontal = direction >= 2;
    const int32_t result = horizontal ? target->OnMouseHWheel(param) : target->OnMouseWheel(param);
    // S_FALSE from the target means it did not use the wheel, so the focus control gets the same
    // parameter. This is skipped when the focus control is the target, and the focus control's
    // result is ignored.
    if (result == S_FALSE && mFocusControl && mFocusControl.Get() != target.Get()) {
        const RCPtr<LControl> focus = mFocusControl;
        horizontal ? focus->OnMouseHWheel(param) : focus->OnMouseWheel(param);
    }
}

int32_t LRootWindow::SetHoverControl(const RCPtr<LControl>& control) {
    RCPtr<LControl> hover = control;
    // Nothing is hovered during another control's capture.
    if (mCaptureControl && mCaptureControl.Get() != hover.Get()) {
        hover = nullptr;
    }
    if (hover.Get() == mHoverControl.Get()) {
        return S_OK;
    }
    RCPtr<LControl> owner;
    // The tooltip owner is found by walking up through parents while each defers to its parent's
    // tooltip. An owner with empty text shows nothing, and a hovered capture holder shows no
    // tooltip.
    if (hover && hover.Get() != mCaptureControl.Get()) {
        owner = hover;
        while (owner->UsesParentToolTip() && owner->GetParent() != nullptr) {
            owner = RCPtr<LControl>(owner->GetParent());
        }
        if (owner->GetToolTipText().IsEmpty()) {
            owner = nullptr;
        }
    }
    if (owner.Get() != mToolTipControl.Get()) {
        if (mToolTipControl) {
            mToolTipControl->ShowToolTip(false);
        }
        mToolTipControl = owner;
        if (owner) {
            owner->ShowToolTip(true);
        }
    }
    const PointT<int32_t> cursor = GetCursorPos();
    const RCPtr<LControl> old = mHoverControl;
    mHoverControl = hover;
    // Only a control still in a tree (it has a parent or a root window) gets its leave call. The
    // enter call may then reuse the same hover parameter in place.
    if (old && (old->GetParent() != nullptr || old->GetRootWindow())) {
        const PointT<int32_t> local = RelativeTo(*old, cursor);
        old->OnMouseLeave(Reuse(mHoverParam, local.x, local.y, GetKeyModifiers(), 0));
    }
    if (hover) {
        const PointT<int32_t> local = RelativeTo(*hover, cursor);
        hover->OnMouseEnter(Reuse(mHoverParam, local.x, local.y, GetKeyModifiers(), 0));
    }
    return S_OK;
}

int32_t LRootWindow::SetCaptureControl(const RCPtr<LControl>& control) {
    if (!control) {
        return E_INVALIDARG;
    }
    // A different previous holder is told its capture ended; setting the same control again sends
    // nothing.
    if (mCaptureControl && mCaptureControl.Get() != control.Get()) {
        const RCPtr<LControl> old = mCaptureControl;
        old->OnCaptureEnd();
    }
    mCaptureControl = control;
    return S_OK;
}

int32_t LRootWindow::ReleaseCaptureControl() {
    // Unlike a takeover, releasing does not call OnCaptureEnd.
    mCaptureControl = nullptr;
    return S_OK;
}

void LRootWindow::OnCaptureChanged() {
    if (mCaptureControl) {
        const RCPtr<LControl> holder = mCaptureControl;
        holder->OnCaptureEnd();
        // Clears the slot only if OnCaptureEnd did not hand the capture to another control.
        if (mCaptureControl.Get() == holder.Get()) {
            mCaptureControl = nullptr;
        }
    }
}

uint32_t LRootWindow::GetPressedButtons(int32_t pointerIndex) const {
    return IsPointerIndex(pointerIndex) ? mPressedButtons[pointerIndex] : 0;
}

PointT<int32_t> LRootWindow::GetCursorPos() {
    if (mOSServices == nullptr) {
        return {};
    }
    // The window's own pointer state, from its own events, active or not.
    return mOSServices->GetCursorPos();
}

uint32_t LRootWindow::GetMouseButtons() {
    if (mOSServices == nullptr) {
        return 0;
    }
    return mOSServices->GetMouseButtons();
}

uint32_t LRootWindow::GetKeyModifiers() {
    IApplicationServices& services = GetApplicationServices();
    // Builds the modifier mask from the down state of three keys queried through the application
    // services; the toggled state is ignored.
    uint32_t modifiers = 0;
    bool down = false;
    bool toggled = false;
    services.GetKeyState(17, down, toggled);
    modifiers |= down ? KeyCode::kCtrl : 0;
    services.GetKeyState(16, down, toggled);
    modifiers |= down ? KeyCode::kShift : 0;
    services.GetKeyState(18, down, toggled);
    modifiers |= down ? KeyCode::kAlt : 0;
    return modifiers;
}

CursorHandle LRootWindow::SetCursor(CursorHandle cursor) {
    if (mOSServices == nullptr) {
        return 0;
    }
    // A zero cursor means the arrow cursor named by the application services.
    if (cursor == 0) {
        cursor = GetApplicationServices().GetCursor(u"UI_CURSOR_ARROW");
    }
    return mOSServices->SetCursor(cursor);
}

void LRootWindow::SetTextInputFocus(bool gained, const RCPtr<LControl>&, bool flag) {
    if (mOSServices == nullptr) {
        return;
    }
    // Losing focus always turns text input off; gaining focus turns it on only when flag is set,
    // and otherwise changes nothing.
    if (!gained) {
        mOSServices->EnableTextInput(false, flag);
    } else if (flag) {
        mOSServices->EnableTextInput(true, flag);
    }
}

// ---- keys and focus ----

void LRootWindow::OnKey(const RCPtr<LKeyParam>& key) {
    HideToolTip();
    // Keys go only to the focus control; with no focus or no key parameter they are dropped.
    if (mFocusControl && key) {
        const RCPtr<LControl> focus = mFocusControl;
        focus->OnKey(key);
    }
}

const LHotKeyTable* LRootWindow::GetHotKeyTable() {
    return mHotKeys ? &mHotKeys->GetTable() : nullptr;
}

int32_t LRootWindow::HandleWindowHotKey(const KeyCode& key) {
    return mHotKeys ? mHotKeys->HandleKey(key) : S_FALSE;
}

int32_t LRootWindow::HandleHotKey(const KeyCode& key) {
    // The window's own hot keys come first. Anything they do not handle with S_OK goes to the
    // application-wide handler, and with no list the result is S_FALSE.
    if (mHotKeys && mHotKeys->HandleKey(key) == S_OK) {
        return S_OK;
    }
    IRootWindowList* list = GetRootWindowList();
    return list != nullptr ? list->HandleApplicationHotKey(key) : S_FALSE;
}

void LRootWindow::SaveFocus() {
    // OnSetFocus restores this control later, provided it still belongs to this window.
    mPreviousFocus = mFocusControl;
    mFocusControl = nullptr;
}

void LRootWindow::OnKillFocus() {
    SetHoverControl(nullptr);
    if (mRootControl) {
        const RCPtr<LControl> root = mRootControl;
        root->SetFocus(true);
        root->OnFocusLost();
    }
}

void LRootWindow::OnSetFocus() {
    // Falls back to the root control when nothing was saved or the saved control has left this
    // window's tree.
    if (!mFocusControl && mPreviousFocus &&
        mPreviousFocus->GetRootWindow().Get() == static_cast<IRootWindow*>(this)) {
        const RCPtr<LControl> previous = mPreviousFocus;
        previous->SetFocus(true);
    } else if (mRootControl) {
        const RCPtr<LControl> root = mRootControl;
        root->SetFocus(true);
    }
}

void LRootWindow::CycleFocus(const RCPtr<LKeyParam>& key) {
    // Nothing cycles while the host window is inactive or modal.
    if (mOSServices == nullptr || !mOSServices->IsActive() || mOSServices->IsModal()) {
        return;
    }
    // The Shift bit in the key code cycles backwards; a null key cycles forwards.
    const bool forward = !key || (key->key.GetCode() & KeyCode::kShiftBit) == 0;
    IRootWindowList* list = GetRootWindowList();
    const int32_t count = list != nullptr ? list->GetRootWindowCount() : 1;
    // With one root window, or no list, the cycle stays inside this window's tree.
    if (count <= 1) {
        if (mRootControl) {
            const RCPtr<LControl> root = mRootControl;
            root->OnFocusLost();
            root->SetFocus(forward);
        }
        return;
    }
    // Wraps around the list. With 3 windows, going forward from index 2 lands on 0, and going back
    // from 0 lands on 2. The list is non-null here because count exceeds 1.
    int32_t index = list->IndexOfRootWindow(this) + (forward ? 1 : -1);
    if (index < 0) {
        index = count - 1;
    } else if (index >= count) {
        index = 0;
    }
    LRootWindow* other = list->GetRootWindowAt(index);
    // Nothing happens if the neighbour has no host window or is already active.
    if (other == nullptr || other->GetOSServices() == nullptr || other->GetOSServices()->IsActive()) {
        return;
    }
    other->GetOSServices()->SetFocus();
}

// ---- size, geometry and title ----

void LRootWindow::OnSizeChanged(const PointT<int32_t>& size) {
    // Refreshes mRect before the tree lays itself out at the new size.
    GetRect();
    if (mRootControl) {
        const RCPtr<LControl> root = mRootControl;
        root->OnSizeChanged(size);
    }
}

// Runs the root layout for the proposed size within the work area. The maximum size is applied
// before the minimum, so the minimum wins a conflict. The result is snapped, rounded, and kept to
// at least 1 by 1. Example: with no layout, (0, 5) becomes (1, 5) and the call returns true.
bool LRootWindow::ConstrainSize(PointT<int32_t>& size) {
    PointT<int32_t> result = size;
    if (mRootControl && mRootControl->GetLayout()) {
        const RectT<int32_t> workArea = GetApplicationServices().GetWorkArea();
        const RectT<int32_t> client = GetRect();
        RectT<double> frame;
        LayoutEngine::ComputeFrame(mRootControl->GetLayout().Get(), nullptr,
                                   {Int32ToDouble(workArea.x), Int32ToDouble(workArea.y),
                                    Int32ToDouble(workArea.width), Int32ToDouble(workArea.height)},
                                   {Int32ToDouble(size.x), Int32ToDouble(size.y)},
                                   {Int32ToDouble(client.x), Int32ToDouble(client.y)}, frame);
        PointT<double> position{frame.x, frame.y};
        PointT<double> extent{frame.width, frame.height};
        LayoutEngine::ApplyMaximumSize(*mRootControl, position, extent);
        LayoutEngine::ApplyMinimumSize(*mRootControl, position, extent);
        RectT<double> snapped{position.x, position.y, extent.x, extent.y};
        LayoutEngine::SnapRect(snapped);
        result = {RoundToInt32(snapped.width), RoundToInt32(snapped.height)};
    }
    result.x = std::max(result.x, 1);
    result.y = std::max(result.y, 1);
    const bool changed = result != size;
    size = result;
    return changed;
}

RectT<int32_t> LRootWindow::GetRect() {
    // The host window is queried outside the lock and the results stored under it. The origin
    // always follows the host, but the size changes only when GetClientRect succeeds; without a
    // host window the last stored rectangle is returned.
    if (mOSServices != nullptr) {
        RectT<int32_t> client;
        PointT<int32_t> origin;
        const bool known = mOSServices->GetClientRect(client) == S_OK;
        mOSServices->ClientToScreen(origin);
        CAutoLock lock(mLock);
        mRect.x = origin.x;
        mRect.y = origin.y;
        if (known) {
            mRect.width = client.width;
            mRect.height = client.height;
        }
    }
    CAutoLock lock(mLock);
    return mRect;
}

int32_t LRootWindow::SetRect(const RectT<int32_t>& rect) {
    // The comparison includes the screen origin, so a pure move is not skipped.
    if (rect == GetRect()) {
        return S_OK;
    }
    if (mOSServices != nullptr) {
        mOSServices->SetWindowRect(rect);
    }
    if (mRootControl) {
        const RectT<double>& frame = mRootControl->GetFrame();
        // Repaints the whole tree, since a new size or position can change every control's frame.
        mRootControl->InvalidateRect({0.0, 0.0, frame.width, frame.height}, true);
    }
    return S_OK;
}

void LRootWindow::SetTitle(const WString& title) {
    if (mOSServices != nullptr) {
        mOSServices->SetTitle(title);
    }
}

void LRootWindow::Redraw() {
    const RectT<int32_t> rect = GetRect();
    Invalidate({0, 0, rect.width, rect.height});
    if (mOSServices != nullptr) {
        // Invalidates everything, then asks the host window to paint now rather than on its next
        // pass.
        mOSServices->UpdateNow();
    }
}

// ---- update region and painting ----

void LRootWindow::Invalidate(const RectT<int32_t>& rect) {
    RectT<int32_t> clipped;
    {
        // The client size as last read on the user-interface thread: any thread may invalidate.
        CAutoLock lock(mLock);
        // Popups may reach past the client area, into windows of their own.
        if (mOSServices != nullptr) {
            mOSServices->InvalidatePopups(rect);
        }
        // The far edges are computed in 64 bits so x + width cannot overflow. Example: {-10, 5,
        // 30, 1000} in a 100 by 200 client area clips to {0, 5, 20, 195}. A rectangle that clips
        // to nothing is dropped, though popups have already been told.
        const int64_t left = std::max<int64_t>(rect.x, 0);
        const int64_t top = std::max<int64_t>(rect.y, 0);
        const int64_t right = std::min<int64_t>(static_cast<int64_t>(rect.x) + rect.width, mRect.width);
        const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(rect.y) + rect.height, mRect.height);
        if (right <= left || bottom <= top) {
            return;
        }
        clipped = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
                   static_cast<int32_t>(bottom - top)};
        mUpdateRegion.AddRect(clipped.x, clipped.y, clipped.x + clipped.width, clipped.y + clipped.height);
        // Under the lock: the host window cannot go while it is told.
        if (mOSServices != nullptr) {
            mOSServices->InvalidateRect(clipped);
        }
    }
}

void LRootWindow::DetachOSServices() {
    // Taken under the same lock as Invalidate, so another thread never calls a host window after
    // this returns.
    CAutoLock lock(mLock);
    mOSServices = nullptr;
}

void LRootWindow::TakeUpdateRegion(RectRegion& out) {
    // A pending full repaint is folded in first, so the region handed out covers the whole client
    // area.
    if (mFullRepaint) {
        mFullRepaint = false;
        const RectT<int32_t> rect = GetRect();
        Invalidate({0, 0, rect.width, rect.height});
    }
    CAutoLock lock(mLock);
    out.Clear();
    // The region is moved out and cleared under the lock; later invalidations start a new region.
    out = std::move(mUpdateRegion);
    mUpdateRegion.Clear();
}

void LRootWindow::Paint(RectRegion& region) {
    // Nothing is drawn without a tree, a renderer or a non-empty region.
    if (!mRootControl || !mRenderer || region.IsEmpty()) {
        return;
    }
    const LRenderContextInfo* context = mRenderer->GetCurrentContext();
    if (context != nullptr && !context->GetSavedStates().empty()) {
        // The target is being painted already: paint everything again later instead.
        if (mOSServices != nullptr) {
            mOSServices->InvalidateAll();
        }
        return;
    }
    const RectT<double>& frame = mRootControl->GetFrame();
    // Clips to the root frame, narrowed to the bounding box of the region when it has one.
    RectT<double> clip = frame;
    RegionRect bounds;
    if (region.GetBounds(bounds)) {
        clip = Intersect(
            clip, {Int32ToDouble(bounds.left), Int32ToDouble(bounds.top),
                   Int32ToDouble(bounds.right - bounds.left), Int32ToDouble(bounds.bottom - bounds.top)});
    }
    CAutoClip scope(mRenderer, {0.0, 0.0, clip.x + clip.width, clip.y + clip.height}, clip, nullptr, true);
    PaintControl(mRootControl, region, false);
}

void LRootWindow::PaintControl(const RCPtr<LControl>& control, const RectRegion& region, bool deferred) {
    // A list of this call's own: the listed controls' passes collect lists of their own.
    RCPtrArray<LControl, 1, 0> unclipped;
    // The control draws into the region and collects in unclipped the controls to be drawn after
    // it.
    control->Paint(mRenderer, region, unclipped, deferred);
    const uint32_t count = unclipped.GetCount();
    if (count == 0) {
        return;
    }
    std::vector<RCPtr<LControl>> ordered;
    ordered.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        ordered.push_back(unclipped.GetAt(i));
    }
    // Stable sort by ascending z order, treating a missing layout as z 0. Higher z is drawn later,
    // on top, and equal z keeps the order collected.
    std::stable_sort(ordered.begin(), ordered.end(), [](const RCPtr<LControl>& a, const RCPtr<LControl>& b) {
        const int32_t za = a->GetLayout() ? a->GetLayout()->zOrder : 0;
        const int32_t zb = b->GetLayout() ? b->GetLayout()->zOrder : 0;
        return za < zb;
    });
    for (const RCPtr<LControl>& listed : ordered) {
        // Each listed control recurses into PaintControl with deferred set, so nested lists are
        // handled at every depth.
        PaintDeferredControl(listed, region, {0, 0});
    }
}

void LRootWindow::PaintDeferredControl(const RCPtr<LControl>& control, const RectRegion& region,
                                       const PointT<int32_t>& origin) {
    // Clipped to the control's rectangle in the window (moved by the origin of the surface drawn
    // on), drawn from its parent's content origin (where a control's frame is measured), at the
    // control's opacity.
    const PointT<double> position = control->GetRectInWindow();
    const RectT<double>& frame = control->GetFrame();
    // Example: position (10.4, 20.6), origin (5, 5) and a 40 by 30 frame give the clip {5, 16, 40,
    // 30}.
    const RectT<double> rect{Int32ToDouble(RoundToInt32(position.x) - origin.x),
                             Int32ToDouble(RoundToInt32(position.y) - origin.y), frame.width, frame.height};
    CAutoClip clipScope(mRenderer, rect, rect, nullptr, true);
    RenderState& state = CurrentRenderState(*mRenderer);
    // Every deferred control starts with its own opacity and no stencil, whatever its parent's
    // pass left in the state.
    state.opacity = control->GetOpacity();
    state.hasStencil = false;
    state.stencil = nullptr;
    ClipRecord from;
    from.flavor = 2;
    from.origin = {-frame.x, -frame.y};
    CAutoClip originScope(mRenderer, from);
    PaintControl(control, region, true);
}

// ---- popup windows ----

bool LRootWindow::GetPopupArea(RectT<int32_t>& area) {
    return mOSServices != nullptr && mOSServices->GetPopupArea(area);
}

int32_t LRootWindow::ShowPopupWindow(const RCPtr<LControl>& control, const RectT<int32_t>& rect) {
    if (mOSServices == nullptr) {
        // Without a host window no popup can be shown.
        return E_NOTIMPL;
    }
    return mOSServices->ShowPopupWindow(control, rect);
}

void LRootWindow::HidePopupWindow(const LControl* control) {
    if (mOSServices != nullptr) {
        mOSServices->HidePopupWindow(control);
    }
}

void LRootWindow::PaintPopup(const RCPtr<LControl>& control, const PointT<int32_t>& origin) {
    if (!control || !mRenderer) {
        return;
    }
    // The popup window shows the popup's part of this window's coordinates, drawn as the
    // deferred pass of the window would draw it, moved by the popup window's origin; the region
    // is in the popup window's own pixels: all of it.
    const RectT<double>& frame = control->GetFrame();
    RectRegion region;
    // Covers the control's whole frame, so the popup window is always fully redrawn.
    region.AddRect(0, 0, RoundToInt32(frame.width), RoundToInt32(frame.height));
    PaintDeferredControl(control, region, origin);
}

// ---- close and queue ----

int32_t LRootWindow::RequestClose(int32_t result) {
    // Only records the result; ProcessQueue ends the modal run after the queue has run. Without a
    // host window this returns E_FAIL.
    if (mOSServices == nullptr) {
        return E_FAIL;
    }
    mCloseResult = result;
    mClosePending = true;
    return S_OK;
}

void LRootWindow::OnCloseRequest() {
    // A dialog's close box is its Cancel: the dialog's listeners may still veto it.
    if (auto* dialog = dynamic_cast<LDialog*>(mRootControl.Get())) {
        const RCPtr<LControl> hold(dialog);
        // 2 is the same value OSWindow returns as kModalCancelResult when a quit ends a modal run.
        dialog->EndDialog(2);
        return;
    }
    if (mOSServices != nullptr) {
        // Any other window closes with result 0.
        mCloseResult = 0;
        mClosePending = true;
    }
}

bool LRootWindow::ProcessQueue(bool idle) {
    // Keeps this window alive while handlers run, even if one drops the last outside reference.
    const RCPtr<LRootWindow> hold(this);
    const bool more = LNotificationQueue::ProcessQueue(idle);
    // A close requested during the queue run is acted on only after the whole queue has been
    // processed.
    if (mClosePending) {
        mClosePending = false;
        if (mOSServices != nullptr) {
            mOSServices->EndModal(mCloseResult);
        }
    }
    return more;
}

}  // namespace QV
