/*
 * Implements a scroll view that ends itself with a result code when one of its standard named
 * buttons is clicked. Initialize must run first: it creates the dialog's own notification handler
 * and subscribes it to the left clicks of whichever standard buttons exist as children.
 * ReceiveNotification gives that handler the first turn and passes anything it leaves to the view
 * handlers. EndDialog announces closing, which listeners may cancel, then asks the root window to
 * close with the code and announces that the dialog has closed.
 */
#include "RIZozivirod/Controls/Dialog.h"

#include "RIZozivirod/ControlBase/RootWindowInterface.h"
#include "RIZozivirod/Utilities/Services/ApplicationServices.h"

namespace QV {

namespace {

struct StandardButton {
    const char16_t* name;
    int32_t code;
};

// Close shares code 1 with OK, so OnButtonClicked treats the two alike.
constexpr StandardButton kStandardButtons[] = {
    {u"buttonOK", 1},    {u"buttonClose", 1},  {u"buttonCancel", 2}, {u"buttonAbort", 3},
    {u"buttonRetry", 4}, {u"buttonIgnore", 5}, {u"buttonYes", 6},    {u"buttonNo", 7},
};

}  // namespace

LDialog::LDialog(const RCPtr<LControl>& parent, const WString& name) : LScrollView(parent, name) {}

LDialog::~LDialog() = default;

int32_t LDialog::Initialize() {
    // The base result is returned even if the handler cannot be created; in that case no button
    // ends the dialog.
    const int32_t result = LScrollView::Initialize();
    mDialogHandler = LNotificationHandler<LDialog>::Create(this);
    if (mDialogHandler) {
        // Each name found as a child gets one left-click handler, and names without a child are
        // skipped, so a dialog may hold any subset of the buttons.
        for (size_t i = std::size(kStandardButtons); i > 0; --i) {
            const RCPtr<LControl> button = FindChild(kStandardButtons[i - 1].name);
            if (button) {
                mDialogHandler->AddHandler(&LDialog::OnButtonClicked,
                                           RCPtr<LNotificationDistributor>(button.Get()), u"NID_LEFT_CLICK",
                                           0);
            }
        }
    }
    return result;
}

// Matches the sender's name against the table and acts on the first match only. A sender that is
// not a control, or has no standard name, is ignored. Always returns 1.
int32_t LDialog::OnButtonClicked(const RCPtr<LNotificationDistributor>& source, const RCPtr<LNotification>&) {
    auto* control = dynamic_cast<LControl*>(source.Get());
    if (control == nullptr) {
        return 1;
    }
    for (const StandardButton& button : kStandardButtons) {
        if (control->GetName() != button.name) {
            continue;
        }
        if (button.code == 1) {
            // OK and Close take the focus first, so that an edit in progress is committed.
            if (control->SetFocus(true) >= 0) {
                // A negative result from SetFocus keeps the dialog open.
                EndDialog(1);
            }
        } else {
            EndDialog(button.code);
        }
        break;
    }
    return 1;
}

void LDialog::EndDialog(int32_t endCode) {
    // The extra reference keeps the dialog alive while listeners of the notifications below run,
    // even if they release it.
    const RCPtr<LDialog> hold(this);
    // The code is stored before the closing notification and stays stored even when a listener
    // cancels.
    mEndCode = endCode;
    RCPtr<LCancelArgs> args(new LCancelArgs());
    LNotificationDistributor::Notify(LNotification::Create(u"NID_DIALOG_CLOSING", args));
    // A cancelled close leaves the dialog open, and neither the closed notification nor
    // OnDialogClosed follows.
    if (args->cancel) {
        return;
    }
    if (RCPtr<IRootWindow> window = GetRootWindow()) {
        window->RequestClose(mEndCode);
    }
    LNotificationDistributor::Notify(LNotification::Create(u"NID_DIALOG_CLOSED", nullptr));
    OnDialogClosed();
}

int32_t LDialog::DoModal() {
    return GetApplicationServices().DoModal(RCPtr<LControl>(this), true);
}

void LDialog::ReceiveNotification(const RCPtr<LNotificationDistributor>& sender,
                                  const RCPtr<LNotification>& notification) {
    // Notifications that arrive before the dialog is created are dropped.
    if (!IsCreated()) {
        return;
    }
    if (mDialogHandler && mDialogHandler->HandleNotification(sender, notification) != 0) {
        return;
    }
    DeliverToViewHandlers(sender, notification);
}

// The distributor is removed from both the dialog's handler and the base, so after this call it
// reaches neither of them.
int32_t LDialog::UnregisterForNotification(const RCPtr<LNotificationDistributor>& distributor,
                                           const WChar* name) {
    if (mDialogHandler) {
        mDialogHandler->RemoveHandler(distributor, name);
    }
    return LScrollView::UnregisterForNotification(distributor, name);
}

}  // namespace QV
