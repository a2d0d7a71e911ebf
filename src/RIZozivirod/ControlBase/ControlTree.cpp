/*
 * Keeps the control tree. Each control's child list holds its children in creation order and keeps
 * two sorted index arrays, one for tab order and one for paint order. Both arrays are rebuilt only
 * when a paint or tab read finds the list changed since the last sort. Adding or removing a child
 * sets its parent link, rejects a name already used by a sibling, and updates the
 * unclipped-descendant count of the owner and every ancestor. The file also counts live controls,
 * builds pooled parameter objects and forwards notifications to a control's handler once it is
 * created. Construction and SetParent both go through AttachTo, which invalidates the control's
 * area and removes it from the old parent before adding it to the new one.
 */
#include <atomic>

#include "RIZozivirod/ControlBase/Control.h"
#include "RIZozivirod/ControlBase/ControlFactory.h"
#include "RIZozivirod/ControlBase/KeyParam.h"
#include "RIZozivirod/Notification/NotificationCenter.h"
#include "RIZozivirod/Utilities/Graphics/Font.h"
#include "RIZozivirod/Utilities/Storage/ArrayUtils.h"

namespace QV {

namespace {

// The counter is allocated once and never deleted, so destructors that run during static teardown
// can still decrement it.
std::atomic<int32_t>& LiveControls() {
    static std::atomic<int32_t>* const count = new std::atomic<int32_t>(0);
    return *count;
}

// A control without a layout descriptor sorts with z-order 0, and TabStop below likewise gives it
// tab stop 0.
int32_t ZOrder(const LControl& control) {
    return control.GetLayout() ? control.GetLayout()->zOrder : 0;
}

int32_t TabStop(const LControl& control) {
    return control.GetLayout() ? control.GetLayout()->tabStop : 0;
}

}  // namespace

// Parameter classes.

ReuseAllocator<LConditionsParam, 1>& LConditionsParam::GetAllocator() {
    return GetReuseAllocator<LConditionsParam, 1, true>();
}
// Instances come from this type's reuse allocator rather than the global heap, and operator delete
// hands the memory back to it.
void* LConditionsParam::operator new(size_t size) {
    return GetAllocator().Allocate(size);
}
void LConditionsParam::operator delete(void* p) {
    GetAllocator().Free(p);
}
RCPtr<LConditionsParam> LConditionsParam::Create() {
    return RCPtr<LConditionsParam>(new LConditionsParam());
}

ReuseAllocator<LValueParam, 1>& LValueParam::GetAllocator() {
    return GetReuseAllocator<LValueParam, 1, true>();
}
void* LValueParam::operator new(size_t size) {
    return GetAllocator().Allocate(size);
}
void LValueParam::operator delete(void* p) {
    GetAllocator().Free(p);
}
RCPtr<LValueParam> LValueParam::Create(double normalized, double user) {
    return RCPtr<LValueParam>(new LValueParam(normalized, user));
}

LSiblingKeyParam::LSiblingKeyParam(const KeyCode& keyCode, const RCPtr<LControl>& fromControl)
    : key(keyCode), from(fromControl) {}
LSiblingKeyParam::~LSiblingKeyParam() = default;
RCPtr<LSiblingKeyParam> LSiblingKeyParam::Create(const KeyCode& key, const RCPtr<LControl>& from) {
    return RCPtr<LSiblingKeyParam>(new LSiblingKeyParam(key, from));
}

LMenuItemUpdater::LMenuItemUpdater(const RCPtr<LControl>& control) : mControl(control) {}
LMenuItemUpdater::~LMenuItemUpdater() = default;
RCPtr<LMenuItemUpdater> LMenuItemUpdater::Create(const RCPtr<LControl>& control) {
    return RCPtr<LMenuItemUpdater>(new LMenuItemUpdater(control));
}
void LMenuItemUpdater::DropControl() {
    mControl = nullptr;
}

LKeyParam::LKeyParam(KeyCode keyCode, bool wrapFlag) : key(keyCode), wrap(wrapFlag) {}
LKeyParam::~LKeyParam() = default;
RCPtr<LKeyParam> LKeyParam::Create(KeyCode key, bool wrap) {
    return RCPtr<LKeyParam>(new LKeyParam(key, wrap));
}

// Child list.

const RCPtr<LControl>& LControl::ChildControlList::GetAt(uint32_t index, int32_t order) {
    // Uses the same lookup as the const overload; a paint or tab read may re-sort the index arrays
    // even through a const list.
    return static_cast<const ChildControlList&>(*this).GetAt(index, order);
}

const RCPtr<LControl>& LControl::ChildControlList::GetAt(uint32_t index, int32_t order) const {
    // An index at or past the count throws in every order, so callers bound their loops by
    // GetCount.
    if (index >= mItems.GetCount()) {
        QV_THROW_IN(std::runtime_error, "QV::LControl::ChildControlList::GetAt");
    }
    switch (order) {
        case kOrderCreation:
            return mItems.GetAt(index);
        case kOrderPaint:
        case kOrderTab:
            // Sorting is lazy: Add and Remove bump mChangeCount, and the next paint or tab read
            // re-sorts both index arrays once and records that count in mSortedAt.
            if (mSortedAt != mChangeCount) {
                Sort();
            }
            // The order arrays hold positions in mItems, so entry 3 of paint order is
            // mItems[mPaintOrder[3]].
            return mItems.GetAt((order == kOrderPaint ? mPaintOrder : mTabOrder).GetAt(index));
        default:
            break;
    }
    // Any order other than creation, paint or tab throws.
    QV_THROW_IN(std::runtime_error, "QV::LControl::ChildControlList::GetAt");
}

void LControl::ChildControlList::Sort() const {
    const uint32_t count = mItems.GetCount();
    const IArray<RCPtr<LControl>>& items = mItems;
    ArrayUtils::SortIndecies(mTabOrder, items, 0, count, [&items](unsigned int a, unsigned int b) {
        return TabStop(*items.GetAt(a)) < TabStop(*items.GetAt(b));
    });
    // Paint order puts children clipped to their parent first, then fewer docked axes first, then
    // lower z-order. Children that don't clip come last, which is why the paint walk can stop at
    // the first one. For example, a clipped undocked child with z-order 5 comes before a clipped
    // child docked on one axis with z-order 0.
    ArrayUtils::SortIndecies(mPaintOrder, items, 0, count, [&items](unsigned int a, unsigned int b) {
        const LControl& first = *items.GetAt(a);
        const LControl& second = *items.GetAt(b);
        if (first.ClipsToParent() != second.ClipsToParent()) {
            return first.ClipsToParent();
        }
        if (first.DockedAxes() != second.DockedAxes()) {
            return first.DockedAxes() < second.DockedAxes();
        }
        return ZOrder(first) < ZOrder(second);
    });
    mSortedAt = mChangeCount;
}

int32_t LControl::ChildControlList::Add(const RCPtr<LControl>& child) {
    if (!child) {
        return E_INVALIDARG;
    }
    // Names are unique among siblings: a duplicate returns E_FAIL before any count or link
    // changes.
    for (uint32_t i = mItems.GetCount(); i-- > 0;) {
        if (mItems.GetAt(i)->mName == child->mName) {
            return E_FAIL;
        }
    }
    // The child brings its own unclipped descendants plus itself if it doesn't clip. For example,
    // an unclipped child with 2 unclipped descendants adds 3 to the owner and to every ancestor.
    const int32_t unclipped = child->mUnclippedDescendantCount + (child->ClipsToParent() ? 0 : 1);
    if (unclipped != 0) {
        mOwner->IncrementUnclippedDescendantCount(unclipped);
    }
    // The parent link is a raw back pointer; the list's RCPtr is what holds the child.
    child->mParent = mOwner;
    NoteTreeStateChanged();
    mItems.Add(child);
    ++mChangeCount;
    return S_OK;
}

int32_t LControl::ChildControlList::Remove(const RCPtr<LControl>& child) {
    int32_t index = -1;
    // The search runs from the end; the creation-order index found is returned and also passed to
    // OnChildrenChanged, while -1 means the control was not a child.
    for (uint32_t i = mItems.GetCount(); i-- > 0;) {
        if (mItems.GetAt(i).Get() == child.Get()) {
            index = static_cast<int32_t>(i);
            break;
        }
    }
    if (index < 0) {
        return -1;
    }
    // The local hold keeps the child alive after mItems drops it, until OnChildrenChanged has seen
    // it.
    RCPtr<LControl> held = child;
    const int32_t unclipped = held->mUnclippedDescendantCount + (held->ClipsToParent() ? 0 : 1);
    if (unclipped != 0) {
        mOwner->DecrementUnclippedDescendantCount(unclipped);
    }
    held->mParent = nullptr;
    NoteTreeStateChanged();
    RCPtr<LControl> removed;
    mItems.RemoveItem(static_cast<uint32_t>(index), removed);
    ++mChangeCount;
    mOwner->OnChildrenChanged(held.Get(), index);
    return index;
}

bool LControl::ChildControlList::Clear() {
    const bool wasEmpty = mItems.GetCount() == 0;
    // Children are removed from the end, so each Remove finds its target on the first step of its
    // backwards search. The result is true only when the list was already empty.
    while (mItems.GetCount() != 0) {
        RCPtr<LControl> last = mItems.GetAt(mItems.GetCount() - 1);
        Remove(last);
    }
    return wasEmpty;
}

int32_t LControl::ChildControlList::RenameChild(const RCPtr<LControl>& child, const WString& name) {
    if (!child) {
        return E_INVALIDARG;
    }
    // Renaming to the current name returns 1 and changes nothing.
    if (child->mName == name) {
        return 1;
    }
    int32_t index = -1;
    // A single pass both locates the child and rejects a name already taken by another sibling.
    for (uint32_t i = mItems.GetCount(); i-- > 0;) {
        if (mItems.GetAt(i).Get() == child.Get()) {
            index = static_cast<int32_t>(i);
        } else if (mItems.GetAt(i)->mName == name) {
            return E_FAIL;
        }
    }
    if (index < 0) {
        return E_INVALIDARG;
    }
    const WString oldName = child->mName;
    child->mName = name;
    // A layout refers only to siblings made before it.
    for (uint32_t i = static_cast<uint32_t>(index) + 1; i < mItems.GetCount(); ++i) {
        // Only later siblings are checked: their x and y placement and size references that named
        // the old name are rewritten to the new one.
        const RCPtr<LLayoutDescriptor>& layout = mItems.GetAt(i)->mLayout;
        if (!layout) {
            continue;
        }
        for (WString* reference : {&layout->xPlacement.referenceName, &layout->xSize.referenceName,
                                   &layout->yPlacement.referenceName, &layout->ySize.referenceName}) {
            if (*reference == oldName) {
                *reference = name;
            }
        }
    }
    return S_OK;
}

// Construction and release.

LControl::LControl(const RCPtr<LControl>& parent, const WString& name)
    : mName(name), mConditionsParam(LConditionsParam::Create()), mChildren(this) {
    LiveControls().fetch_add(1);
    if (parent) {
        AttachTo(parent.Get());
    }
    // The string table is chosen by the parent's descriptor class (empty when there is none)
    // together with this control's name.
    RCPtr<LControlFactory> factory = LControlFactory::GetCurrent();
    if (factory) {
        WString parentClass;
        if (parent && parent->mDescriptor) {
            parentClass = parent->mDescriptor->GetClass();
        }
        mStringTable = factory->GetControlStringTable(parentClass, mName);
    }
}

LControl::~LControl() {
    // Children that someone else still holds lose their link to this control.
    for (uint32_t i = 0; i < mChildren.GetCount(); ++i) {
        mChildren.GetAt(i, kOrderCreation)->mParent = nullptr;
    }
    NoteTreeStateChanged();
    LiveControls().fetch_sub(1);
}

int32_t LControl::GetLiveCount() {
    return LiveControls().load();
}

// Drops the menu-item updater, the children and every notification registration. It returns S_OK
// only when no internal references remain and exactly one outside reference is left.
int32_t LControl::ReleaseInternalReferences() {
    UnregisterAllClients();
    if (mMenuItemUpdater) {
        mMenuItemUpdater->DropControl();
        // This pairs with the AddInternalReferences(1) in GetMenuItemUpdater.
        AddInternalReferences(-1);
        mMenuItemUpdater = nullptr;
    }
    mChildren.Clear();
    LNotificationClient::UnregisterAll();
    return GetInternalRefCount() == 0 && GetRefCount() == 1 ? S_OK : E_FAIL;
}

RCPtr<LMenuItemUpdater> LControl::GetMenuItemUpdater() {
    if (!mMenuItemUpdater) {
        // The updater holds this control, and that hold is counted as an internal reference until
        // DropControl clears it.
        mMenuItemUpdater = LMenuItemUpdater::Create(Self());
        AddInternalReferences(1);
    }
    return mMenuItemUpdater;
}

// Notifications.

void LControl::ReceiveNotification(const RCPtr<LNotificationDistributor>& sender,
                                   const RCPtr<LNotification>& notification) {
    // Notifications that arrive before the control is created are dropped.
    if (!mCreated) {
        return;
    }
    DeliverToControlHandler(sender, notification);
}

int32_t LControl::DeliverToControlHandler(const RCPtr<LNotificationDistributor>& sender,
                                          const RCPtr<LNotification>& notification) {
    if (!mCreated || !mHandler) {
        return S_OK;
    }
    return mHandler->HandleNotification(sender, notification);
}

int32_t LControl::UnregisterForNotification(const RCPtr<LNotificationDistributor>& distributor,
                                            const WChar* name) {
    if (mHandler) {
        mHandler->RemoveHandler(distributor, name);
    }
    return LNotificationClient::UnregisterForNotification(distributor, name);
}

void LControl::Notify(const WChar* name, const RCPtr<LRefCountedObject>& param) {
    // Most controls have no listener at all (a page shown or hidden tells every control below it
    // of its new conditions): no notification is made for nobody. Controls are registered with on
    // the user-interface thread, which this is.
    if (LNotificationDistributor::GetRegistrationCount() == 0 || !HasClientsFor(name)) {
        return;
    }
    RCPtr<LNotification> notification = LNotification::Create(name, param);
    LNotificationDistributor::Notify(notification);
}

int32_t LControl::PostNotificationByName(const RCPtr<LRefCountedObject>& target, const WChar* name,
                                         const RCPtr<LRefCountedObject>& param) {
    if (!target) {
        return E_INVALIDARG;
    }
    RCPtr<LNotification> notification = LNotification::Create(name, param);
    // The target is first tried as a notification center, which posts the notification. It is then
    // tried as a receiver, which gets it at once with no sender; any other target returns
    // E_INVALIDARG.
    if (RCPtr<LNotificationCenter> center = target; center) {
        center->PostNotification(notification);
        return S_OK;
    }
    if (RCPtr<LNotificationReceiver> receiver = target; receiver) {
        receiver->ReceiveNotification(nullptr, notification);
        return S_OK;
    }
    return E_INVALIDARG;
}

// Tree.

int32_t LControl::AttachTo(LControl* parent) {
    // Attaching to the current parent returns 1 and does nothing.
    if (parent == mParent) {
        return 1;
    }
    if (mParent != nullptr) {
        // The old area is invalidated while the control is still attached, so the former parent
        // repaints where it was.
        InvalidateRect({0, 0, mFrame.width, mFrame.height}, ClipsToParent());
        mParent->mChildren.Remove(Self());
    } else {
        // Reached only when a top-level control moves under a parent: it gives up its root window.
        mRootWindow = nullptr;
    }
    if (parent == nullptr) {
        return S_OK;
    }
    // A child waiting for removal under the same name must not block the name.
    parent->ProcessPendingRemovals();
    if (GetRefCount() == 0) {
        // Still being constructed: nobody holds the control yet, so the list's reference is
        // taken only when the name is free (a failed attach must not free it).
        for (uint32_t i = parent->mChildren.GetCount(); i-- > 0;) {
            if (parent->mChildren.GetAt(i, kOrderCreation)->mName == mName) {
                return E_FAIL;
            }
        }
    }
    // Add still rejects a duplicate name when the control is already held by someone.
    return parent->mChildren.Add(Self());
}

int32_t LControl::SetParent(const RCPtr<LControl>& parent) {
    if (parent.Get() == mParent) {
        return 1;
    }
    // The hold keeps the control alive while it is removed from its old parent's list.
    RCPtr<LControl> hold = Self();
    const int32_t result = AttachTo(parent.Get());
    // Positive results such as 1 are reported as S_OK; only errors pass through.
    return result < 0 ? result : S_OK;
}

int32_t LControl::SetRootWindow(const RCPtr<IRootWindow>& window) {
    // Only a control without a parent may carry a root window.
    if (mParent != nullptr) {
        return E_FAIL;
    }
    mRootWindow = window;
    if (window) {
        window->SetTitle(mText);
        AttachToRootWindow();
    }
    return S_OK;
}

RCPtr<IRootWindow> LControl::GetRootWindow() const {
    const LControl* top = this;
    while (top->mParent != nullptr) {
        top = top->mParent;
    }
    return top->mRootWindow;
}

RCPtr<LControl> LControl::GetTopLevelControl() {
    LControl* top = this;
    while (top->mParent != nullptr) {
        top = top->mParent;
    }
    return RCPtr<LControl>(top);
}

int32_t LControl::Close() {
    RCPtr<LControl> hold = Self();
    // The control is hidden and set to clip before it is detached, so that SetClipToParent can
    // adjust the ancestors' unclipped counts and invalidate while the parent link still exists.
    SetVisible(false);
    SetClipToParent(true);
    if (mCapture) {
        OnCaptureEnd();
    }
    while (mIdleWorkCount > 0) {
        EndIdleWork();
    }
    if (mParent != nullptr) {
        return SetParent(nullptr);
    }
    return SetRootWindow(nullptr);
}

void LControl::OnChildrenChanged(LControl*, int32_t) {}

RCPtr<LControl> LControl::FindChild(const WString& name) const {
    // The search runs from the newest child; since sibling names are unique, the first match is
    // the only one.
    for (uint32_t i = mChildren.GetCount(); i-- > 0;) {
        const RCPtr<LControl>& child = mChildren.GetAt(i, kOrderCreation);
        if (child->mName == name) {
            return child;
        }
    }
    return nullptr;
}

int32_t LControl::FindChildIndex(const LControl* child, int32_t order) {
    for (uint32_t i = mChildren.GetCount(); i-- > 0;) {
        // The returned index is the position in the requested order, not in creation order.
        if (mChildren.GetAt(i, order).Get() == child) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Walks the tree depth first in creation order; the count returned equals the number of entries
// appended.
uint32_t LControl::CollectDescendants(RCPtrArray<LControl, 1, 0>& out) {
    uint32_t count = 0;
    for (uint32_t i = 0; i < mChildren.GetCount(); ++i) {
        const RCPtr<LControl>& child = mChildren.GetAt(i, kOrderCreation);
        out.Add(child);
        count += 1 + child->CollectDescendants(out);
    }
    return count;
}

int32_t LControl::SetDragThreshold(int32_t pixels) {
    // Negative thresholds are rejected, while 0 is accepted.
    if (pixels < 0) {
        return E_INVALIDARG;
    }
    mDragThreshold = pixels;
    return S_OK;
}

int32_t LControl::GetInitialWindowRect(RectT<double>&) {
    return S_OK;
}

LControl::CAutoControlFlag::CAutoControlFlag(const RCPtr<LControl>& control) : mControl(control) {
    if (mControl) {
        // The flag is set for the guard's lifetime. The destructor clears it rather than restoring
        // the old value, so with nested guards on one control the flag ends at the first
        // destructor.
        mControl->mHitTestExcluded = true;
    }
}

LControl::CAutoControlFlag::~CAutoControlFlag() {
    if (mControl) {
        mControl->mHitTestExcluded = false;
    }
}

}  // namespace QV
