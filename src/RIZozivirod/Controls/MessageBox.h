#pragma once

#include <cstdint>

#include "RIZozivirod/Controls/Dialog.h"
#include "RIZozivirod/Notification/NotificationHandler.h"

namespace QV {

// The application's message box, drawn in the skin like its dialogs: the caption as the header,
// the style's icon ("iconError", "iconWarning", "iconQuestion", "iconInformation"; none shown
// without one), the text ("text", wrapped) and the style's buttons right-aligned at the bottom,
// made from the skin's templates "defaultButton" (the first, the default) and "button" and named
// as the dialog's standard buttons ("buttonYes", ...), whose string tables give their texts.
// Return answers with the focused button, else the default; Escape with Cancel, else No, else the
// OK of a box with nothing else. User-interface thread.
class LMessageBox : public LDialog {
public:
    static constexpr int32_t kMargin = 16;
    static constexpr int32_t kHeaderHeight = 24;
    static constexpr int32_t kIconSize = 32;
    static constexpr int32_t kIconGap = 12;
    static constexpr int32_t kMaxTextWidth = 420;
    static constexpr int32_t kMinWidth = 320;
    static constexpr int32_t kButtonHeight = 28;
    static constexpr int32_t kButtonMinWidth = 96;
    static constexpr int32_t kButtonGap = 8;

    LMessageBox(const RCPtr<LControl>& parent, const WString& name);

    int32_t Initialize() override;
    int32_t AttachToRootWindow() override;

    // Fills the box for a message and lays it out, at its top left corner in its parent's (or
    // window's) coordinates; its size follows from the texts. S_OK, or E_FAIL when the skin
    // lacks a button template.
    int32_t SetMessage(const WString& caption, const WString& text, uint32_t style);
    // Moves the box; its size stays.
    void MoveTo(int32_t x, int32_t y);
    // The button that answered, else what a box closed without one answers.
    int32_t GetAnswer() const;
    // The box's button of an answer, null when it has none.
    RCPtr<LControl> GetButton(int32_t id) const;
    // Ends the box with a button's answer.
    void Answer(int32_t id);

    int32_t OnAnswerClicked(const RCPtr<LNotificationDistributor>& source,
                            const RCPtr<LNotification>& notification);
    int32_t HandleKeyDown(const RCPtr<LKeyParam>& param) override;
    void HandleUnprocessedKey(const RCPtr<LKeyParam>& param) override;
    void ReceiveNotification(const RCPtr<LNotificationDistributor>& sender,
                             const RCPtr<LNotification>& notification) override;
    int32_t UnregisterForNotification(const RCPtr<LNotificationDistributor>& distributor,
                                      const WChar* name) override;

protected:
    ~LMessageBox() override;

private:
    // True when the key was Return or Escape and answered (or had nothing to answer).
    bool AnswerKey(const RCPtr<LKeyParam>& param);

    RCPtr<LNotificationHandler<LMessageBox>> mHandler;
    RCPtr<LControlDescriptor> mDefaultTemplate;
    RCPtr<LControlDescriptor> mButtonTemplate;
    uint32_t mStyle = 0;
    int32_t mAnswer = 0;
    PointT<int32_t> mSize{0, 0};
};

}  // namespace QV
