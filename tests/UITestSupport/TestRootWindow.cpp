/*
 * Implements a test double of the root window interface, along with an event driver and a
 * notification recorder. The window holds a control tree and records every invalidated rectangle
 * into an update region. It tracks the focus, hover and capture controls and paints the tree onto
 * a renderer. ControlEventDriver routes pointer moves, presses and releases through the window's
 * HitTest, button state and capture control, so hover and capture calls reach controls in that
 * order. NotificationRecorder registers for named notifications and appends each name and
 * parameter as it arrives.
 */
#include "UITestSupport/TestRootWindow.h"

#include <algorithm>
#include <climits>

#include "RIZozivirod/ControlBase/PointerParams.h"
#include "RIZozivirod/Renderer/Renderer.h"

namespace QV {

RCPtr<TestRootWindow> TestRootWindow::Create(const RectT<int32_t>& clientRect) {
    return RCPtr<TestRootWindow>(new TestRootWindow(clientRect));
}

void TestRootWindow::SetRootControl(const RCPtr<LControl>& control) {
    mRootControl = control;
    if (control) {
        // The tree gets this window as its root before it is laid out, filling the client area
        // from the origin.
        control->SetRootWindow(RCPtr<IRootWindow>(this));
        control->SetRect({0, 0}, {Int32ToDouble(mRect.width), Int32ToDouble(mRect.height)});
    }
}

void TestRootWindow::Detach() {
    // The local copy keeps the tree alive through Close after mRootControl is cleared.
    RCPtr<LControl> root = mRootControl;
    mFocusControl = nullptr;
    mPreviousFocus = nullptr;
    mHoverControl = nullptr;
    mCaptureControl = nullptr;
    mRootControl = nullptr;
    if (root) {
        root->Close();
    }
    // These are cleared again after Close, so no control that Close set as focus, hover or capture
    // is kept.
    mFocusControl = nullptr;
    mPreviousFocus = nullptr;
    mHoverControl = nullptr;
    mCaptureControl = nullptr;
    UnregisterAllClients();
}

void TestRootWindow::Paint(const RCPtr<LRenderer>& renderer, const RectRegion& region) {
    if (!mRootControl) {
        return;
    }
    // The first pass paints the tree and collects into this array the controls that are painted on
    // their own afterwards.
    RCPtrArray<LControl, 1, 0> unclipped;
    mRootControl->Paint(renderer, region, unclipped, false);
    std::vector<RCPtr<LControl>> ordered;
    for (uint32_t i = 0; i < unclipped.GetCount(); ++i) {
        ordered.push_back(unclipped.GetAt(i));
    }
    // A stable sort keeps the collected order among equal Z values, so two controls with zOrder 0
    // paint in the order the first pass gave them.
    std::stable_sort(ordered.begin(), ordered.end(), [](const RCPtr<LControl>& a, const RCPtr<LControl>& b) {
        return a->GetLayout()->zOrder < b->GetLayout()->zOrder;
    });
    for (const RCPtr<LControl>& control : ordered) {
        // The control paints at its frame: put the origin where its parent's content starts.
        const PointT<double> position = control->GetRectInWindow();
        renderer->PushState();
        // Example: a control at window position (110, 50) with frame origin (10, 20) gets origin
        // (100, 30), so painting at its frame lands at (110, 50).
        renderer->PushOrigin({position.x - control->GetFrame().x, position.y - control->GetFrame().y});
        RCPtrArray<LControl, 1, 0> nested;
        control->Paint(renderer, region, nested, true);
        renderer->PopState();
        renderer->PopState();
    }
}

uint32_t TestRootWindow::GetIdleRegistrationCount() const {
    RCPtr<LNotificationClientPool> pool = FindClientPool(GetNotificationID(u"NID_IDLE"));
    return pool ? pool->GetCount() : 0;
}

uint32_t TestRootWindow::SendIdle() {
    // The count is read before Notify, so registrations added or removed by handlers during the
    // pass don't change the returned number.
    const uint32_t count = GetIdleRegistrationCount();
    Notify(LNotification::Create(u"NID_IDLE"));
    return count;
}

void TestRootWindow::ClearInvalidated() {
    mInvalidated.clear();
    mUpdateRegion.Clear();
}

RCPtr<LControl> TestRootWindow::HitTest(const PointT<int32_t>& point, PointT<int32_t>& localPoint,
                                        bool updateHover) {
    RCPtr<LControl> hit;
    // A miss leaves localPoint at (0, 0).
    localPoint = {};
    if (mRootControl) {
        // INT32_MIN as the starting best Z lets any control hit win.
        int32_t bestZ = INT32_MIN;
        const RectT<double>& frame = mRootControl->GetFrame();
        // The point is shifted by the root's rounded frame origin, which SetRootControl puts at
        // (0, 0).
        hit = mRootControl->HitTest({point.x - RoundToInt32(frame.x), point.y - RoundToInt32(frame.y)}, true,
                                    localPoint, bestZ);
    }
    if (updateHover) {
        SetHoverControl(hit);
    }
    return hit;
}

void TestRootWindow::SetFocusControl(const RCPtr<LControl>& control) {
    mFocusControl = control;
}

void TestRootWindow::SaveFocus() {
    ++mSaveFocusCount;
    // Focus moves into the saved slot and is cleared. A second call in a row saves null over the
    // first saved control.
    mPreviousFocus = mFocusControl;
    mFocusControl = nullptr;
}

void TestRootWindow::CycleFocus(const RCPtr<LKeyParam>&) {}

int32_t TestRootWindow::SetCaptureControl(const RCPtr<LControl>& control) {
    // Null is refused and the capture is left unchanged; ReleaseCaptureControl is the only way to
    // clear it.
    if (!control) {
        return E_INVALIDARG;
    }
    mCaptureControl = control;
    return S_OK;
}

int32_t TestRootWindow::ReleaseCaptureControl() {
    mCaptureControl = nullptr;
    return S_OK;
}

int32_t TestRootWindow::SetHoverControl(const RCPtr<LControl>& control) {
    // Setting the same control again fires no leave and enter pair.
    if (control.Get() == mHoverControl.Get()) {
        return S_OK;
    }
    RCPtr<LControl> old = mHoverControl;
    mHoverControl = control;
    // One parameter at the cursor position serves both calls, and the old control is left before
    // the new one is entered.
    RCPtr<LPointWithModifiersParam> param(new LPointWithModifiersParam(mCursorPos.x, mCursorPos.y, 0, 0));
    if (old) {
        old->OnMouseLeave(param);
    }
    if (control) {
        control->OnMouseEnter(param);
    }
    return S_OK;
}

void TestRootWindow::Invalidate(const RectT<int32_t>& rect) {
    mInvalidated.push_back(rect);
    // AddRect takes edges, so {10, 20, 30, 40} adds left 10, top 20, right 40, bottom 60.
    mUpdateRegion.AddRect(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height);
}

void TestRootWindow::Redraw() {
    Invalidate({0, 0, mRect.width, mRect.height});
    if (mRedrawPainter) {
        // The region is taken and cleared before painting, so invalidations made while painting
        // gather for the next pass.
        RectRegion region = std::move(mUpdateRegion);
        mUpdateRegion.Clear();
        mRedrawPainter(region);
    }
}

CursorHandle TestRootWindow::SetCursor(CursorHandle cursor) {
    const CursorHandle previous = mCursor;
    mCursor = cursor;
    return previous;
}

int32_t TestRootWindow::SetRect(const RectT<int32_t>& rect) {
    if (rect == mRect) {
        return S_OK;
    }
    mRect = rect;
    if (mRootControl) {
        // The whole root frame is invalidated, but the root is not resized to the new rectangle.
        mRootControl->InvalidateRect({0, 0, mRootControl->GetFrame().width, mRootControl->GetFrame().height},
                                     true);
    }
    return S_OK;
}

RCPtr<LControl> ControlEventDriver::MoveTo(int32_t x, int32_t y) {
    mWindow->SetCursorPosForTest({x, y});
    PointT<int32_t> local;
    return mWindow->HitTest({x, y}, local, true);
}

RCPtr<LControl> ControlEventDriver::Press(int32_t button) {
    // The button bit is set before the hit test, so controls see it through GetMouseButtons.
    mWindow->SetMouseButtonsForTest(mWindow->GetMouseButtons() | static_cast<uint32_t>(button));
    PointT<int32_t> local;
    RCPtr<LControl> target = mWindow->HitTest(mWindow->GetCursorPos(), local, true);
    // The control is returned only when OnCaptureStart returns 0.
    if (target && target->OnCaptureStart(button, local.x, local.y) == 0) {
        return target;
    }
    return nullptr;
}

void ControlEventDriver::Release(int32_t button) {
    mWindow->SetMouseButtonsForTest(mWindow->GetMouseButtons() & ~static_cast<uint32_t>(button));
    RCPtr<LControl> capture = mWindow->GetCaptureControl();
    // Example: after pressing 1 and 2, releasing 1 leaves buttons at 2, and the capture stays.
    if (capture && mWindow->GetMouseButtons() == 0) {
        capture->OnCaptureEnd();
    }
}

int32_t ControlEventDriver::FocusWindow() {
    const RCPtr<LControl>& root = mWindow->GetRootControl();
    return root ? root->SetFocus(true) : E_FAIL;
}

RCPtr<NotificationRecorder> NotificationRecorder::Create(const RCPtr<LNotificationDistributor>& source,
                                                         std::initializer_list<const char16_t*> names) {
    RCPtr<NotificationRecorder> recorder(new NotificationRecorder());
    for (const char16_t* name : names) {
        recorder->RegisterForNotification(source, name, 0);
    }
    return recorder;
}

void NotificationRecorder::ReceiveNotification(const RCPtr<LNotificationDistributor>&,
                                               const RCPtr<LNotification>& notification) {
    // Names and parameters stay index-aligned, one entry each per notification.
    mNames.emplace_back(GetNotificationName(notification->GetID()).GetString());
    mParams.push_back(notification->GetParam());
    if (onReceive) {
        onReceive(mNames.back(), notification->GetParam().Get());
    }
}

void NotificationRecorder::Clear() {
    mNames.clear();
    mParams.clear();
}

}  // namespace QV
