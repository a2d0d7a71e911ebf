/*
 * Implements a menu bar whose LComboMenu children are its titles. Titles present after Initialize
 * are static and counted in mStaticCount; titles added later are dynamic and are indexed from zero
 * after them by IndexOfMenu, GetMenuName and InsertMenuAt. New titles are cloned through the
 * control factory from a template descriptor, taken from a child or descriptor named templateMenu,
 * or else from a combo menu title. Initialize also builds dynamic menus from the string table,
 * pairing MENU_LABEL.n titles with CONTEXT_MENU groups by position. Each title's popup receives
 * the control's menu item updater and, when the root window is a notification queue, that queue as
 * its receiver.
 */
#include "RIZozivirod/Controls/MainMenu.h"

#include <algorithm>
#include <map>
#include <vector>

#include "RIZozivirod/ControlBase/ControlFactory.h"
#include "RIZozivirod/ControlBase/RootWindowInterface.h"
#include "RIZozivirod/Notification/NotificationQueue.h"
#include "RIZozivirod/Utilities/Storage/TextFunctions.h"

namespace QV {

namespace {

// Menu titles above this number are not titles: a typing error must not make thousands.
constexpr int32_t kMainMenuMaxTitle = 64;

// The menus of a string table: the entries "CONTEXT_MENU" + n + "." grouped by their group name
// in ordinal order, each group read as one menu.
std::vector<RCPtr<LMenuDescriptor>> LoadMainMenuGroups(const RCPtr<LStringTable>& table) {
    std::vector<RCPtr<LMenuDescriptor>> menus;
    Array<LStringTable::Entry> entries;
    // Groups are kept in a std::map, so menus come out in the map's order of group names, with
    // each group's entries in the order of the sorted table.
    table->GetSortedEntries(entries);
    std::map<WString, Array<LStringTable::Entry>> groups;
    const WString prefix(u"CONTEXT_MENU");
    for (uint32_t i = 0; i < entries.GetCount(); ++i) {
        const WString& id = entries.GetAt(i).first;
        if (id.Left(prefix.GetLength()) != prefix) {
            continue;
        }
        // The first dot must come after at least one character past the prefix:
        // "CONTEXT_MENU3.Open" joins group "CONTEXT_MENU3" under the key "Open", while
        // "CONTEXT_MENU.Open" (dot at 12, the prefix length) and ids without a dot are skipped.
        const int32_t dot = id.Find(WString(u"."));
        if (dot <= prefix.GetLength()) {
            continue;
        }
        groups[id.Left(dot)].Add({id.Mid(dot + 1), entries.GetAt(i).second});
    }
    for (const auto& group : groups) {
        // A group that gives no descriptor still takes a slot, and Initialize skips it.
        menus.push_back(LMenuDescriptor::CreateFromStrings(group.second));
    }
    return menus;
}

}  // namespace

LMainMenu::LMainMenu(const RCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

LMainMenu::~LMainMenu() = default;

int32_t LMainMenu::Initialize() {
    const int32_t result = LControl::Initialize();
    if (result < 0) {
        return result;
    }
    // Keeps the menu bar alive while the template child is closed below.
    RCPtr<LControl> hold(this);
    SetNotFocusable(true);
    ChildControlList& children = GetChildren();
    // Walks children from the last created. A templateMenu child always replaces the template.
    // Otherwise the template falls back to the first title met, which is the last created, but
    // only when no template is set yet, for example by AttachChild.
    for (uint32_t i = children.GetCount(); i-- > 0;) {
        RCPtr<LComboMenu> title(dynamic_cast<LComboMenu*>(children.GetAt(i, kOrderCreation).Get()));
        if (!title) {
            continue;
        }
        if (title->GetName() == u"templateMenu") {
            mTemplateDescriptor = title->GetDescriptor();
            // The template title is closed and is not counted as a static title.
            title->Close();
            mTemplateFound = true;
        } else {
            title->SetFocusScopeRoot(true);
            SetTitleMenuItemUpdater(title, LControl::GetMenuItemUpdater());
            ++mStaticCount;
            if (!mTemplateDescriptor) {
                mTemplateDescriptor = title->GetDescriptor();
            }
        }
    }
    RCPtr<LStringTable> table = GetStringTable();
    if (!table) {
        return result;
    }
    // Pairs MENU_LABEL.n titles with CONTEXT_MENU groups; both sets must agree in count or no
    // dynamic menus are made.
    Array<LStringTable::Entry> labels;
    table->GetEntriesWithPrefix(WString(u"MENU_LABEL."), labels);
    std::vector<WString> titles(labels.GetCount());
    for (uint32_t i = 0; i < labels.GetCount(); ++i) {
        // Skips the 11 characters of "MENU_LABEL.", so "MENU_LABEL.3" gives 3.
        const int32_t n = Text::ToInt(labels.GetAt(i).first.GetString() + 11);
        if (n < 0 || n >= kMainMenuMaxTitle) {
            continue;
        }
        // The vector starts with one slot per label and grows to n + 1. With labels 0 and 5 it has
        // 6 slots, and slots 1 to 4 stay empty titles.
        if (static_cast<size_t>(n) >= titles.size()) {
            titles.resize(static_cast<size_t>(n) + 1);
        }
        titles[static_cast<size_t>(n)] = labels.GetAt(i).second;
    }
    const std::vector<RCPtr<LMenuDescriptor>> menus = LoadMainMenuGroups(table);
    // All dynamic menus are skipped when the counts differ. For example, labels 0 to 2 and three
    // groups insert three menus, but labels 0 and 5 against two groups insert none.
    if (menus.empty() || menus.size() != titles.size()) {
        return result;
    }
    for (size_t i = 0; i < menus.size(); ++i) {
        if (menus[i]) {
            // At each step, i equals the number of dynamic titles inserted so far, so InsertMenuAt
            // appends. The title text also serves as the control name, and a name that is already
            // taken makes that insertion fail.
            InsertMenuAt(static_cast<int32_t>(i), titles[i], titles[i], menus[i]);
        }
    }
    return result;
}

// A null child named templateMenu only records its descriptor as the template, and no control is
// attached. Otherwise the child is attached, and the first combo menu becomes the template if none
// is set yet.
int32_t LMainMenu::AttachChild(const RCPtr<LControl>& child, const RCPtr<LControlDescriptor>& descriptor) {
    if (!child) {
        if (descriptor && descriptor->GetName() == u"templateMenu") {
            mTemplateDescriptor = descriptor;
        }
        return S_OK;
    }
    const int32_t result = LControl::AttachChild(child, descriptor);
    if (!mTemplateDescriptor && dynamic_cast<LComboMenu*>(child.Get()) != nullptr) {
        mTemplateDescriptor = child->GetDescriptor();
    }
    return result;
}

// Counts both static and dynamic titles, in creation order; children that are not combo menus are
// ignored.
int32_t LMainMenu::GetMenuCount() {
    int32_t count = 0;
    ChildControlList& children = GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        if (dynamic_cast<LComboMenu*>(children.GetAt(i, kOrderCreation).Get()) != nullptr) {
            ++count;
        }
    }
    return count;
}

RCPtr<LComboMenu> LMainMenu::GetMenuAt(int32_t index) {
    ChildControlList& children = GetChildren();
    // index is decremented only on titles, so it counts combo menus alone. A negative or too-large
    // index returns null.
    for (uint32_t i = 0; i < children.GetCount() && index >= 0; ++i) {
        auto* title = dynamic_cast<LComboMenu*>(children.GetAt(i, kOrderCreation).Get());
        if (title != nullptr && index-- == 0) {
            return RCPtr<LComboMenu>(title);
        }
    }
    return nullptr;
}

// Returns an absolute index counting static titles, or -1. The search starts from the last title.
int32_t LMainMenu::FindMenu(const WString& name) {
    for (int32_t i = GetMenuCount() - 1; i >= 0; --i) {
        RCPtr<LComboMenu> title = GetMenuAt(i);
        if (title && title->GetName() == name) {
            return i;
        }
    }
    return -1;
}

int32_t LMainMenu::IndexOfMenu(const WString& name) {
    const int32_t index = FindMenu(name);
    // Converts to a dynamic index: with 2 static titles, a match at 3 gives 1, and a static match
    // gives -1.
    return index >= mStaticCount ? index - mStaticCount : -1;
}

WString LMainMenu::GetMenuName(int32_t index) {
    // Adds the static count to turn a dynamic index into an absolute one; returns an empty string
    // when there is no such title.
    RCPtr<LComboMenu> title = index >= 0 ? GetMenuAt(index + mStaticCount) : nullptr;
    return title ? title->GetName() : WString();
}

RCPtr<LMenuDescriptor> LMainMenu::GetTitleMenu(const RCPtr<LComboMenu>& title) {
    RCPtr<LPopupMenu> popup = title ? title->GetPopupMenu() : nullptr;
    return popup ? popup->GetMenuDescriptor() : nullptr;
}

int32_t LMainMenu::SetTitleMenuItemUpdater(const RCPtr<LComboMenu>& title,
                                           const RCPtr<LMenuItemUpdater>& updater) {
    if (RCPtr<LPopupMenu> popup = title ? title->GetPopupMenu() : nullptr) {
        popup->SetMenuItemUpdater(updater);
    }
    return S_OK;
}

// The result tells whether the target was already the same, not whether the call succeeded.
bool LMainMenu::SetEditTarget(const RCPtr<LMenuItemUpdater>& target) {
    const bool same = mCommandTarget == target;
    mCommandTarget = target;
    return same;
}

// Renames through the parent's child list. Returns E_INVALIDARG for a null title and E_FAIL when
// it has no parent.
int32_t LMainMenu::RenameTitle(const RCPtr<LControl>& title, const WString& name) {
    if (!title) {
        return E_INVALIDARG;
    }
    LControl* parent = title->GetParent();
    if (parent == nullptr) {
        return E_FAIL;
    }
    return parent->GetChildren().RenameChild(title, name);
}

int32_t LMainMenu::AddMenu(const WString& name) {
    // A name already used by any child is refused with E_INVALIDARG.
    if (FindChild(name)) {
        return E_INVALIDARG;
    }
    RCPtr<LControlFactory> factory = LControlFactory::GetCurrent();
    // Without a template or factory nothing is added and S_OK is still returned, so InsertMenu
    // checks the title count to detect this.
    if (!mTemplateDescriptor || !factory) {
        return S_OK;
    }
    RCPtr<LControl> hold(this);
    const RCPtr<LLayoutDescriptor>& source = mTemplateDescriptor->GetLayout();
    // The placement is edited on a clone, which leaves the template's own layout unchanged.
    RCPtr<LLayoutDescriptor> layout = source ? source->Clone() : LLayoutDescriptor::Create();
    const int32_t count = GetMenuCount();
    RCPtr<LComboMenu> last = GetMenuAt(count - 1);
    // The first title added after a found templateMenu, with only static titles before it, keeps
    // the template's own placement. Every other title is chained to the last title.
    if ((count != mStaticCount || !mTemplateFound) && last) {
        // Each new title starts at the right edge of the one before.
        layout->xPlacement.anchor = 0;
        layout->xPlacement.reference = PlacementReference::kNamed;
        layout->xPlacement.referenceName = last->GetName();
        layout->xPlacement.factor = 1.0f;
        layout->xPlacement.offset = 0;
    }
    RCPtr<LControlDescriptor> descriptor = factory->CloneDescriptor(mTemplateDescriptor, layout, name);
    RCPtr<LControl> made = factory->CreateControl(descriptor, RCPtr<LControl>(this));
    RCPtr<LComboMenu> title(dynamic_cast<LComboMenu*>(made.Get()));
    // A created control that is not a combo menu is closed again, and the call fails.
    if (!title) {
        if (made) {
            made->Close();
        }
        return E_FAIL;
    }
    title->SetFocusScopeRoot(true);
    SetTitleMenuItemUpdater(title, LControl::GetMenuItemUpdater());
    RCPtr<IRootWindow> window = GetRootWindow();
    // Gives the popup the same receiver that AttachToRootWindow gives, for titles added after
    // attachment.
    if (auto* queue = dynamic_cast<LNotificationQueue*>(window.Get())) {
        if (RCPtr<LPopupMenu> popup = title->GetPopupMenu()) {
            popup->SetReceiver(RCPtr<LNotificationQueue>(queue));
        }
    }
    return S_OK;
}

int32_t LMainMenu::InsertMenuAt(int32_t index, const WString& name, const WString& title,
                                const RCPtr<LMenuDescriptor>& menu) {
    // Valid indices run from 0 to dynamicCount, and dynamicCount itself appends. With 2 dynamic
    // titles, 2 appends and 3 is rejected.
    const int32_t dynamicCount = GetMenuCount() - mStaticCount;
    if (index < 0 || index > dynamicCount) {
        return E_INVALIDARG;
    }
    return InsertMenu(index == dynamicCount ? WString() : GetMenuName(index), name, title, menu);
}

int32_t LMainMenu::InsertMenu(const WString& beforeName, const WString& name, const WString& title,
                              const RCPtr<LMenuDescriptor>& menu) {
    // With no beforeName, the position is the end, as an absolute index.
    int32_t position = GetMenuCount();
    if (!beforeName.IsEmpty()) {
        const int32_t index = IndexOfMenu(beforeName);
        if (index < 0) {
            return E_INVALIDARG;
        }
        position = index + mStaticCount;
    }
    RCPtr<LControl> hold(this);
    const int32_t before = GetMenuCount();
    // A title of the same name is refused, and so is the whole insertion.
    if (AddMenu(name) < 0 || GetMenuCount() != before + 1) {
        return E_INVALIDARG;
    }
    // The contents move right, so titles stay in menu order whatever their placements name.
    for (int32_t b = GetMenuCount() - 1; b > position; --b) {
        // The new title is always created last. Walking back to position, each title takes the
        // text, menu and name of the title before it. For example, with dynamic titles A and B and
        // X inserted before A, the new title becomes B, old B becomes A, and old A becomes X.
        RCPtr<LComboMenu> to = GetMenuAt(b);
        RCPtr<LComboMenu> from = GetMenuAt(b - 1);
        if (RCPtr<LPopupMenu> popup = to->GetPopupMenu()) {
            if (RCPtr<LMenuDescriptor> moved = GetTitleMenu(from)) {
                popup->SetMenuDescriptor(moved);
            }
        }
        to->SetText(from->GetText());
        // from is renamed with a trailing underscore first, so its name is free for to. from then
        // gets its final name on the next step, or as the inserted title.
        const WString fromName = from->GetName();
        RenameTitle(RCPtr<LControl>(from), fromName + WString(u"_"));
        RenameTitle(RCPtr<LControl>(to), fromName);
    }
    RCPtr<LComboMenu> made = GetMenuAt(position);
    made->SetText(title);
    if (RCPtr<LPopupMenu> popup = made->GetPopupMenu()) {
        popup->SetMenuDescriptor(menu);
    }
    RenameTitle(RCPtr<LControl>(made), name);
    // Returns the dynamic index of the inserted title.
    return position - mStaticCount;
}

int32_t LMainMenu::AttachToRootWindow() {
    RCPtr<IRootWindow> window = GetRootWindow();
    // Every title's popup, static or dynamic, gets the queue as receiver before the base attaches.
    if (auto* queue = dynamic_cast<LNotificationQueue*>(window.Get())) {
        for (int32_t i = GetMenuCount() - 1; i >= 0; --i) {
            RCPtr<LComboMenu> title = GetMenuAt(i);
            if (RCPtr<LPopupMenu> popup = title ? title->GetPopupMenu() : nullptr) {
                popup->SetReceiver(RCPtr<LNotificationQueue>(queue));
            }
        }
    }
    return LControl::AttachToRootWindow();
}

void LMainMenu::OnConditionsChanged(const RCPtr<LConditionsParam>& param) {
    LControl::OnConditionsChanged(param);
    // The root window's saved focus is recorded only when focus enters the menu bar, not while it
    // moves among the titles.
    if (param && (param->current & kContainsFocus) != 0 && (param->previous & kContainsFocus) == 0) {
        if (RCPtr<IRootWindow> window = GetRootWindow()) {
            mSavedFocus = window->GetSavedFocus();
        }
    }
}

// With no command target, the call returns 1 and leaves enabled untouched. A target without a
// control gives E_FAIL.
int32_t LMainMenu::GetCommandState(const WString& command, uint8_t& enabled) {
    if (!mCommandTarget) {
        return 1;
    }
    const RCPtr<LControl>& control = mCommandTarget->GetControl();
    return control ? control->GetCommandState(command, enabled) : E_FAIL;
}

RCPtr<LControl> LMainMenu::GetEditTarget() {
    // The saved focus is used only if it is an edit target; otherwise the question passes to the
    // parent, and the result is null at the top.
    if (mSavedFocus && mSavedFocus->IsEditTarget()) {
        return mSavedFocus;
    }
    return GetParent() != nullptr ? GetParent()->GetEditTarget() : nullptr;
}

}  // namespace QV
