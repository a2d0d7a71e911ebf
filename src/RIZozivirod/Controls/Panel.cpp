/*
 * Passes keys that no control inside handled up through the tree of panels and walks Tab focus
 * through a panel's children. Initialize binds a handler to the parent's "NID_SIBLING_KEY" offers,
 * but only when there is a parent. ReceiveNotification gives that handler the first look at each
 * notification, and UnregisterForNotification removes a binding from both the handler and the
 * base. Both the unprocessed-key and navigation walks add each panel they leave to the key
 * parameter's path. The parent then reads the last entry of that path as the child the key came
 * from.
 */
#include "RIZozivirod/Controls/Panel.h"

#include "RIZozivirod/ControlBase/KeyParam.h"

namespace QV {

LPanel::LPanel(const RCPtr<LControl>& parent, const WString& name) : LScrollView(parent, name) {}

LPanel::~LPanel() = default;

int32_t LPanel::Initialize() {
    const int32_t result = LScrollView::Initialize();
    // A root panel registers nothing, so mPanelHandler stays null and the notification paths below
    // skip it.
    if (result < 0 || GetParent() == nullptr) {
        return result;
    }
    mPanelHandler = LNotificationHandler<LPanel>::Create(this);
    const int32_t registered = mPanelHandler->AddHandler(
        &LPanel::OnSiblingKey, RCPtr<LNotificationDistributor>(GetParent()), u"NID_SIBLING_KEY", 0);
    // A negative registration becomes E_FAIL, and any other result becomes S_OK, so a positive
    // code from the base is not passed on.
    return registered < 0 ? E_FAIL : S_OK;
}

void LPanel::ReceiveNotification(const RCPtr<LNotificationDistributor>& sender,
                                 const RCPtr<LNotification>& notification) {
    if (!IsCreated()) {
        return;
    }
    // A nonzero answer from the handler means it took the notification, and the view handlers
    // never see it.
    if (mPanelHandler && mPanelHandler->HandleNotification(sender, notification) != 0) {
        return;
    }
    DeliverToViewHandlers(sender, notification);
}

int32_t LPanel::UnregisterForNotification(const RCPtr<LNotificationDistributor>& distributor,
                                          const WChar* name) {
    if (mPanelHandler) {
        mPanelHandler->RemoveHandler(distributor, name);
    }
    return LScrollView::UnregisterForNotification(distributor, name);
}

int32_t LPanel::OnSiblingKey(const RCPtr<LNotificationDistributor>&,
                             const RCPtr<LNotification>& notification) {
    // A notification without a parameter is still reported as handled (1).
    RCPtr<LSiblingKeyParam> payload = notification ? notification->GetParam() : nullptr;
    if (!payload) {
        return 1;
    }
    RCPtr<LKeyParam> key = LKeyParam::Create(payload->key, true);
    // The parent that made the offer reads the answer from the payload's result, not from this
    // method's return value.
    payload->result = SendSiblingKey(key);
    return 1;
}

void LPanel::HandleUnprocessedKey(const RCPtr<LKeyParam>& param) {
    // The key climbs further only when SendSiblingKey returns exactly 1; any other result ends its
    // walk here.
    if (!param || SendSiblingKey(param) != 1) {
        return;
    }
    if (LControl* parent = GetParent()) {
        param->path.Add(RCPtr<LControl>(this));
        parent->HandleUnprocessedKey(param);
        return;
    }
    // At the top of the tree the key is a shortcut or nothing: the window's and the
    // application's bindings.
    OfferToHotKeys(param);
}

void LPanel::HandleNavigationKey(const RCPtr<LKeyParam>& param) {
    if (!param) {
        return;
    }
    // Keeps this panel alive while focus changes run code that may release it.
    RCPtr<LControl> hold(this);
    // A Ctrl-modified key skips the walk inside this panel and goes straight up.
    if ((param->key.GetCode() & KeyCode::kCtrlBit) == 0) {
        const bool backward = (param->key.GetCode() & KeyCode::kShiftBit) != 0;
        RCPtr<LControl> origin;
        // The last path entry is the child the key left; with an empty path the search starts from
        // a null origin.
        if (param->path.GetCount() != 0) {
            origin = param->path.GetAt(param->path.GetCount() - 1);
        }
        RCPtr<LControl> candidate = GetNextTabStop(origin, backward);
        while (candidate && candidate.Get() != origin.Get()) {
            if (candidate->CanTakeFocusOrHasFocusableDescendant()) {
                candidate->SetFocus(!backward);
                return;
            }
            // An origin that is hidden or disabled may never come back from GetNextTabStop, so the
            // loop takes the visited candidate as its stopping point instead.
            if (!origin || !origin->IsVisible(true) || !origin->IsEnabled(true)) {
                origin = candidate;
            }
            candidate = GetNextTabStop(candidate, backward);
        }
    }
    // This panel becomes the origin that the parent reads from the path.
    param->path.Add(hold);
    if (LControl* parent = GetParent()) {
        parent->HandleNavigationKey(param);
        return;
    }
    // At the top the walk came round to the child the key left: Tab past its last stop wraps to
    // its first one (Shift+Tab past its first to its last).
    if ((param->key.GetCode() & KeyCode::kCtrlBit) == 0 && param->path.GetCount() >= 2) {
        // The last entry is this panel itself, so the entry before it is the child of this root
        // that the key left.
        const RCPtr<LControl> origin = param->path.GetAt(param->path.GetCount() - 2);
        if (origin && origin->GetParent() == this && origin->HasFocusableDescendant()) {
            origin->OnFocusLost();
            origin->SetFocus((param->key.GetCode() & KeyCode::kShiftBit) == 0);
        }
    }
}

// In a nested panel, a step that would wrap around the tab order returns null, so Tab leaves the
// panel. With tab indices 0, 1 and 2, a forward step from 2 comes back as 0, and since 0 <= 2 the
// result is null. A root panel keeps the wrap.
RCPtr<LControl> LPanel::GetNextTabStop(const RCPtr<LControl>& child, bool backward) {
    RCPtr<LControl> next = LControl::GetNextTabStop(child, backward);
    if (GetParent() != nullptr && next) {
        const int32_t current = FindChildIndex(child.Get(), kOrderTab);
        const int32_t found = FindChildIndex(next.Get(), kOrderTab);
        if (!backward ? found <= current : current <= found) {
            return nullptr;
        }
    }
    return next;
}

}  // namespace QV
