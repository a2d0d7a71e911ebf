/*
 * Implements the popup services that controls reach through IControlPopups: context menus, tool
 * tips, menu command collection and command forwarding. Each method casts the generic control or
 * object it is given to a popup menu, tool tip or menu descriptor, and does nothing or returns
 * false when the cast fails. One static instance is registered with SetControlPopups during static
 * initialization. A menu command is forwarded by replaying the first key bound to it, in the root
 * window's hot key table first and then in the application's table.
 */
#include "RIZozivirod/ControlBase/ControlPopups.h"

#include "RIZozivirod/ControlBase/HotKeyTable.h"
#include "RIZozivirod/ControlBase/RootWindowInterface.h"
#include "RIZozivirod/Controls/MenuDescriptor.h"
#include "RIZozivirod/Controls/PopupMenu.h"
#include "RIZozivirod/Controls/ToolTip.h"

// The context menus and tool tips of every control, with the popup menu and the tool tip of the
// standard controls; installed when the library loads.

namespace QV {

namespace {

// Walks the descriptor depth first. An item with sub-items is descended into and is not collected
// itself. Only leaf items with a non-empty command are appended, so commands come out in menu
// order. Null items are skipped.
void CollectCommands(const LMenuDescriptor& menu, std::vector<WString>& commands) {
    for (uint32_t i = 0; i < menu.GetItemCount(); ++i) {
        RCPtr<LMenuItemDescriptor> item = menu.GetItem(i);
        if (!item) {
            continue;
        }
        if (item->GetItemCount() != 0) {
            CollectCommands(*item, commands);
        } else if (!item->command.IsEmpty()) {
            commands.push_back(item->command);
        }
    }
}

class StandardControlPopups final : public IControlPopups {
public:
    // An object that is not an LMenuDescriptor adds nothing, and the vector is only appended to,
    // never cleared.
    void CollectMenuCommands(const LRefCountedObject* menu, std::vector<WString>& commands) override {
        if (const auto* descriptor = dynamic_cast<const LMenuDescriptor*>(menu)) {
            CollectCommands(*descriptor, commands);
        }
    }
    // Returns 1 when a table handled the command and 0 when neither knows it. Because the window's
    // own table is tried first, a window binding wins over an application binding for the same
    // command.
    int32_t ForwardMenuCommand(LControl& control, const WString& command) override {
        RCPtr<IRootWindow> window = control.GetRootWindow();
        const LHotKeyTable* own = window ? window->GetHotKeyTable() : nullptr;
        if (own != nullptr && own->HasCommand(command)) {
            // The command runs as if its first bound key had been pressed.
            window->HandleWindowHotKey(own->GetKeys(command).GetAt(0));
            return 1;
        }
        IRootWindowList* list = GetRootWindowList();
        const LHotKeyTable* application = list != nullptr ? list->GetApplicationHotKeyTable() : nullptr;
        if (application != nullptr && application->HasCommand(command)) {
            list->HandleApplicationHotKey(application->GetKeys(command).GetAt(0));
            return 1;
        }
        return 0;
    }
    // Changes nothing and returns false unless popup is an LPopupMenu and menu is an
    // LMenuDescriptor. The menu is hidden before its descriptor is swapped, and showing it is left
    // to ShowContextMenu.
    bool SetUpContextMenu(LControl& popup, const RCPtr<LRefCountedObject>& menu) override {
        auto* popupMenu = dynamic_cast<LPopupMenu*>(&popup);
        RCPtr<LMenuDescriptor> descriptor(dynamic_cast<LMenuDescriptor*>(menu.Get()));
        if (popupMenu == nullptr || !descriptor) {
            return false;
        }
        popupMenu->SetVisible(false);
        popupMenu->SetMenuDescriptor(descriptor);
        return true;
    }
    void ShowContextMenu(LControl& popup) override {
        if (auto* popupMenu = dynamic_cast<LPopupMenu*>(&popup)) {
            popupMenu->ShowAtCursor();
        }
    }
    // Returns false for a control that is not an LToolTip; otherwise the text is set before Show
    // so that the tip appears with it.
    bool ShowToolTip(LControl& tip, const WString& text) override {
        auto* toolTip = dynamic_cast<LToolTip*>(&tip);
        if (toolTip == nullptr) {
            return false;
        }
        toolTip->SetText(text);
        toolTip->Show();
        return true;
    }
    void HideToolTip(LControl& tip) override {
        if (auto* toolTip = dynamic_cast<LToolTip*>(&tip)) {
            toolTip->Hide();
        }
    }
    void ClosePopupsOutside(LControl& pressed) override { LPopupMenu::ClosePopupsOutside(pressed); }
};

StandardControlPopups sStandardPopups;
// The comma expression calls SetControlPopups while statics are initialized and yields true, so
// registration needs no explicit call; the flag itself is never read.
[[maybe_unused]] const bool sPopupsInstalled = (SetControlPopups(&sStandardPopups), true);

}  // namespace

}  // namespace QV
