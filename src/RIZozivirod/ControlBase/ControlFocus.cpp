/*
 * Manages keyboard focus over a tree of controls and routes sibling key notifications in tab
 * order. Each control keeps two flags: mHasFocus marks the control holding focus, and
 * mContainsFocus marks each ancestor on its path. SetFocus sets the holder and calls
 * SetContainsFocus up the parent chain, while OnFocusLost clears the flags down the chain of focus
 * children. A control with a focusable descendant never takes focus itself; SetFocus passes focus
 * down to the current focus child, or to the first or last eligible child in tab order.
 * SortByTabOrder orders notification clients around the key's source, and SendSiblingKey delivers
 * the key until a client reports a result of zero.
 */
#include <algorithm>
#include <climits>
#include <vector>

#include "RIZozivirod/ControlBase/Control.h"
#include "RIZozivirod/ControlBase/KeyParam.h"

namespace QV {

// With recursive set, walks from this control up through its parents and returns true if any of
// them has mNotFocusable. The walk stops after checking the first control marked mFocusScopeRoot,
// so flags above a focus scope do not reach inside it.
bool LControl::IsNotFocusable(bool recursive) const {
    if (!recursive) {
        return mNotFocusable;
    }
    for (const LControl* control = this; control != nullptr; control = control->mParent) {
        if (control->mNotFocusable) {
            return true;
        }
        if (control->mFocusScopeRoot) {
            break;
        }
    }
    return false;
}

// Eligible only when visible, enabled, under an enabled parent chain, not marked not focusable,
// and with no focusable descendant, because such a container hands focus to a descendant instead.
// A scope root or a parentless control ignores its ancestors' not-focusable flags.
bool LControl::CanTakeFocus() {
    if (!IsVisible(true) || !IsEnabled(false)) {
        return false;
    }
    if (mParent != nullptr && !mParent->IsEnabled(true)) {
        return false;
    }
    if (HasFocusableDescendant() || mNotFocusable) {
        return false;
    }
    return mParent == nullptr || mFocusScopeRoot || !mParent->IsNotFocusable(true);
}

// Makes the same checks as CanTakeFocus, except that a focusable descendant makes the answer true
// instead of false.
bool LControl::CanTakeFocusOrHasFocusableDescendant() {
    if (!IsVisible(true) || !IsEnabled(false) || (mParent != nullptr && !mParent->IsEnabled(true))) {
        return false;
    }
    if (HasFocusableDescendant()) {
        return true;
    }
    if (mNotFocusable) {
        return false;
    }
    return mParent == nullptr || mFocusScopeRoot || !mParent->IsNotFocusable(true);
}

bool LControl::HasFocusableDescendant() {
    if (!IsVisible(true) || !IsEnabled(false) || (mParent != nullptr && !mParent->IsEnabled(true)) ||
        mNotFocusable) {
        return false;
    }
    // Mutually recursive with CanTakeFocusOrHasFocusableDescendant, so the visible, enabled
    // subtree below may be walked. The first eligible child ends the walk.
    for (uint32_t i = mChildren.GetCount(); i-- > 0;) {
        RCPtr<LControl> child = mChildren.GetAt(i, kOrderCreation);
        if (child->CanTakeFocusOrHasFocusableDescendant()) {
            return true;
        }
    }
    return false;
}

void LControl::SetNotFocusable(bool notFocusable) {
    if (!mLayout) {
        mLayout = LLayoutDescriptor::Create();
    }
    // The sign of tabStop mirrors the flag, with negative meaning not focusable. The call returns
    // early only when both the flag and the sign already match.
    const bool signAgrees = (mLayout->tabStop < 0) == notFocusable;
    if (mNotFocusable == notFocusable && signAgrees) {
        return;
    }
    // Held because the focus changes below may release the last reference to this control.
    RCPtr<LControl> hold = Self();
    mNotFocusable = notFocusable;
    if (!signAgrees) {
        // Flips the sign and keeps the magnitude, so the tab position survives a round trip. Zero
        // has no sign, so it becomes -1. Example: tabStop 3 made not focusable becomes -3 and
        // later 3 again, while tabStop 0 becomes -1 and later 1.
        mLayout->tabStop = mLayout->tabStop == 0 ? -1 : -mLayout->tabStop;
    }
    if (mParent != nullptr) {
        // The tab stop changed, so the parent's child ordering is marked stale.
        mParent->mChildren.MarkStale();
    }
    // If the parent holds focus itself, focus moves down to this newly eligible control. A focused
    // control that becomes not focusable gives focus back to its parent.
    if (mParent != nullptr && mParent->mHasFocus && CanTakeFocusOrHasFocusableDescendant()) {
        SetFocus(true);
    } else if (notFocusable && mHasFocus && mParent != nullptr) {
        mParent->SetFocus(true);
    }
}

RCPtr<LControl> LControl::GetFocusChild() {
    // Checks children from the last in creation order, and the first one found carrying either
    // flag is returned.
    for (uint32_t i = mChildren.GetCount(); i-- > 0;) {
        const RCPtr<LControl>& child = mChildren.GetAt(i, kOrderCreation);
        if (child->mHasFocus || child->mContainsFocus) {
            return child;
        }
    }
    return nullptr;
}

RCPtr<LControl> LControl::GetFirstFocusable() {
    if (mChildren.GetCount() == 0) {
        return nullptr;
    }
    const RCPtr<LControl> first = mChildren.GetAt(0, kOrderTab);
    RCPtr<LControl> candidate = first;
    // Walks the tab ring from tab index 0 through GetNextTabStop, which skips hidden or disabled
    // children. Arriving back at the start, or a null step, means no child is eligible.
    while (candidate) {
        if (candidate->CanTakeFocusOrHasFocusableDescendant()) {
            return candidate;
        }
        candidate = GetNextTabStop(candidate, false);
        if (candidate.Get() == first.Get()) {
            return nullptr;
        }
    }
    return nullptr;
}

RCPtr<LControl> LControl::GetLastFocusable() {
    if (mChildren.GetCount() == 0) {
        return nullptr;
    }
    const RCPtr<LControl> last = mChildren.GetAt(mChildren.GetCount() - 1, kOrderTab);
    RCPtr<LControl> candidate = last;
    while (candidate) {
        if (candidate->CanTakeFocusOrHasFocusableDescendant()) {
            return candidate;
        }
        // Makes the same walk backward, starting from the last tab index.
        candidate = GetNextTabStop(candidate, true);
        if (candidate.Get() == last.Get()) {
            return nullptr;
        }
    }
    return nullptr;
}

RCPtr<LControl> LControl::GetNextTabStop(const RCPtr<LControl>& child, bool backward) {
    if (!child || child->mParent != this) {
        return nullptr;
    }
    const int32_t count = static_cast<int32_t>(mChildren.GetCount());
    const int32_t at = FindChildIndex(child.Get(), kOrderTab);
    if (at < 0) {
        return nullptr;
    }
    auto usable = [](LControl& control) { return control.IsVisible(true) && control.IsEnabled(true); };
    // Stepping by count - 1 modulo count moves backward. Example: with 4 children at index 0, (0 +
    // 3) % 4 gives 3. With a single child the first step lands on itself, and that child is
    // returned only if it is usable.
    const int32_t step = backward ? count - 1 : 1;
    int32_t index = (at + step) % count;
    if (index == at) {
        return usable(*child) ? child : nullptr;
    }
    // The starting child is never returned from this loop, and a full circle without a usable
    // sibling gives null.
    while (index != at) {
        const RCPtr<LControl>& candidate = mChildren.GetAt(static_cast<uint32_t>(index), kOrderTab);
        if (usable(*candidate)) {
            return candidate;
        }
        index = (index + step) % count;
    }
    return nullptr;
}

// Called on a parent when child gains or passes up focus. If focus was already inside this
// control, the other child still on the old focus path is told it lost focus, and its result is
// returned.
bool LControl::SetContainsFocus(LControl* child) {
    if (mContainsFocus) {
        for (uint32_t i = mChildren.GetCount(); i-- > 0;) {
            RCPtr<LControl> other = mChildren.GetAt(i, kOrderCreation);
            if (other.Get() != child && (other->mHasFocus || other->mContainsFocus)) {
                return other->OnFocusLost();
            }
        }
        return true;
    }
    mContainsFocus = true;
    // Focus is moving from this control down into a child. Ancestors already contain focus, so the
    // walk up stops here.
    if (mHasFocus) {
        mHasFocus = false;
        UpdateConditions();
        return true;
    }
    bool succeeded = true;
    // Otherwise marks each ancestor in turn, stopping at the first one that already contains
    // focus.
    if (mParent != nullptr) {
        succeeded = mParent->SetContainsFocus(this);
    }
    UpdateConditions();
    return succeeded;
}

int32_t LControl::SetFocus(bool forward) {
    RCPtr<LControl> hold = Self();
    RCPtr<IRootWindow> window = GetRootWindow();
    // A current holder whose AcceptsInput returns false keeps the focus; the base AcceptsInput
    // returns true.
    if (!mHasFocus && window) {
        RCPtr<LControl> holder = window->GetFocusControl();
        if (holder && !holder->AcceptsInput()) {
            return E_FAIL;
        }
    }
    const bool canTake = CanTakeFocus();
    if (mHasFocus && canTake) {
        return S_OK;
    }
    const bool focusableDescendant = HasFocusableDescendant();
    // Containers pass focus down. It goes first back to the child already on the focus path if
    // that child is still eligible. Otherwise it goes to the first (forward) or last (backward)
    // eligible child in tab order, and the recursion continues until a leaf takes it.
    if (focusableDescendant) {
        if (mContainsFocus) {
            RCPtr<LControl> focusChild = GetFocusChild();
            if (!focusChild) {
                return E_FAIL;
            }
            if (focusChild->CanTakeFocusOrHasFocusableDescendant()) {
                return focusChild->SetFocus(forward);
            }
        }
        RCPtr<LControl> target = forward ? GetFirstFocusable() : GetLastFocusable();
        return target ? target->SetFocus(forward) : E_FAIL;
    }
    if (canTake) {
        int32_t result = S_OK;
        // Newly focused from outside: ancestors are marked by SetContainsFocus, which also tells
        // the old focus path that it lost focus.
        if (!mContainsFocus) {
            mHasFocus = true;
            if (mParent != nullptr) {
                result = mParent->SetContainsFocus(this) ? S_OK : E_FAIL;
            }
        } else {
            // Focus is moving up from a descendant to this control. The old focus child is told it
            // lost focus, and a missing child or a failed handoff gives E_FAIL.
            mHasFocus = true;
            mContainsFocus = false;
            RCPtr<LControl> focusChild = GetFocusChild();
            result = focusChild && focusChild->OnFocusLost() ? S_OK : E_FAIL;
        }
        if (window) {
            window->SetFocusControl(hold);
        }
        UpdateConditions();
        return result;
    }
    // This control cannot take focus. If it is focused, the call fails. Otherwise focus goes to
    // the top-level control, but 1 is returned with no change when the top level is not on the
    // focus path at all.
    RCPtr<LControl> top = GetTopLevelControl();
    if (mHasFocus || !top) {
        return E_FAIL;
    }
    if (!top->mHasFocus && !top->mContainsFocus) {
        return 1;
    }
    if (top.Get() == this) {
        return E_FAIL;
    }
    return top->SetFocus(true);
}

// Clears focus down the path. The holder clears its flag and has the root window save focus. A
// container clears mContainsFocus and recurses into its focus child, returning false if it has
// none.
bool LControl::OnFocusLost() {
    RCPtr<LControl> hold = Self();
    if (mHasFocus) {
        mHasFocus = false;
        UpdateConditions();
        if (RCPtr<IRootWindow> window = GetRootWindow()) {
            window->SaveFocus();
        }
        return true;
    }
    mContainsFocus = false;
    RCPtr<LControl> focusChild = GetFocusChild();
    const bool handled = focusChild && focusChild->OnFocusLost();
    UpdateConditions();
    return handled;
}

bool LControl::AcceptsInput() {
    return true;
}

// Fills out with indexes into registrations in delivery order, relative to the key's source, which
// is the last control of param->path.
int32_t LControl::SortByTabOrder(const RCPtr<LKeyParam>& param,
                                 const RCPtrArray<LNotificationClient, 1, 0>& registrations,
                                 Array<uint32_t>& out) {
    struct Entry {
        uint32_t index;
        int64_t key;
        bool focusable;
    };
    LControl* from = nullptr;
    if (param && param->path.GetCount() != 0) {
        from = param->path.GetAt(param->path.GetCount() - 1).Get();
    }
    int64_t counter = INT32_MIN;
    std::vector<Entry> entries;
    for (uint32_t i = 0; i < registrations.GetCount(); ++i) {
        Entry entry{i, 0, false};
        RCPtr<LControl> control = registrations.GetAt(i);
        if (control) {
            entry.focusable = !control->mNotFocusable;
            // Children of this control are keyed by tab index. Other clients and null entries get
            // keys counting up from INT32_MIN, so they sort before every child and keep their
            // registration order.
            const int32_t position = control->mParent == this ? FindChildIndex(control.Get(), kOrderTab) : -1;
            entry.key = position >= 0 ? position : counter++;
        } else {
            entry.key = counter++;
        }
        entries.push_back(entry);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.key < b.key; });
    // Leading entries that are not focusable, null clients included, go first in their sorted
    // order.
    size_t first = 0;
    while (first < entries.size() && !entries[first].focusable) {
        out.Add(entries[first].index);
        ++first;
    }
    const int32_t fromPosition =
        from != nullptr && from->mParent == this ? FindChildIndex(from, kOrderTab) : -1;
    // The rest is rotated to begin after the source's tab position. Example: with focusable
    // children at tab indexes 0 to 3 and the source at 1, split stops at 2, so out is 2, 3, 0, 1.
    // When the source is not a child, fromPosition is -1, so the split passes the non-child keys
    // and children come out first.
    size_t split = first;
    while (split < entries.size() && entries[split].key <= fromPosition) {
        ++split;
    }
    for (size_t i = split; i < entries.size(); ++i) {
        out.Add(entries[i].index);
    }
    for (size_t i = first; i < split; ++i) {
        out.Add(entries[i].index);
    }
    return S_OK;
}

int32_t LControl::SendSiblingKey(const RCPtr<LKeyParam>& param) {
    RCPtr<LNotificationClientPool> pool = FindClientPool(GetNotificationID(u"NID_SIBLING_KEY"));
    // Returns 1 when no client is registered for NID_SIBLING_KEY or param is null.
    if (!pool || pool->GetCount() == 0 || !param) {
        return 1;
    }
    RCPtrArray<LNotificationClient, 1, 0> registrations;
    for (uint32_t i = 0; i < pool->GetCount(); ++i) {
        registrations.Add(pool->GetClientInfo(i)->mClient);
    }
    Array<uint32_t> order;
    SortByTabOrder(param, registrations, order);
    RCPtr<LControl> from;
    if (param->path.GetCount() != 0) {
        from = param->path.GetAt(param->path.GetCount() - 1);
    }
    RCPtr<LSiblingKeyParam> siblingParam = LSiblingKeyParam::Create(param->key, from);
    RCPtr<LNotification> notification = LNotification::Create(u"NID_SIBLING_KEY", siblingParam);
    RCPtr<LNotificationDistributor> self(static_cast<LNotificationDistributor*>(this));
    // Clients are visited from the last index of order to the first, skipping the source. With
    // order 2, 3, 0, 1 and source 1, delivery goes to 0, then 3, then 2. The first client that
    // sets result to 0 ends the walk with S_OK; if none does, 1 is returned.
    for (uint32_t i = order.GetCount(); i-- > 0;) {
        const RCPtr<LNotificationClient>& client = registrations.GetAt(order.GetAt(i));
        if (from && static_cast<LNotificationClient*>(from.Get()) == client.Get()) {
            continue;
        }
        client->ReceiveNotification(self, notification);
        if (siblingParam->result == 0) {
            return S_OK;
        }
    }
    return 1;
}

}  // namespace QV
