/*
 * Builds a control from its descriptor and rebuilds it when a descriptor is applied again.
 * LControlCreation::Run applies the descriptor, then creates the children, initializes,
 * post-initializes and sets mCreated. A thread-local hold-back can stop Run after the first step,
 * and Finish later runs the remaining steps. ApplyDescriptor picks the first or the repeated path
 * by mCreated. The repeated path keeps visibility, the enabled state and the text, sets the old
 * children aside and reattaches those whose names match the new descriptor's children.
 */
#include "RIZozivirod/ControlBase/Control.h"
#include "RIZozivirod/ControlBase/ControlFactory.h"
#include "RIZozivirod/Notification/MainNotificationCenter.h"
#include "RIZozivirod/Notification/NotificationCenter.h"
#include "RIZozivirod/Utilities/Storage/TextFunctions.h"

namespace QV {

namespace {

// A create parameter's boolean: true only for "true" in any case, with white space around.
bool IsTrueText(const WString& text) {
    return text.ToLower().Trim() == u"true";
}

// Per thread, so a hold-back set on one thread never affects Run on another; null means no control
// is held back.
thread_local LControlCreation::IHoldBack* tHoldBack = nullptr;

}  // namespace

// Returns the hook it replaces so a caller can put it back afterwards, which lets settings nest.
LControlCreation::IHoldBack* LControlCreation::SetHoldBack(IHoldBack* holdBack) {
    IHoldBack* const previous = tHoldBack;
    tHoldBack = holdBack;
    return previous;
}

// The descriptor is always applied first. A held-back control comes back with no children, not
// initialized and with mCreated still false, so Finish can complete it later. out and the return
// value are the same reference.
RCPtr<LControl>& LControlCreation::Run(RCPtr<LControl>& out, const RCPtr<LControl>& control,
                                       const RCPtr<LControlDescriptor>& descriptor) {
    control->ApplyDescriptor(descriptor);
    if (tHoldBack != nullptr && tHoldBack->HoldsBack(*control)) {
        out = control;
        return out;
    }
    control->CreateChildren(descriptor);
    control->Initialize();
    control->PostInitialize();
    control->mCreated = true;
    out = control;
    return out;
}

// Runs the steps Run skipped, once: a control already created returns at once. hold keeps the
// control referenced while its children and handlers are built, and a control that already has a
// root window is attached to it at the end.
void LControlCreation::Finish(LControl& control) {
    if (control.mCreated) {
        return;
    }
    const RCPtr<LControl> hold = control.Self();
    control.CreateChildren(control.mDescriptor);
    control.Initialize();
    control.PostInitialize();
    control.mCreated = true;
    if (control.GetRootWindow()) {
        control.AttachToRootWindow();
    }
}

// Returns false and leaves value untouched when there is no table or no such key; otherwise writes
// value, so " TRUE " gives true while "yes" or "1" give false.
bool LControl::ReadBoolParam(const RCPtr<LStringTable>& params, const WChar* key, bool& value) {
    WString text;
    if (!params || !params->GetString(key, text)) {
        return false;
    }
    value = IsTrueText(text);
    return true;
}

// Run's application always takes the first path, since mCreated is set only after Run's later
// steps; once the control is created, each further application takes the repeated path.
int32_t LControl::ApplyDescriptor(const RCPtr<LControlDescriptor>& descriptor) {
    if (!descriptor) {
        return E_INVALIDARG;
    }
    if (mCreated) {
        ApplyDescriptorAgain(descriptor);
    } else {
        ApplyDescriptorFirst(descriptor);
    }
    return S_OK;
}

// Adds one to the parent's count of unclipped descendants when this control does not clip to its
// parent; a control without a parent counts nowhere.
void LControl::CountSelfAsUnclipped() {
    if (!ClipsToParent() && mParent != nullptr) {
        mParent->IncrementUnclippedDescendantCount(1);
    }
}

// The layout is a clone of the descriptor's, so later edits to the control's layout leave the
// descriptor unchanged; a control with a root window is always made visible.
void LControl::ApplyDescriptorFirst(const RCPtr<LControlDescriptor>& descriptor) {
    mDescriptor = descriptor;
    mLayout = descriptor->GetLayout() ? descriptor->GetLayout()->Clone() : LLayoutDescriptor::Create();
    NoteTreeStateChanged();
    if (mRootWindow) {
        mLayout->visible = true;
    }
    {
        // Guard that holds mFirstLayoutPending true only while the looks and the font are built,
        // and clears it on every way out of the block, exceptions included.
        struct PendingLayout {
            bool& pending;
            explicit PendingLayout(bool& flag) : pending(flag) { pending = true; }
            ~PendingLayout() { pending = false; }
        } layoutPending(mFirstLayoutPending);
        RebuildLooks(descriptor);
        ApplySkinFont(descriptor);
    }
    if (mStringTable) {
        WString label;
        mStringTable->GetString(u"LABEL", label);
        UpdateText(label, false);
    }
    CountSelfAsUnclipped();
    // The children set aside here are none at the first application.
    LayOutAfresh();
}

// Empties the child list and the frame, lays out again and selects look 0. It then shifts the
// condition record: previous takes the old current, current takes GetConditions(), and the drag
// origin is stored beside them.
void LControl::LayOutAfresh() {
    mChildren.Clear();
    mFrame = {};
    NoteTreeStateChanged();
    UpdateLayout();
    SelectLook(0);
    mConditionsParam->previous = mConditionsParam->current;
    mConditionsParam->current = GetConditions();
    mConditionsParam->origin = mDragOrigin;
}

// hold keeps the control alive while its children are detached and reattached; with no old layout,
// visible and enabled count as true.
void LControl::ApplyDescriptorAgain(const RCPtr<LControlDescriptor>& descriptor) {
    RCPtr<LControl> hold = Self();
    const bool wasVisible = mLayout ? mLayout->visible : true;
    const bool wasEnabled = mLayout ? mLayout->enabled : true;
    // Clipping is switched on while the old layout is replaced; CountSelfAsUnclipped then counts
    // the control again from the new layout.
    SetClipToParent(true);

    mDescriptor = descriptor;
    mLayout = descriptor->GetLayout() ? descriptor->GetLayout()->Clone() : LLayoutDescriptor::Create();
    NoteTreeStateChanged();
    if (mRootWindow) {
        mLayout->visible = true;
        PlaceAtWindowRect();
    }
    KeepVisibleAndEnabled(wasVisible, wasEnabled);
    ApplyFocusability(descriptor);

    RebuildLooks(descriptor);
    ApplySkinFont(descriptor);
    // The new looks have no text yet: a placeholder makes the real text count as a change.
    const WString text = mText;
    mText = WString(u"~");
    UpdateText(text, false);

    CountSelfAsUnclipped();
    // Children in creation order, taken before LayOutAfresh empties the list; those that
    // ReattachChildren does not claim are not attached again.
    RCPtrArray<LControl, 1, 0> setAside;
    for (uint32_t i = 0; i < mChildren.GetCount(); ++i) {
        setAside.Add(mChildren.GetAt(i, kOrderCreation));
    }
    LayOutAfresh();
    // A second layout pass runs only when at least one child came back.
    if (ReattachChildren(descriptor, setAside)) {
        UpdateLayout();
    }
    UpdateConditions();

    PostInitialize();
    mChildren.MarkStale();
    // A root control is made to fill the window's client area, after its children are back.
    if (mRootWindow) {
        FillWindowClient();
    }
}

// Starts from the window's position and the control's current frame size, lets
// GetInitialWindowRect adjust it, and moves the window only when that returns 1. Each placement
// then becomes absolute, with factor 0 and the rect's value as offset: a window at (100, 50) with
// a 300 by 200 frame gives x 100, y 50, width 300 and height 200.
void LControl::PlaceAtWindowRect() {
    const RectT<int32_t> window = mRootWindow->GetRect();
    RectT<double> rect{Int32ToDouble(window.x), Int32ToDouble(window.y), mFrame.width, mFrame.height};
    if (GetInitialWindowRect(rect) == 1) {
        mRootWindow->SetRect(rect.Round());
    }
    LLayoutDescriptor::Placement xPlacement = mLayout->xPlacement;
    LLayoutDescriptor::Placement yPlacement = mLayout->yPlacement;
    LLayoutDescriptor::Size xSize = mLayout->xSize;
    LLayoutDescriptor::Size ySize = mLayout->ySize;
    xPlacement.factor = 0;
    xPlacement.offset = rect.x;
    yPlacement.factor = 0;
    yPlacement.offset = rect.y;
    xSize.factor = 0;
    xSize.offset = rect.width;
    ySize.factor = 0;
    ySize.offset = rect.height;
    SetPlacements(xPlacement, xSize, yPlacement, ySize);
}

// A visibility change in the new descriptor goes through SetVisible, starting from the old value,
// so it is applied as a change rather than written silently; enabled always keeps the old value,
// whatever the new descriptor says.
void LControl::KeepVisibleAndEnabled(bool wasVisible, bool wasEnabled) {
    if (mLayout->visible != wasVisible) {
        const bool newVisible = mLayout->visible;
        mLayout->visible = wasVisible;
        NoteTreeStateChanged();
        SetVisible(newVisible);
    }
    mLayout->enabled = wasEnabled;
    NoteTreeStateChanged();
}

// An explicit NOT_FOCUSABLE parameter wins; without it a negative tab stop makes the control not
// focusable.
void LControl::ApplyFocusability(const RCPtr<LControlDescriptor>& descriptor) {
    bool notFocusable = false;
    if (ReadBoolParam(descriptor->GetCreateParams(), u"NOT_FOCUSABLE", notFocusable)) {
        SetNotFocusable(notFocusable);
    } else {
        SetNotFocusable(mLayout->tabStop < 0);
    }
}

// For each descriptor child in order, the first set-aside child with the same name is removed from
// the set and attached. With duplicate names, each descriptor therefore takes a different child,
// in creation order. mReapplying is true only during the loop. Returns whether any child was
// attached.
bool LControl::ReattachChildren(const RCPtr<LControlDescriptor>& descriptor,
                                RCPtrArray<LControl, 1, 0>& setAside) {
    mReapplying = true;
    bool attached = false;
    const LControlDescriptor::ChildList& children = descriptor->GetChildren();
    for (uint32_t d = 0; d < children.GetCount(); ++d) {
        const RCPtr<LControlDescriptor>& childDescriptor = children.GetAt(d);
        for (uint32_t i = 0; i < setAside.GetCount(); ++i) {
            if (setAside.GetAt(i)->GetName() == childDescriptor->GetName()) {
                RCPtr<LControl> child;
                setAside.RemoveItem(i, child);
                AttachChild(child, childDescriptor);
                attached = true;
                break;
            }
        }
    }
    mReapplying = false;
    return attached;
}

// Both axes are anchored at the client origin with no offset and sized at factor 1 of the client,
// so the control covers the client area; the whole frame is then invalidated.
void LControl::FillWindowClient() {
    LLayoutDescriptor::Placement xPlacement = mLayout->xPlacement;
    LLayoutDescriptor::Placement yPlacement = mLayout->yPlacement;
    LLayoutDescriptor::Size xSize = mLayout->xSize;
    LLayoutDescriptor::Size ySize = mLayout->ySize;
    for (LLayoutDescriptor::Placement* placement : {&xPlacement, &yPlacement}) {
        placement->anchor = 0;
        placement->reference = PlacementReference::kClient;
        placement->factor = 0;
        placement->offset = 0;
    }
    for (LLayoutDescriptor::Size* size : {&xSize, &ySize}) {
        size->reference = SizeReference::kClient;
        size->factor = 1;
        size->offset = 0;
    }
    SetPlacements(xPlacement, xSize, yPlacement, ySize);
    UpdateLayout();
    InvalidateRect({0, 0, mFrame.width, mFrame.height}, mLayout->clipToParent);
}

// The child list is emptied first. Children are made only when both the descriptor and a current
// factory exist, each with this control as parent, and a child whose DEFER_CREATE reads true is
// skipped. The layout is updated and S_OK returned in every case.
int32_t LControl::CreateChildren(const RCPtr<LControlDescriptor>& descriptor) {
    mChildren.Clear();
    RCPtr<LControlFactory> factory = LControlFactory::GetCurrent();
    if (descriptor && factory) {
        RCPtr<LControl> self = Self();
        const LControlDescriptor::ChildList& children = descriptor->GetChildren();
        for (uint32_t i = 0; i < children.GetCount(); ++i) {
            bool deferred = false;
            if (ReadBoolParam(children.GetAt(i)->GetCreateParams(), u"DEFER_CREATE", deferred) && deferred) {
                continue;
            }
            factory->CreateControl(children.GetAt(i), self);
        }
    }
    UpdateLayout();
    return S_OK;
}

// The tooltip is reset before the lookup, so a string table without TOOLTIP leaves no earlier
// text. Sibling key notifications are handled only when the control has a parent and its hot-key
// table holds commands.
int32_t LControl::Initialize() {
    mNotificationCenter = GetMainNotificationCenter();
    mHandler = LNotificationHandler<LControl>::Create(this);
    ReadCreateParams();
    if (mStringTable) {
        mToolTipText = WString();
        mStringTable->GetString(u"TOOLTIP", mToolTipText);
        mLocalHotKeys.LoadFromStringTable(mStringTable, WString(u"LHK"));
    }
    if (mParent != nullptr && mLocalHotKeys.GetCommandCount() != 0) {
        mHandler->AddHandler(&LControl::OnSiblingKeyNotification, RCPtr<LNotificationDistributor>(mParent),
                             u"NID_SIBLING_KEY", 0);
        mHandler->AddDirectHandler(&LControl::OnSiblingKeyNotification, u"NID_SIBLING_KEY");
    }
    return S_OK;
}

// INITIAL_VALUE is read as a number and set as the normalized value. Without NOT_FOCUSABLE a
// negative tab stop decides, and with no layout the control stays focusable. USE_PARENT_TOOLTIP
// and WANTS_TAB change their fields only when present.
int32_t LControl::ReadCreateParams() {
    const RCPtr<LStringTable> params = mDescriptor ? mDescriptor->GetCreateParams() : nullptr;
    WString text;
    if (params && params->GetString(u"INITIAL_VALUE", text)) {
        SetNormalizedValue(Text::ToDouble(text.GetString()));
    }
    bool value = false;
    if (ReadBoolParam(params, u"NOT_FOCUSABLE", value)) {
        SetNotFocusable(value);
    } else {
        SetNotFocusable(mLayout && mLayout->tabStop < 0);
    }
    if (ReadBoolParam(params, u"USE_PARENT_TOOLTIP", value)) {
        mUseParentToolTip = value;
    }
    if (ReadBoolParam(params, u"WANTS_TAB", value)) {
        mWantsTab = value;
    }
    return S_OK;
}

// A null child or descriptor gives E_FAIL. The descriptor is applied only when SetParent succeeds,
// and SetParent's result is returned.
int32_t LControl::AttachChild(const RCPtr<LControl>& child, const RCPtr<LControlDescriptor>& descriptor) {
    if (!child || !descriptor) {
        return E_FAIL;
    }
    const int32_t result = child->SetParent(Self());
    if (result >= 0) {
        child->ApplyDescriptor(descriptor);
    }
    return result;
}

// Base hook that Run, Finish and each repeated application call after initialization; it does
// nothing.
int32_t LControl::PostInitialize() {
    return S_OK;
}

}  // namespace QV
