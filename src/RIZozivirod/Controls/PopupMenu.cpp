/*
 * Shows a menu descriptor as a drop-down list box, with check marks, shortcut texts filled in from
 * hot key tables, and a size fitted to its widest item. A chosen leaf item becomes a notification
 * named by its command and sent to a receiver. A submenu item opens a child LPopupMenu beside its
 * row, either after a hover delay or at once on Right or activation. The levels of a chain link
 * downward through mSubmenu and upward through GetParentPopup. Each submenu copies its receiver,
 * its mAutoDismiss and its item updater from the level that opened it. Dismiss always climbs to
 * the top level, which closes its submenus and removes itself later.
 */
#include "RIZozivirod/Controls/PopupMenu.h"

#include <algorithm>
#include <cmath>

#include "RIZozivirod/ControlBase/ControlFactory.h"
#include "RIZozivirod/ControlBase/HotKeyTable.h"
#include "RIZozivirod/ControlBase/KeyParam.h"
#include "RIZozivirod/ControlBase/Look.h"
#include "RIZozivirod/ControlBase/RootWindowInterface.h"
#include "RIZozivirod/Controls/MainMenu.h"
#include "RIZozivirod/Notification/NotificationQueue.h"
#include "RIZozivirod/Renderer/MeasurementRenderer.h"
#include "RIZozivirod/Utilities/Graphics/Font.h"

namespace QV {

namespace {

// These codes are compared with the key's whole code for equality, so a key carrying any other
// bits goes to the list box.
constexpr uint32_t kPopupKeyLeft = 0x20250000;
constexpr uint32_t kPopupKeyRight = 0x20270000;
constexpr uint32_t kPopupKeyEscape = 0x201B0000;

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
double PopupRoundHalfAway(double value) {
    return value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5);
}

}  // namespace

LPopupMenu::LPopupMenu(const RCPtr<LControl>& parent, const WString& name) : LCheckedListBox(parent, name) {}

LPopupMenu::~LPopupMenu() {
    mPopupHandler = nullptr;
}

int32_t LPopupMenu::Initialize() {
    // A non-negative base result, positive ones included, is not passed on.
    if (LCheckedListBox::Initialize() < 0) {
        return E_FAIL;
    }
    mPopupHandler = LNotificationHandler<LPopupMenu>::Create(this);
    ResetSizeLimits();
    // A top popup takes the focus while it is open, whatever its owner allows; its rows and its
    // submenus never do, so the focus stays with the top of the chain.
    const bool submenu = dynamic_cast<LPopupMenu*>(GetParent()) != nullptr;
    SetNotFocusable(submenu);
    SetFocusScopeRoot(!submenu);
    SetDropDownMode(true);
    SetCheckBoxesPassive(true);
    // Closed, a menu keeps one row (its measure for the menu's size) and makes the others when
    // it opens; the check marks live in the item records.
    SetRowsMadeWhenShown(true);
    // LoadMenuFromStringTable returns 1 when there is nothing to load; every non-negative result
    // becomes S_OK.
    const int32_t loaded = LoadMenuFromStringTable();
    return loaded < 0 ? loaded : S_OK;
}

int32_t LPopupMenu::PostInitialize() {
    const int32_t result = LCheckedListBox::PostInitialize();
    if (result < 0) {
        return result;
    }
    // A popup may reach past its owner's bounds. It stays hidden until ShowAtCursor or OpenSubmenu
    // shows it.
    SetClipToParent(false);
    SetVisible(false);
    // Recomputes the limits from the frame as it stands after the base's post-initialisation.
    ResetSizeLimits();
    return S_OK;
}

void LPopupMenu::ReceiveNotification(const RCPtr<LNotificationDistributor>& sender,
                                     const RCPtr<LNotification>& notification) {
    if (!IsCreated()) {
        return;
    }
    if (mPopupHandler && mPopupHandler->HandleNotification(sender, notification) != 0) {
        return;
    }
    LCheckedListBox::ReceiveNotification(sender, notification);
}

int32_t LPopupMenu::UnregisterForNotification(const RCPtr<LNotificationDistributor>& distributor,
                                              const WChar* name) {
    if (mPopupHandler) {
        mPopupHandler->RemoveHandler(distributor, name);
    }
    return LCheckedListBox::UnregisterForNotification(distributor, name);
}

// An axis is left to the skin only when the skin sets both its minimum and its maximum offset.
// Otherwise a zero skin minimum becomes a fixed minimum: the current frame width on x, or
// ItemHeight on y. The maximum is written back unchanged. Without a layout no limit changes.
int32_t LPopupMenu::ResetSizeLimits() {
    const RCPtr<LControlDescriptor>& descriptor = GetDescriptor();
    const RCPtr<LLayoutDescriptor> skin = descriptor ? descriptor->GetLayout() : nullptr;
    if (skin) {
        const LLayoutDescriptor::Limit* skinMinimum[2] = {&skin->xMinimum, &skin->yMinimum};
        const LLayoutDescriptor::Limit* skinMaximum[2] = {&skin->xMaximum, &skin->yMaximum};
        for (int32_t axis = 0; axis < 2; ++axis) {
            if (skinMinimum[axis]->offset != 0 && skinMaximum[axis]->offset != 0) {
                continue;
            }
            LLayoutDescriptor::Limit minimum;
            LLayoutDescriptor::Limit maximum;
            GetSizeLimits(axis, minimum, maximum);
            if (skinMinimum[axis]->offset == 0) {
                minimum.reference = LimitReference::kSelf;
                minimum.referenceName = WString();
                minimum.factor = 0;
                minimum.offset = axis == 0 ? std::trunc(GetFrame().width) : ItemHeight;
            }
            SetSizeLimits(axis, minimum, maximum);
        }
    }
    // -1 marks the row chrome as unmeasured, so the next RebuildItems measures it again.
    ItemChromeWidth = -1;
    return S_OK;
}

int32_t LPopupMenu::ApplyDescriptor(const RCPtr<LControlDescriptor>& descriptor) {
    const int32_t result = LCheckedListBox::ApplyDescriptor(descriptor);
    // A new descriptor clears the selection and rebuilds the rows, so the new template's measures
    // apply.
    if (result >= 0 && mMenu) {
        DeselectAll();
        RebuildItems();
    }
    return result;
}

RCPtr<LMenuItemDescriptor> LPopupMenu::MenuChild(int32_t index) const {
    // Returns null for a negative index, an index past the menu's items, or no menu at all.
    if (!mMenu || index < 0 || static_cast<uint32_t>(index) >= mMenu->GetItemCount()) {
        return nullptr;
    }
    return mMenu->GetItem(static_cast<uint32_t>(index));
}

RCPtr<LMenuListBoxItem> LPopupMenu::GetItemControl(int32_t slot) {
    RCPtr<LListBoxItem> item = LListBox::GetItemControl(slot);
    // Null when the row control is not a LMenuListBoxItem.
    return RCPtr<LMenuListBoxItem>(dynamic_cast<LMenuListBoxItem*>(item.Get()));
}

// Menus.

int32_t LPopupMenu::SetMenuDescriptor(const RCPtr<LMenuDescriptor>& menu) {
    if (!menu) {
        return E_INVALIDARG;
    }
    RCPtr<LControl> hold(this);
    CloseSubmenu();
    // Works on the result of Clone, not on the caller's descriptor. Shortcut texts and states are
    // written into that result.
    mMenu = menu->Clone();
    FillHotKeyTexts(mMenu);
    return RebuildItems();
}

int32_t LPopupMenu::SetMenuFromParentItem(int32_t index) {
    RCPtr<LPopupMenu> parent = GetParentPopup();
    RCPtr<LMenuItemDescriptor> child = parent ? parent->MenuChild(index) : nullptr;
    // Rejects a leaf item, and an index past the parent's rows.
    if (!child || index >= parent->GetItemCount() || child->GetItemCount() == 0) {
        return E_INVALIDARG;
    }
    CloseSubmenu();
    // The submenu uses the parent's item object itself as its menu, so states it writes land in
    // the parent's item tree.
    mMenu = RCPtr<LMenuDescriptor>(child.Get());
    FillHotKeyTexts(mMenu);
    return RebuildItems();
}

int32_t LPopupMenu::LoadMenuFromStringTable() {
    RCPtr<LStringTable> table = GetStringTable();
    if (!table) {
        // Without a table or without items, 1 is returned and the menu stays empty.
        return 1;
    }
    Array<LStringTable::Entry> entries;
    table->GetSortedEntries(entries);
    RCPtr<LMenuDescriptor> menu = LMenuDescriptor::CreateFromStrings(entries);
    if (!menu || menu->GetItemCount() == 0) {
        return 1;
    }
    return SetMenuDescriptor(menu);
}

int32_t LPopupMenu::SetReceiver(const RCPtr<LNotificationQueue>& queue) {
    if (!queue) {
        return E_INVALIDARG;
    }
    // A receiver can be set only once; a second call fails.
    if (mReceiver) {
        return E_FAIL;
    }
    mReceiver = RCPtr<LNotificationReceiver>(queue->GetPostingReceiver().Get());
    // Shortcut lookup depends on the receiver, so the texts are filled again and the rows rebuilt.
    if (mMenu) {
        FillHotKeyTexts(mMenu);
        RebuildItems();
    }
    return S_OK;
}

// Without an explicit receiver, commands go to the nearest ancestor that is not a popup, which is
// the owner of the whole chain.
RCPtr<LNotificationReceiver> LPopupMenu::GetReceiver() {
    if (mReceiver) {
        return mReceiver;
    }
    for (LControl* control = GetParent(); control != nullptr; control = control->GetParent()) {
        if (dynamic_cast<LPopupMenu*>(control) == nullptr) {
            return RCPtr<LNotificationReceiver>(control);
        }
    }
    return nullptr;
}

RCPtr<LMenuItemUpdater> LPopupMenu::GetMenuItemUpdater() {
    // The updater is cached once found, and a null result is looked up again on the next call.
    if (!mItemUpdater) {
        RCPtr<LNotificationReceiver> receiver = GetReceiver();
        if (auto* control = dynamic_cast<LControl*>(receiver.Get())) {
            mItemUpdater = control->GetMenuItemUpdater();
        }
    }
    return mItemUpdater;
}

// Walks the menu recursively. Only a leaf with a command and no shortcut text yet gets one. The
// first match wins, in this order: the control's own hot key, then the window table's first key,
// then the application table's first key.
void LPopupMenu::FillLevel(LMenuDescriptor& level, LControl* control, const LHotKeyTable* windowTable,
                           const LHotKeyTable* applicationTable) {
    for (uint32_t i = 0; i < level.GetItemCount(); ++i) {
        RCPtr<LMenuItemDescriptor> child = level.GetItem(i);
        if (!child) {
            continue;
        }
        if (child->GetItemCount() != 0) {
            FillLevel(*child, control, windowTable, applicationTable);
            continue;
        }
        if (!child->hotKeyText.IsEmpty() || child->command.IsEmpty()) {
            continue;
        }
        KeyCode key;
        if (control != nullptr && control->HasHotKey(child->command)) {
            key = control->GetHotKey(child->command);
        } else if (windowTable != nullptr && windowTable->HasCommand(child->command)) {
            key = windowTable->GetKeys(child->command).GetAt(0);
        } else if (applicationTable != nullptr && applicationTable->HasCommand(child->command)) {
            key = applicationTable->GetKeys(child->command).GetAt(0);
        } else {
            continue;
        }
        child->hotKeyText = key.ToString();
    }
}

int32_t LPopupMenu::FillHotKeyTexts(const RCPtr<LMenuDescriptor>& menu) {
    RCPtr<LNotificationReceiver> receiver = GetReceiver();
    if (!menu || !receiver) {
        return E_FAIL;
    }
    LControl* control = nullptr;
    RCPtr<IRootWindow> window;
    // With an explicit queue receiver, the control stays null, so per-control hot keys are not
    // used. The window table is used only when that root window's posting receiver is the same
    // receiver.
    if (mReceiver) {
        window = GetRootWindow();
        auto* queue = dynamic_cast<LNotificationQueue*>(window.Get());
        if (queue == nullptr ||
            RCPtr<LNotificationReceiver>(queue->GetPostingReceiver().Get()) != mReceiver) {
            window = nullptr;
        }
    } else {
        control = dynamic_cast<LControl*>(receiver.Get());
        window = control != nullptr ? control->GetRootWindow() : nullptr;
    }
    const LHotKeyTable* windowTable = window ? window->GetHotKeyTable() : nullptr;
    IRootWindowList* list = GetRootWindowList();
    const LHotKeyTable* applicationTable = list != nullptr ? list->GetApplicationHotKeyTable() : nullptr;
    FillLevel(*menu, control, windowTable, applicationTable);
    return S_OK;
}

int32_t LPopupMenu::RebuildItems() {
    if (!mMenu) {
        return S_OK;
    }
    RCPtr<LControl> hold(this);
    const int32_t count = static_cast<int32_t>(mMenu->GetItemCount());
    // Closed, the menu keeps a single row control, and the last row serves as the template for
    // every measurement below.
    SetItemCount(count);
    RCPtr<LMenuListBoxItem> last = GetItemControl(GetItemControlCount() - 1);
    if (!last) {
        // Without a row control, 1 is returned and the menu keeps its old size.
        return 1;
    }
    // Measured once per reset, this is the check box's right edge plus 20, plus the room right of
    // the shortcut label. A box at x 4 with width 16 gives 20, and 20 + 20 = 40. A 200-wide row
    // whose label ends at 190 adds 10, so the chrome is 50. With no label the right margin is 0.
    if (ItemChromeWidth < 0) {
        RCPtr<LButton> box = last->GetCheckBox();
        RCPtr<LLabel> label = last->GetHotKeyLabel();
        const double boxRight = box ? box->GetFrame().x + box->GetFrame().width : 0.0;
        const double labelRight =
            label ? label->GetFrame().x + label->GetFrame().width : last->GetFrame().width;
        ItemChromeWidth = static_cast<int32_t>(std::trunc(boxRight)) + 20 +
                          static_cast<int32_t>(std::trunc(last->GetFrame().width - labelRight));
    }
    // Both counts are rebuilt on every pass, because labels and separators may have changed.
    mSeparatorCount = 0;
    WidestItemWidth = 0;
    for (int32_t i = 0; i < count; ++i) {
        RCPtr<LMenuItemDescriptor> child = MenuChild(i);
        const bool separator = child && child->separator != 0;
        SetItem(i, RCPtr<LTaggableObject>(child.Get()), 0.0, child && child->GetItemCount() != 0, separator);
        SetItemChecked(i, child && child->checked != 0);
        SetItemSeparator(i, separator);
        if (separator) {
            ++mSeparatorCount;
        }
        WidestItemWidth = std::max(WidestItemWidth, LayoutHotKeyLabels(i));
    }
    // The width is the scroll bar's thickness plus the widest row; the height comes from
    // GetContentHeight.
    FitWidthToContent(std::trunc(GetScrollBarThickness().x) + WidestItemWidth);
    FitHeightToContent(GetContentHeight());
    // Rebinds the row controls from the first item, so visible rows pick up the new texts and
    // states.
    RebindFrom(0);
    return S_OK;
}

// Measures the label text plus any shortcut text and rounds the sum, then adds the chrome (a
// negative chrome counts as 0). With 61.5 and 30.2 the sum rounds to 92, and adding a chrome of 50
// gives 142. The result is 0 for an index out of range.
int32_t LPopupMenu::LayoutHotKeyLabels(int32_t index) {
    RCPtr<LMenuItemDescriptor> child = MenuChild(index);
    if (!child || index >= GetItemCount()) {
        return 0;
    }
    RCPtr<LMenuListBoxItem> last = GetItemControl(GetItemControlCount() - 1);
    RCPtr<LMeasurementRenderer> renderer = GetApplicationServices().GetMeasuringRenderer();
    double width = 0;
    if (last && renderer) {
        width += renderer->MeasureText(GetItemText(index), ConstRCPtr<LFont>(last->GetFont())).width;
        RCPtr<LLabel> label = last->GetHotKeyLabel();
        if (label && !child->hotKeyText.IsEmpty()) {
            width += renderer->MeasureText(child->hotKeyText, ConstRCPtr<LFont>(label->GetFont())).width;
        }
    }
    return static_cast<int32_t>(PopupRoundHalfAway(width)) + std::max(ItemChromeWidth, 0);
}

int32_t LPopupMenu::GetContentHeight() {
    const int32_t count = GetItemCount();
    // With 10 items, 2 of them separators, a separator height of 6 and an ItemHeight of 24, the
    // height is 12 + 192 = 204.
    return mSeparatorCount * mSeparatorHeight + (count - mSeparatorCount) * ItemHeight;
}

bool LPopupMenu::IsItemSelectable(int32_t index) {
    RCPtr<LMenuItemDescriptor> child = MenuChild(index);
    // Disabled items and separators are never selectable.
    return child && child->enabled != 0 && child->separator == 0;
}

int32_t LPopupMenu::SwapItems(int32_t, int32_t) {
    // Rows always follow the descriptor's order, so reordering is refused.
    return E_NOTIMPL;
}

int32_t LPopupMenu::CreateItemControl() {
    const int32_t result = LCheckedListBox::CreateItemControl();
    // A row created while mPopupHandler is still null gets no hover handler.
    if (result < 0 || !mPopupHandler) {
        return result;
    }
    if (RCPtr<LListBoxItem> item = LListBox::GetItemControl(GetItemControlCount() - 1)) {
        mPopupHandler->AddHandler(&LPopupMenu::OnItemHoverChanged, RCPtr<LNotificationDistributor>(item),
                                  u"NID_HOVER_CONDITION_CHANGE", 0);
    }
    return result;
}

int32_t LPopupMenu::BindItemControl(int32_t index, int32_t& slot) {
    const int32_t result = LCheckedListBox::BindItemControl(index, slot);
    // A negative slot means the item has no row control right now, so there is nothing to fill.
    if (result < 0 || slot < 0) {
        return result;
    }
    RCPtr<LMenuListBoxItem> item = GetItemControl(slot);
    if (!item) {
        return result;
    }
    RCPtr<LMenuItemDescriptor> child = index < GetItemCount() ? MenuChild(index) : nullptr;
    bool separator = false;
    if (child) {
        separator = child->separator != 0;
        item->SetHotKeyText(child->hotKeyText);
        item->SetSeparator(separator);
        item->SetEnabled(child->enabled != 0);
        // An unchecked item shows the unchecked look; a checked one shows one look while hovered
        // and another otherwise.
        item->SelectCheckBoxLook(child->checked == 0 ? 0 : (item->IsHover() ? 8 : 7), 0);
    } else {
        item->SetHotKeyText(WString());
        item->SetEnabled(false);
        item->SetLookStateWithParts(0, 0);
        item->SelectCheckBoxLook(0, 0);
    }
    // A separator row is a thin line; every other row keeps the template's height.
    LLayoutDescriptor::Placement placement;
    LLayoutDescriptor::Size size;
    item->GetPlacement(1, placement, size);
    const double height = separator ? mSeparatorHeight : ItemHeight;
    // Rewrites the height only when it differs, so a row that already has it gets no SetPlacement
    // call on each bind.
    if (size.reference != SizeReference::kSelf || size.offset != height) {
        size.reference = SizeReference::kSelf;
        size.referenceName = WString();
        size.factor = 0;
        size.offset = height;
        item->SetPlacement(1, placement, size);
    }
    return result;
}

// Command states.

int32_t LPopupMenu::UpdateItemStates() {
    // Runs when the menu becomes visible. Without an updater or a menu, the states stay as they
    // are.
    RCPtr<LMenuItemUpdater> updater = GetMenuItemUpdater();
    if (!updater || !mMenu) {
        return S_OK;
    }
    RCPtr<LControl> hold(this);
    // Clears the selection first, so a reopened menu starts with no current row.
    DeselectAll();
    for (int32_t i = static_cast<int32_t>(mMenu->GetItemCount()) - 1; i >= 0; --i) {
        RCPtr<LMenuItemDescriptor> child = MenuChild(i);
        // Submenu items and separators keep their states; only leaf commands are refreshed.
        if (!child || child->GetItemCount() != 0 || child->separator != 0) {
            continue;
        }
        LMenuItemState state;
        mMenu->GetItemState(static_cast<uint32_t>(i), state);
        // The menu's stored state is the starting value, and the updater's control may change only
        // its enabled flag.
        if (const RCPtr<LControl>& control = updater->GetControl()) {
            uint8_t enabled = state.enabled;
            control->GetCommandState(child->command, enabled);
            state.enabled = enabled;
        }
        SetItemState(i, state);
    }
    return S_OK;
}

int32_t LPopupMenu::SetItemState(int32_t index, const LMenuItemState& state) {
    RCPtr<LMenuItemDescriptor> child = MenuChild(index);
    if (!child || index >= GetItemCount()) {
        return E_INVALIDARG;
    }
    // Returns 1 when nothing differs, which leaves the row untouched.
    if (child->enabled == state.enabled && child->checked == state.checked && child->label == state.label) {
        return 1;
    }
    if (child->separator == 0) {
        child->enabled = state.enabled;
        // Only a leaf carries a check mark; a submenu item gets only its enabled flag.
        if (child->GetItemCount() == 0) {
            child->checked = state.checked;
            SetItemChecked(index, state.checked != 0);
        }
    }
    if (child->label != state.label && child->separator == 0) {
        child->label = state.label;
        // A new label can change the widest row, so the whole menu is rebuilt and resized.
        RebuildItems();
    }
    int32_t slot = -1;
    BindItemControl(index, slot);
    return S_OK;
}

// Pointer, keys and the submenu timer.

int32_t LPopupMenu::OnItemHoverChanged(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) {
    // The program has no status bar for the items' descriptions; the list box follows the
    // pointer from here.
    return S_OK;
}

void LPopupMenu::ArmTimer() {
    // Every call restarts the delay, but idle work begins only once. mTimerArmed keeps each
    // BeginIdleWork paired with one EndIdleWork.
    mTimerStart = GetApplicationServices().GetTimeMs();
    if (!mTimerArmed) {
        mTimerArmed = true;
        BeginIdleWork();
    }
}

void LPopupMenu::DisarmTimer() {
    if (mTimerArmed) {
        mTimerArmed = false;
        EndIdleWork();
    }
}

// Called on the parent while the pointer moves in a submenu. It highlights the item whose submenu
// is open and cancels the parent's pending timer, which would otherwise close that submenu.
void LPopupMenu::SelectOpenItemInParent() {
    if (!mOpenItem || !mMenu) {
        return;
    }
    for (uint32_t i = 0; i < mMenu->GetItemCount(); ++i) {
        if (mMenu->GetItem(i) == mOpenItem) {
            if (GetCurrentIndex() != static_cast<int32_t>(i)) {
                SelectRange(static_cast<int32_t>(i), static_cast<int32_t>(i), true);
            }
            break;
        }
    }
    DisarmTimer();
}

void LPopupMenu::OnSelectionChanged() {
    RCPtr<LMenuItemDescriptor> child = MenuChild(GetCurrentIndex());
    if (!child) {
        return;
    }
    RCPtr<LControl> hold(this);
    if (RCPtr<LPopupMenu> parent = GetParentPopup()) {
        parent->SelectOpenItemInParent();
    }
    if (child->GetItemCount() != 0) {
        if (child != mOpenItem) {
            // The timer starts only while the pointer lies inside the row, so moving the selection
            // with keys does not open a submenu after the delay.
            RCPtr<LMenuListBoxItem> row = GetItemControl(ControlSlotOfItem(GetCurrentIndex()));
            RCPtr<IRootWindow> window = GetRootWindow();
            if (row && window) {
                const PointT<int32_t> pointer = window->GetCursorPos();
                const PointT<double> origin = row->GetRectInWindow();
                const double x = pointer.x - origin.x;
                const double y = pointer.y - origin.y;
                if (x >= 0 && y >= 0 && x < row->GetFrame().width && y < row->GetFrame().height) {
                    ArmTimer();
                }
            }
        } else {
            DisarmTimer();
        }
    } else if (mSubmenu) {
        ArmTimer();
    }
}

void LPopupMenu::OnIdleTick() {
    LCheckedListBox::OnIdleTick();
    // Fires only once more than kSubmenuDelayMs has passed since the last ArmTimer.
    if (!mTimerArmed || GetApplicationServices().GetTimeMs() - mTimerStart <= kSubmenuDelayMs) {
        return;
    }
    RCPtr<LControl> hold(this);
    // Always closes the open submenu, then opens the current item's submenu if it has one.
    CloseSubmenu();
    RCPtr<LMenuItemDescriptor> child = MenuChild(GetCurrentIndex());
    if (child && child->GetItemCount() != 0) {
        OpenSubmenu(GetCurrentIndex());
    }
}

int32_t LPopupMenu::HandleMouseMove(const RCPtr<LPointWithModifiersParam>& param) {
    const int32_t result = LCheckedListBox::HandleMouseMove(param);
    // The code below acts only while the left button drags.
    if (!param || (GetConditions() & kLeftDragging) == 0) {
        return result;
    }
    RCPtr<IRootWindow> window = GetRootWindow();
    if (!window) {
        return result;
    }
    const PointT<int32_t> pointer = window->GetCursorPos();
    const PointT<double> origin = GetRectInWindow();
    const double x = pointer.x - origin.x;
    const double y = pointer.y - origin.y;
    if (x >= 0 && y >= 0 && x < GetFrame().width && y < GetFrame().height) {
        return result;
    }
    // The held press moves on to the level of this chain under the pointer.
    RCPtr<LControl> hold(this);
    PointT<int32_t> local;
    RCPtr<LControl> under = window->HitTest(pointer, local, false);
    // Stops at the first popup above the control under the pointer. Capture moves only to another
    // level of this chain; a foreign popup or a plain control leaves capture here.
    for (LControl* control = under.Get(); control != nullptr; control = control->GetParent()) {
        auto* popup = dynamic_cast<LPopupMenu*>(control);
        if (popup != nullptr) {
            if (popup != this && IsInChain(popup)) {
                RCPtr<LControl> target(popup);
                if (HasCapture()) {
                    OnCaptureEnd();
                }
                target->OnCaptureStart(1, 0, 0);
            }
            break;
        }
    }
    return result;
}

int32_t LPopupMenu::HandleKeyDown(const RCPtr<LKeyParam>& param) {
    if (!param) {
        return 1;
    }
    RCPtr<LControl> hold(this);
    switch (param->key.GetCode()) {
        case kPopupKeyLeft:
            // Left closes this level by having the parent close its submenu; on a top level
            // nothing happens.
            if (RCPtr<LPopupMenu> parent = GetParentPopup()) {
                parent->CloseSubmenu();
            }
            return S_OK;
        case kPopupKeyRight: {
            RCPtr<LMenuItemDescriptor> child = MenuChild(GetCurrentIndex());
            // Right opens the current item's submenu and selects from its first row; on a leaf it
            // does nothing.
            if (child && child->GetItemCount() != 0 && OpenSubmenu(GetCurrentIndex()) >= 0 && mSubmenu) {
                mSubmenu->SelectRange(0, -1, true);
            }
            return S_OK;
        }
        case kPopupKeyEscape:
            // An auto-dismissing chain that is already dismissed ignores Escape.
            if (mAutoDismiss && !mDismissed) {
                Dismiss();
            } else if (!mAutoDismiss) {
                // A title's menu closes too, and the focus goes back where it was.
                RCPtr<LPopupMenu> top(this);
                while (RCPtr<LPopupMenu> parent = top->GetParentPopup()) {
                    top = parent;
                }
                top->ReturnFocus();
                top->SetVisible(false);
            }
            return S_OK;
        default:
            return LCheckedListBox::HandleKeyDown(param);
    }
}

// Submenus.

int32_t LPopupMenu::OpenSubmenu(int32_t index) {
    RCPtr<LMenuItemDescriptor> child = MenuChild(index);
    if (!child || child->GetItemCount() == 0) {
        return E_INVALIDARG;
    }
    RCPtr<LControl> hold(this);
    // ProcessPendingRemovals runs after CloseSubmenu, so any level awaiting removal is processed
    // before the new one is made.
    CloseSubmenu();
    RCPtr<LControlFactory> factory = LControlFactory::GetCurrent();
    const RCPtr<LControlDescriptor>& own = GetDescriptor();
    if (!factory || !own) {
        return E_FAIL;
    }
    const RCPtr<LLayoutDescriptor> layout =
        own->GetLayout() ? own->GetLayout()->Clone() : LLayoutDescriptor::Create();
    // The new level copies this popup's descriptor with its own layout copy, named "submenu", and
    // is created as a child of this popup.
    RCPtr<LControlDescriptor> descriptor = factory->CloneDescriptor(own, layout, WString(u"submenu"));
    ProcessPendingRemovals();
    // While the new level sizes itself the focus may be handed back here: no dismissal for that.
    mOpeningSubmenu = true;
    RCPtr<LControl> made = factory->CreateControl(descriptor, RCPtr<LControl>(this));
    mOpeningSubmenu = false;
    mSubmenu = RCPtr<LPopupMenu>(dynamic_cast<LPopupMenu*>(made.Get()));
    // A control that is not a popup is closed and the open fails.
    if (!mSubmenu) {
        if (made) {
            made->Close();
        }
        return E_FAIL;
    }
    mOpenItem = child;
    mSubmenu->SetMenuFromParentItem(index);
    // Each level inherits the receiver and the dismissal mode, so commands anywhere in the chain
    // go to one place.
    mSubmenu->mReceiver = mReceiver;
    mSubmenu->mAutoDismiss = mAutoDismiss;
    // Beside the item, inside the window: to the left when there is no room on the right.
    const RectT<double> item = GetItemRect(index);
    const PointT<double> at = GetRectInWindow();
    const double px = std::round(at.x);
    const double py = std::round(at.y);
    RCPtr<IRootWindow> window = GetRootWindow();
    const double W = window ? window->GetRect().width : 0;
    const double H = window ? window->GetRect().height : 0;
    const double sw = std::round(mSubmenu->GetFrame().width);
    const double sh = std::round(mSubmenu->GetFrame().height);
    // Offsets are relative to this popup. With px 100, item right edge 150, width 120 and a
    // 300-wide window, 370 > 300 sends the submenu to x -120. Since 100 - 120 < 0, it goes back to
    // 150. On y, a submenu taller than the window ends at offset 0, level with this popup's top.
    double x = std::trunc(item.x + item.width);
    if (sw + x + px > W) {
        x = -sw;
        if (px + x < 0) {
            x = std::trunc(item.x + item.width);
        }
    }
    double y = std::trunc(item.y);
    if (sh + y + py > H) {
        y = H - py - sh;
        if (py + y < 0) {
            y = 0;
        }
    }
    const double positions[2] = {x, y};
    for (int32_t axis = 0; axis < 2; ++axis) {
        LLayoutDescriptor::Placement placement;
        LLayoutDescriptor::Size size;
        mSubmenu->GetPlacement(axis, placement, size);
        placement.factor = 0;
        placement.offset = positions[axis];
        mSubmenu->SetPlacement(axis, placement, size);
    }
    // Set before showing, so the states refreshed when the submenu turns visible come from this
    // updater.
    mSubmenu->mItemUpdater = GetMenuItemUpdater();
    mSubmenu->SetVisible(true);
    return S_OK;
}

int32_t LPopupMenu::CloseSubmenu() {
    DisarmTimer();
    if (mSubmenu) {
        // mSubmenu is cleared before the recursive close, so re-entrant calls see no submenu. The
        // guard lets a focus handed back while the submenu hides pass without dismissing this
        // level.
        RCPtr<LPopupMenu> submenu = mSubmenu;
        mSubmenu = nullptr;
        mFocusReturnGuard = true;
        submenu->CloseSubmenu();
        submenu->SetVisible(false);
        // Removal is deferred, so the submenu object outlives this call.
        RemoveChildLater(RCPtr<LControl>(submenu));
    }
    // mOpenItem is cleared even when no submenu was open.
    mOpenItem = nullptr;
    return S_OK;
}

RCPtr<LPopupMenu> LPopupMenu::GetParentPopup() const {
    return RCPtr<LPopupMenu>(dynamic_cast<LPopupMenu*>(GetParent()));
}

// Searches the submenus below and the parents above, but not this popup itself.
bool LPopupMenu::IsInChain(const LPopupMenu* popup) const {
    for (const LPopupMenu* below = mSubmenu.Get(); below != nullptr; below = below->mSubmenu.Get()) {
        if (below == popup) {
            return true;
        }
    }
    for (RCPtr<LPopupMenu> above = GetParentPopup(); above; above = above->GetParentPopup()) {
        if (above.Get() == popup) {
            return true;
        }
    }
    return false;
}

// Showing, activation and dismissal.

RectT<double> LPopupMenu::GetPopupArea(IRootWindow& window) {
    RectT<int32_t> area;
    // Without a popup area from the window, the whole client rectangle at the origin is used.
    if (!window.GetPopupArea(area)) {
        const RectT<int32_t> client = window.GetRect();
        area = {0, 0, client.width, client.height};
    }
    return {static_cast<double>(area.x), static_cast<double>(area.y), static_cast<double>(area.width),
            static_cast<double>(area.height)};
}

bool LPopupMenu::SetVisible(bool visible) {
    const bool result = LCheckedListBox::SetVisible(visible);
    RCPtr<IRootWindow> window = GetRootWindow();
    if (!window) {
        return result;
    }
    if (visible) {
        const PointT<double> at = GetRectInWindow();
        const RectT<int32_t> rect{static_cast<int32_t>(std::lround(at.x)),
                                  static_cast<int32_t>(std::lround(at.y)),
                                  static_cast<int32_t>(std::lround(GetFrame().width)),
                                  static_cast<int32_t>(std::lround(GetFrame().height))};
        // The window-coordinate rectangle is rounded. Hiding calls HidePopupWindow only when
        // showing succeeded.
        mHasPopupWindow = window->ShowPopupWindow(RCPtr<LControl>(this), rect) >= 0;
    } else if (mHasPopupWindow) {
        window->HidePopupWindow(this);
        mHasPopupWindow = false;
    }
    return result;
}

int32_t LPopupMenu::ShowAtCursor() {
    RCPtr<IRootWindow> window = GetRootWindow();
    LControl* parent = GetParent();
    // Without a root window or a parent, S_OK is returned and nothing is shown.
    if (!window || parent == nullptr) {
        return S_OK;
    }
    RCPtr<LControl> hold(this);
    const PointT<int32_t> pointer = window->GetCursorPos();
    const RectT<double> area = GetPopupArea(*window);
    const double wanted[2] = {static_cast<double>(pointer.x), static_cast<double>(pointer.y)};
    const double start[2] = {area.x, area.y};
    const double end[2] = {area.x + area.width, area.y + area.height};
    const double own[2] = {std::round(GetFrame().width), std::round(GetFrame().height)};
    double target[2];
    // Clamps the menu inside the popup area. In an area from 0 to 800, a menu 200 wide at pointer
    // 700 moves to 600. A pointer left of the area's start moves to that start.
    for (int32_t axis = 0; axis < 2; ++axis) {
        double p = wanted[axis];
        if (p + own[axis] > end[axis]) {
            p = end[axis] - own[axis];
        }
        target[axis] = std::max(p, start[axis]);
    }
    if (const RCPtr<LLayoutDescriptor>& layout = GetLayout()) {
        // Still when the owner's content scrolls.
        layout->xDocked = true;
        layout->yDocked = true;
    }
    // Placed once against the owner's client area, then corrected by where it landed, so that
    // the owner's borders and scrolling need no separate account.
    for (int32_t pass = 0; pass < 2; ++pass) {
        // Each pass shifts the offset by the gap between the wanted and the actual window
        // position; the second pass removes what the first one left.
        const PointT<double> at = GetRectInWindow();
        for (int32_t axis = 0; axis < 2; ++axis) {
            LLayoutDescriptor::Placement placement;
            LLayoutDescriptor::Size size;
            GetPlacement(axis, placement, size);
            const double current = axis == 0 ? at.x : at.y;
            placement.anchor = 0;
            placement.reference = PlacementReference::kClient;
            placement.referenceName = WString();
            placement.factor = 0;
            placement.offset += target[axis] - current;
            SetPlacement(axis, placement, size);
        }
    }
    SetVisible(true);
    if (!HasFocus()) {
        SetFocus(true);
    }
    return S_OK;
}

void LPopupMenu::OnItemActivated() {
    const int32_t current = GetCurrentIndex();
    RCPtr<LMenuItemDescriptor> child = MenuChild(current);
    if (!child) {
        return;
    }
    RCPtr<LControl> hold(this);
    // An item with a submenu opens it, unless it is already open, and never sends a command.
    if (child->GetItemCount() != 0) {
        if (child != mOpenItem && OpenSubmenu(current) >= 0 && mSubmenu) {
            mSubmenu->SelectRange(0, -1, true);
        }
        return;
    }
    SendCommand(child);
}

void LPopupMenu::ReturnFocus() {
    // A menu of the menu bar gives the focus back to the control that had it before the bar.
    for (LControl* control = GetParent(); control != nullptr; control = control->GetParent()) {
        if (auto* bar = dynamic_cast<LMainMenu*>(control)) {
            RCPtr<LControl> saved = bar->GetSavedFocus();
            if (saved && saved->GetRootWindow()) {
                saved->SetFocus(true);
            }
            return;
        }
    }
    // Any other goes back to the control whose menu it is, so that what the command does (an
    // edit command acts on the focused control) reaches it.
    RCPtr<LPopupMenu> top(this);
    while (RCPtr<LPopupMenu> parent = top->GetParentPopup()) {
        top = parent;
    }
    // When the focus is no longer in the chain, it has already moved elsewhere and is left there.
    if (!top->HasFocus() && !top->ContainsFocus()) {
        return;
    }
    if (LControl* owner = top->GetParent()) {
        RCPtr<LControl> hold(owner);
        owner->RequestFocus();
    }
}

int32_t LPopupMenu::SendCommand(const RCPtr<LMenuItemDescriptor>& item) {
    RCPtr<LControl> hold(this);
    // Focus goes back before hiding and before the command is sent, so the command reaches the
    // owner with the focus restored.
    ReturnFocus();
    if (mAutoDismiss && !mDismissed) {
        SetVisible(false);
    }
    RCPtr<LNotificationReceiver> receiver = GetReceiver();
    if (receiver && item) {
        int32_t index = GetCurrentIndex();
        // A current index past the items is sent as -1.
        if (index >= GetItemCount()) {
            index = -1;
        }
        // Tells this popup's own listeners first, then sends the receiver a notification named by
        // the item's command, with no sender and with the menu and index as its parameter.
        LNotificationDistributor::Notify(LNotification::Create(u"NID_ITEM_ACTIVATED"));
        RCPtr<LMenuActivationParam> param(new LMenuActivationParam(mMenu, index));
        RCPtr<LNotification> command =
            LNotification::Create(item->command.GetString(), RCPtr<LRefCountedObject>(param.Get()));
        if (command) {
            receiver->ReceiveNotification(nullptr, command);
        }
    }
    if (mAutoDismiss && !mDismissed) {
        Dismiss();
    }
    return S_OK;
}

int32_t LPopupMenu::Dismiss() {
    // Each level passed on the way up is marked dismissed. Only the top level closes the submenus
    // and removes itself; without an owner it only hides.
    mDismissed = true;
    RCPtr<LControl> hold(this);
    if (RCPtr<LPopupMenu> parent = GetParentPopup()) {
        return parent->Dismiss();
    }
    DisarmTimer();
    CloseSubmenu();
    LControl* owner = GetParent();
    if (owner == nullptr) {
        SetVisible(false);
        return S_OK;
    }
    return owner->RemoveChildLater(RCPtr<LControl>(this));
}

void LPopupMenu::ClosePopupsOutside(LControl& pressed) {
    RCPtr<IRootWindow> window = pressed.GetRootWindow();
    RCPtr<LControl> focus = window ? window->GetFocusControl() : nullptr;
    RCPtr<LPopupMenu> top;
    // The outermost popup above the focused control is the top of the open chain.
    for (LControl* control = focus.Get(); control != nullptr; control = control->GetParent()) {
        if (auto* popup = dynamic_cast<LPopupMenu*>(control)) {
            top = RCPtr<LPopupMenu>(popup);
        }
    }
    LControl* owner = top ? top->GetParent() : nullptr;
    if (owner == nullptr || !top->IsVisible(false) || top->mDismissed) {
        return;
    }
    // A press inside the owner, the popup included, keeps the menu open.
    for (LControl* control = &pressed; control != nullptr; control = control->GetParent()) {
        if (control == owner) {
            return;
        }
    }
    if (top->mAutoDismiss) {
        top->Dismiss();
    } else {
        top->SetVisible(false);
    }
}

int32_t LPopupMenu::SetFocus(bool forward) {
    RCPtr<LControl> hold(this);
    // Setting the focus again on an auto-dismissing popup that already holds it dismisses the
    // popup. This is skipped for a focus handed back by CloseSubmenu or while a submenu is being
    // made, and the guard lasts for one call.
    if ((HasFocus() || ContainsFocus()) && !mFocusReturnGuard && !mOpeningSubmenu && mAutoDismiss &&
        !mDismissed) {
        Dismiss();
    }
    mFocusReturnGuard = false;
    return LControl::SetFocus(forward);
}

int32_t LPopupMenu::RequestFocus() {
    // Focus requests are ignored; only SetFocus moves the focus onto a popup.
    return S_OK;
}

void LPopupMenu::OnConditionsChanged(const RCPtr<LConditionsParam>& param) {
    LCheckedListBox::OnConditionsChanged(param);
    if (!param) {
        return;
    }
    RCPtr<LControl> hold(this);
    const uint32_t changed = param->previous ^ param->current;
    const bool top = !GetParentPopup();
    // A top level that loses the focus while shown with a nonzero size dismisses itself.
    if (top && (changed & (kHasFocus | kContainsFocus)) != 0 &&
        (param->current & (kHasFocus | kContainsFocus)) == 0 && IsVisible(false) && GetFrame().width > 0 &&
        GetFrame().height > 0 && mAutoDismiss && !mDismissed) {
        Dismiss();
    }
    if ((changed & kVisible) != 0) {
        // Becoming visible refreshes the command states; a top level that hides closes its
        // submenus.
        if ((param->current & kVisible) != 0) {
            UpdateItemStates();
        } else if (top) {
            CloseSubmenu();
        }
    }
}

}  // namespace QV
