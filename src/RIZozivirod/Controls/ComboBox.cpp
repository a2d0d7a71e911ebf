/*
 * Combines a text area with a child list box named "listBox" and an optional child named
 * "textBox". Initialize wires the list's visibility and item-activation notifications, and the
 * text box's validation, text and focus notifications, into mComboHandler. It then loads the items
 * from the string table and applies INITIAL_SELECTED_INDEX; PostInitialize sets the list's size
 * limits. ShowDropDown places the list below or above the box within the window, selects the row
 * matching the text, and can hand an ongoing mouse press over to the list. SetSelectedIndex is the
 * common path that keeps mSelectedIndex, the box text and the text box in step and sends
 * NID_SELECTION_CHANGE.
 */
#include "RIZozivirod/Controls/ComboBox.h"

#include <algorithm>
#include <cmath>

#include "RIZozivirod/ControlBase/KeyParam.h"
#include "RIZozivirod/Controls/TextBox.h"
#include "RIZozivirod/Utilities/Storage/TextFunctions.h"

namespace QV {

namespace {

// Key codes compared with KeyCode::GetCode in HandleKeyDown and HandleUnprocessedKey.
constexpr uint32_t kComboKeyDown = 0x20280000;
constexpr uint32_t kComboKeyEnter = 0x200D0000;
constexpr uint32_t kComboKeyEscape = 0x201B0000;
// Space kept free between the open list and the window's edge.
constexpr double kComboScreenMargin = 5.0;

}  // namespace

LComboBox::LComboBox(const RCPtr<LControl>& parent, const WString& name) : LDropDownControl(parent, name) {}

LComboBox::~LComboBox() = default;

void LComboBox::ReceiveNotification(const RCPtr<LNotificationDistributor>& sender,
                                    const RCPtr<LNotification>& notification) {
    if (!IsCreated()) {
        return;
    }
    // The combo's own handlers come first; a nonzero result ends delivery.
    if (mComboHandler && mComboHandler->HandleNotification(sender, notification) != 0) {
        return;
    }
    LDropDownControl::ReceiveNotification(sender, notification);
}

int32_t LComboBox::UnregisterForNotification(const RCPtr<LNotificationDistributor>& distributor,
                                             const WChar* name) {
    if (mComboHandler) {
        mComboHandler->RemoveHandler(distributor, name);
    }
    return LDropDownControl::UnregisterForNotification(distributor, name);
}

int32_t LComboBox::ReadCreateParams() {
    const int32_t result = LDropDownControl::ReadCreateParams();
    // Defaults to 0, so without the parameter the first item is chosen; a negative value chooses
    // none.
    mInitialSelectedIndex = 0;
    const RCPtr<LControlDescriptor>& descriptor = GetDescriptor();
    const RCPtr<LStringTable> params = descriptor ? descriptor->GetCreateParams() : nullptr;
    WString text;
    if (params && params->GetString(u"INITIAL_SELECTED_INDEX", text)) {
        mInitialSelectedIndex = Text::ToInt(text.GetString());
    }
    return result;
}

int32_t LComboBox::Initialize() {
    // Any base failure is reported as E_FAIL.
    if (LDropDownControl::Initialize() < 0) {
        return E_FAIL;
    }
    RCPtr<LControl> list = FindChild(WString(u"listBox"));
    // A child named listBox that is not an LListBox fails initialization, the same as a missing
    // one.
    mList = RCPtr<LListBox>(dynamic_cast<LListBox*>(list.Get()));
    if (!mList) {
        return E_FAIL;
    }
    mComboHandler = LNotificationHandler<LComboBox>::Create(this);
    const RCPtr<LNotificationDistributor> listSource(mList);
    mComboHandler->AddHandler(&LComboBox::OnListVisibilityChange, listSource,
                              u"NID_VISIBLITY_CONDITION_CHANGE", 0);
    mComboHandler->AddHandler(&LComboBox::OnItemActivated, listSource, u"NID_ITEM_ACTIVATED", 0);
    // The text box is optional; without it the combo shows only its own text.
    mTextBox = FindChild(WString(u"textBox"));
    if (mTextBox) {
        const RCPtr<LNotificationDistributor> textSource(mTextBox);
        mComboHandler->AddHandler(&LComboBox::OnTextBoxPassOn, textSource, u"NID_TEXTBOX_VALIDATING", 0);
        mComboHandler->AddHandler(&LComboBox::OnTextBoxValidated, textSource, u"NID_TEXTBOX_VALIDATED", 0);
        mComboHandler->AddHandler(&LComboBox::OnTextBoxPassOn, textSource, u"NID_TEXTBOX_TEXT_CHANGE", 0);
        mComboHandler->AddHandler(&LComboBox::OnTextBoxFocusChange, textSource,
                                  u"NID_HAS_FOCUS_CONDITION_CHANGE", 0);
    }
    mList->SetDropDownMode(true);
    mList->SetRowsMadeWhenShown(true);
    // The list stays hidden until ShowDropDown.
    mList->SetVisible(false);
    if (RCPtr<LStringTable> table = GetStringTable()) {
        mList->LoadItemsFromStringTable(table);
        // An index out of range leaves nothing selected.
        if (mInitialSelectedIndex >= 0 && mInitialSelectedIndex < mList->GetItemCount()) {
            mList->SelectRange(mInitialSelectedIndex, -1, true);
            // The box's own text only: no item matching, the text box part keeps its text.
            LControl::SetText(mList->GetItemText(mInitialSelectedIndex));
            // Set directly, so no NID_SELECTION_CHANGE is sent during initialization.
            mSelectedIndex = mInitialSelectedIndex;
        }
    }
    return S_OK;
}

int32_t LComboBox::PostInitialize() {
    const int32_t result = LDropDownControl::PostInitialize();
    if (mList) {
        mList->SetVisible(false);
        // Reads the box's frame width, so it runs after the base post-initialization.
        PrepareListSize();
    }
    UpdateLookState();
    return result;
}

void LComboBox::PrepareListSize() {
    const RCPtr<LControlDescriptor>& descriptor = mList->GetDescriptor();
    const RCPtr<LLayoutDescriptor> skin = descriptor ? descriptor->GetLayout() : nullptr;
    if (!skin) {
        return;
    }
    for (int32_t axis = 0; axis < 2; ++axis) {
        const LLayoutDescriptor::Limit& skinMinimum = axis == 0 ? skin->xMinimum : skin->yMinimum;
        const LLayoutDescriptor::Limit& skinMaximum = axis == 0 ? skin->xMaximum : skin->yMaximum;
        // An axis whose skin sets both limits is left alone. Otherwise a zero skin minimum becomes
        // the box's width (x) or one row (y); e.g. a box 120.7 wide gives a minimum width of 120.
        if (skinMinimum.offset != 0 && skinMaximum.offset != 0) {
            continue;
        }
        LLayoutDescriptor::Limit minimum;
        LLayoutDescriptor::Limit maximum;
        mList->GetSizeLimits(axis, minimum, maximum);
        if (skinMinimum.offset == 0) {
            if (axis == 0) {
                minimum.offset = std::trunc(GetFrame().width);
            } else {
                minimum.offset = mList->GetItemHeight();
                minimum.factor = 0;
            }
        }
        mList->SetSizeLimits(axis, minimum, maximum);
    }
    LLayoutDescriptor::Limit minimum;
    LLayoutDescriptor::Limit maximum;
    mList->GetSizeLimits(1, minimum, maximum);
    // A positive height maximum snaps the list to whole rows.
    if (maximum.offset > 0) {
        mList->SnapHeightToRows();
    }
}

const RCPtr<LTaggableObject>& LComboBox::GetItemData(int32_t index) {
    // A never-destroyed empty pointer gives a stable reference to return when there is no list.
    static const auto* const empty = new RCPtr<LTaggableObject>();
    return mList ? mList->GetItemData(index) : *empty;
}

int32_t LComboBox::SetSelectedIndex(int32_t index) {
    if (!mList) {
        mSelectedIndex = -1;
        return -1;
    }
    RCPtr<LControl> hold(this);
    // Any negative index clears the selection without touching the text and without notifying.
    if (index < 0) {
        mSelectedIndex = -1;
        mList->DeselectAll();
        return -1;
    }
    int32_t result = mList->SelectRange(index, -1, true);
    // A failed selection becomes -1, which is still written to the text and compared for a change.
    if (result < 0) {
        result = -1;
    }
    // Compared with the old index, so selecting the same item again updates the text but sends
    // nothing.
    const bool changed = result != mSelectedIndex;
    mSelectedIndex = result;
    const WString text = mList->GetItemText(result);
    UpdateText(text, true);
    if (mTextBox) {
        mTextBox->SetText(text);
    }
    if (changed) {
        LNotificationDistributor::Notify(LNotification::Create(u"NID_SELECTION_CHANGE"));
    }
    return mSelectedIndex;
}

int32_t LComboBox::SetText(const WString& text) {
    // When UpdateText reports false, 1 returns and the selection is left as it is.
    if (!UpdateText(text, true)) {
        return 1;
    }
    RCPtr<LControl> hold(this);
    // Otherwise the selection follows the text: the item FindItemByText returns for it, or none.
    SetSelectedIndex(mList ? mList->FindItemByText(text, false) : -1);
    return S_OK;
}

int32_t LComboBox::SetItemCount(int32_t count) {
    if (!mList) {
        return E_FAIL;
    }
    RCPtr<LControl> hold(this);
    const int32_t result = mList->SetItemCount(count);
    // A selection past the new end is cleared, and an open list is laid out again for the new
    // count.
    if (mSelectedIndex >= count) {
        SetSelectedIndex(-1);
    }
    if (IsDroppedDown()) {
        ShowDropDown(true);
    }
    return result;
}

bool LComboBox::IsDroppedDown() {
    // Open means visible with a frame of non-zero width and height.
    return mList && mList->IsVisible(false) && mList->GetFrame().width > 0 && mList->GetFrame().height > 0;
}

int32_t LComboBox::ShowDropDown(bool show) {
    if (!mList) {
        return E_FAIL;
    }
    RCPtr<LControl> hold(this);
    // The local copy keeps the list alive for the whole call.
    RCPtr<LListBox> list = mList;
    if (show && GetParent() != nullptr) {
        LNotificationDistributor::Notify(LNotification::Create(u"NID_DROPDOWN_OPENING"));
        // Below the box, or above it when only there the list fits (or there is more room).
        const double boxHeight = GetFrame().height;
        const double top = GetRectInWindow().y;
        RCPtr<IRootWindow> window = GetRootWindow();
        // The window height is rounded; it is 0 without a window, which leaves no room below.
        const double windowHeight = window ? std::round(static_cast<double>(window->GetRect().height)) : 0.0;
        // The list's frame (border, shadow) around its rows: a height that left it out would be
        // snapped down to whole rows one row short.
        const double margin = std::max(0.0, list->GetFrame().height - list->GetClientRect(-1).height);
        // The full height wanted: e.g. 8 items of 20 plus a margin of 4 give 164.
        const double rows = static_cast<double>(list->GetItemCount()) * list->GetItemHeight() + margin;
        // Example: window 600, box top 400 and height 24 give below = 600 − 424 − 5 = 171 and
        // above = 395.
        const double below = windowHeight - (top + boxHeight) - kComboScreenMargin;
        const double above = top - kComboScreenMargin;
        const RCPtr<LControlDescriptor>& descriptor = list->GetDescriptor();
        const double skinMaximum =
            descriptor && descriptor->GetLayout() ? descriptor->GetLayout()->yMaximum.offset : 0.0;
        LLayoutDescriptor::Limit minimum;
        LLayoutDescriptor::Limit maximum;
        list->GetSizeLimits(1, minimum, maximum);
        const double current = maximum.offset;
        bool downwards = true;
        // With both a skin maximum and a current maximum, the list opens downward if the skin
        // height fits below, else upward if it fits above. Otherwise it opens downward when every
        // row fits below or below has at least as much room; with rows 164 and below 171 it opens
        // downward.
        if (current != 0 && skinMaximum > 0 && below >= skinMaximum) {
            downwards = true;
        } else if (current != 0 && skinMaximum > 0 && above >= skinMaximum) {
            downwards = false;
        } else {
            downwards = below >= rows || below >= above;
        }
        const double room = std::max(0.0, downwards ? below : above);
        double limit = 0.0;
        if (skinMaximum > 0) {
            limit = std::min(room, skinMaximum);
        } else {
            // Without a skin maximum the limit is 0 when every row fits, else the room.
            limit = rows <= room ? 0.0 : room;
        }
        maximum.reference = LimitReference::kSelf;
        maximum.referenceName = WString();
        maximum.factor = 0;
        maximum.offset = limit;
        list->SetSizeLimits(1, minimum, maximum);
        LLayoutDescriptor::Placement placement;
        LLayoutDescriptor::Size size;
        list->GetPlacement(1, placement, size);
        placement.reference = PlacementReference::kParent;
        placement.referenceName = WString();
        placement.anchor = downwards ? 0.0f : 1.0f;
        placement.factor = downwards ? 1.0f : 0.0f;
        placement.offset = 0;
        // The height asked for is the smaller of rows and room, e.g. min(164, 171) = 164, and is
        // then snapped to rows.
        size.offset = std::min(rows, room);
        list->SetPlacement(1, placement, size);
        list->SnapHeightToRows();
        // The row showing the box's text, the first of equal ones; else the first row.
        int32_t match = -1;
        // Scanning from the end and overwriting leaves the lowest matching index.
        for (int32_t i = list->GetItemCount() - 1; i >= 0; --i) {
            if (list->GetItemText(i) == GetText()) {
                match = i;
            }
        }
        if (match < 0 && list->GetItemCount() > 0) {
            match = 0;
        }
        if (match >= 0) {
            list->SelectRange(match, -1, true);
            list->EnsureItemVisible(match);
        }
    }
    // Whether the left button is down or dragging on the box as the list opens.
    const bool pressed = (GetConditions() & (kLeftPressed | kLeftDragging)) != 0;
    list->SetVisible(show);
    if (show) {
        if (list->IsDropDownMode() && pressed) {
            // The press goes on in the list: dragging onto a row and releasing there chooses it.
            const RectT<double> client = GetClientRect(-1);
            // mPressPoint is moved from the box into the list's space: minus the client origin and
            // the list's frame origin, plus the scroll offset, then rounded.
            const PointT<int32_t> at =
                PointT<double>{mPressPoint.x - client.x + GetScrollOffset().x - list->GetFrame().x,
                               mPressPoint.y - client.y + GetScrollOffset().y - list->GetFrame().y}
                    .Round();
            // The box ends its capture before the list starts one, so only the list follows the
            // press.
            if (HasCapture()) {
                OnCaptureEnd();
            }
            list->OnCaptureStart(1, at.x, at.y);
        }
        list->SetFocus(true);
    }
    return S_OK;
}

void LComboBox::OnConditionsChanged(const RCPtr<LConditionsParam>& param) {
    // The point is recorded only at the moment the left press begins.
    if (param && (param->current & kLeftPressed) != 0 && (param->previous & kLeftPressed) == 0) {
        // The drag origin lies in the parent's space.
        mPressPoint = {param->origin.x - GetFrame().x, param->origin.y - GetFrame().y};
    }
    LDropDownControl::OnConditionsChanged(param);
    UpdateLookState();
}

void LComboBox::UpdateLookState() {
    // Looks: 6 disabled, 4 or 5 when open (5 on hover), else 0 to 3 from focus (+1) and hover
    // (+2); e.g. focused and hovered gives 3.
    int32_t look = 0;
    if (!IsEnabled(true)) {
        look = 6;
    } else if (IsDroppedDown()) {
        look = IsHover() ? 5 : 4;
    } else {
        const bool focused = HasFocus() || ContainsFocus();
        const bool hovered = IsHover();
        look = (focused ? 1 : 0) + (hovered ? 2 : 0);
    }
    SelectLook(look);
}

int32_t LComboBox::HandleKeyDown(const RCPtr<LKeyParam>& param) {
    if (!param) {
        return 1;
    }
    const uint32_t code = param->key.GetCode();
    if (!IsDroppedDown()) {
        // Closed, the down and enter codes open the list; open, escape closes it. Every other key
        // returns 1 so it is passed on.
        if (code == kComboKeyDown || code == kComboKeyEnter) {
            ShowDropDown(true);
            return S_OK;
        }
    } else if (code == kComboKeyEscape) {
        ShowDropDown(false);
        return S_OK;
    }
    return 1;
}

void LComboBox::HandleUnprocessedKey(const RCPtr<LKeyParam>& param) {
    if (param && param->key.GetCode() == kComboKeyEscape) {
        RCPtr<LControl> hold(this);
        ShowDropDown(false);
        // Focus that is elsewhere stays there; when it is in the combo or its list, the box takes
        // it back.
        if (mList && !HasFocus() && !ContainsFocus()) {
            return;
        }
        SetFocus(true);
        return;
    }
    LDropDownControl::HandleUnprocessedKey(param);
}

WString LComboBox::GetToolTipText() {
    return IsTextClipped() ? GetText() : LDropDownControl::GetToolTipText();
}

int32_t LComboBox::OnItemActivated(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) {
    if (mList) {
        const int32_t current = mList->GetCurrentIndex();
        // An index at or past the item count selects nothing, and so does a negative one through
        // SetSelectedIndex.
        SetSelectedIndex(current < mList->GetItemCount() ? current : -1);
    }
    return 1;
}

int32_t LComboBox::OnListVisibilityChange(const RCPtr<LNotificationDistributor>&,
                                          const RCPtr<LNotification>&) {
    UpdateLookState();
    return 1;
}

void LComboBox::NotifyWithParam(const RCPtr<LNotification>& notification) {
    // Resends the notification as the combo: a new one with the same ID and parameter, so the
    // combo's listeners see the text box's events.
    LNotificationDistributor::Notify(LNotification::Create(notification->GetID(), notification->GetParam()));
}

int32_t LComboBox::OnTextBoxPassOn(const RCPtr<LNotificationDistributor>&,
                                   const RCPtr<LNotification>& notification) {
    if (notification) {
        NotifyWithParam(notification);
    }
    return 1;
}

int32_t LComboBox::OnTextBoxValidated(const RCPtr<LNotificationDistributor>&,
                                      const RCPtr<LNotification>& notification) {
    if (!notification) {
        return 1;
    }
    RCPtr<LControl> hold(this);
    // Only a notification carrying LTextValidationParams changes the selection; it is passed on
    // either way.
    if (auto* params = dynamic_cast<LTextValidationParams*>(notification->GetParam().Get())) {
        // The typed text chooses the first item of that text, ignoring case, or none.
        SetSelectedIndex(mList ? mList->SelectItemByText(params->text, -1, false) : -1);
    }
    NotifyWithParam(notification);
    return 1;
}

int32_t LComboBox::OnTextBoxFocusChange(const RCPtr<LNotificationDistributor>&,
                                        const RCPtr<LNotification>& notification) {
    auto* param = notification ? dynamic_cast<LConditionsParam*>(notification->GetParam().Get()) : nullptr;
    // When the text box gains the focus (the bit off before and on now), the open list hides.
    if (param && (param->current & kHasFocus) != 0 && (param->previous & kHasFocus) == 0 && mList) {
        mList->SetVisible(false);
    }
    return 1;
}

}  // namespace QV
