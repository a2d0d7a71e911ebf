/*
 * Builds a desktop-style message box at run time from a caption, text and style flags, as a dialog
 * subclass. Initialize copies the descriptors of the "defaultButton" and "button" children as
 * templates and closes those children. SetMessage, which fails without them, clones one button per
 * answer that the style asks for and shows the icon the style names. It measures the texts in
 * their fonts, places header, icon, text and right-aligned buttons by hand, and stores the total
 * size. Clicks, Return and Escape all go through Answer, which keeps the first answer and ends the
 * dialog with it.
 */
#include "RIZozivirod/Controls/MessageBox.h"

#include <algorithm>

#include "Platform/Desktop/DesktopShell.h"
#include "RIZozivirod/ControlBase/ControlFactory.h"
#include "RIZozivirod/ControlBase/KeyParam.h"
#include "RIZozivirod/Utilities/Graphics/FontText.h"

namespace QV {

namespace {

// The key codes that AnswerKey treats as Return and Escape.
constexpr uint32_t kMessageBoxReturn = 0x200D0000;
constexpr uint32_t kMessageBoxEscape = 0x201B0000;

struct AnswerButton {
    int32_t id;
    const char16_t* name;
};

// Maps platform answer ids to button child names in both directions. Ids missing from the table
// get no name, and so no button can be found for them.
constexpr AnswerButton kAnswerButtons[] = {
    {Platform::IDOK, u"buttonOK"},         {Platform::IDCANCEL, u"buttonCancel"},
    {Platform::IDABORT, u"buttonAbort"},   {Platform::IDRETRY, u"buttonRetry"},
    {Platform::IDIGNORE, u"buttonIgnore"}, {Platform::IDYES, u"buttonYes"},
    {Platform::IDNO, u"buttonNo"},
};

const char16_t* AnswerButtonName(int32_t id) {
    for (const AnswerButton& button : kAnswerButtons) {
        if (button.id == id) {
            return button.name;
        }
    }
    return nullptr;
}

// The icon child of a style, null for none.
const char16_t* IconName(uint32_t style) {
    // Only the bits kept by the mask choose the icon; any other value there shows none.
    switch (style & 0xF0) {
        case Platform::MB_ICONERROR:
            return u"iconError";
        case Platform::MB_ICONQUESTION:
            return u"iconQuestion";
        case Platform::MB_ICONWARNING:
            return u"iconWarning";
        case Platform::MB_ICONINFORMATION:
            return u"iconInformation";
        default:
            return nullptr;
    }
}

// The widest line of a text in a control's font.
int32_t NaturalWidth(const WString& text, const RCPtr<LFont>& font) {
    return LFontText::Create(text, font)->GetNaturalWidth();
}

// Gives fixed offsets and sizes measured from the control itself; all other placement fields keep
// their defaults.
void PlaceChild(LControl& control, int32_t x, int32_t y, int32_t width, int32_t height) {
    LLayoutDescriptor::Placement xPlacement;
    LLayoutDescriptor::Placement yPlacement;
    xPlacement.offset = x;
    yPlacement.offset = y;
    const LLayoutDescriptor::Size xSize{SizeReference::kSelf, WString(), 0.0f, static_cast<double>(width)};
    const LLayoutDescriptor::Size ySize{SizeReference::kSelf, WString(), 0.0f, static_cast<double>(height)};
    control.SetPlacements(xPlacement, xSize, yPlacement, ySize);
}

}  // namespace

LMessageBox::LMessageBox(const RCPtr<LControl>& parent, const WString& name) : LDialog(parent, name) {}

LMessageBox::~LMessageBox() = default;

int32_t LMessageBox::Initialize() {
    const int32_t result = LDialog::Initialize();
    if (result < 0) {
        return result;
    }
    mHandler = LNotificationHandler<LMessageBox>::Create(this);
    // The templates are only copied; they never show.
    for (auto [name, slot] :
         {std::pair{u"defaultButton", &mDefaultTemplate}, std::pair{u"button", &mButtonTemplate}}) {
        // A missing child leaves its slot null, which makes SetMessage fail.
        if (RCPtr<LControl> button = FindChild(WString(name))) {
            *slot = button->GetDescriptor();
            button->Close();
        }
    }
    return result;
}

int32_t LMessageBox::SetMessage(const WString& caption, const WString& text, uint32_t style) {
    const RCPtr<LControlFactory> factory = LControlFactory::GetCurrent();
    // Fails before anything changes when the factory, a template or the handler is missing.
    if (!factory || !mDefaultTemplate || !mButtonTemplate || !mHandler) {
        return E_FAIL;
    }
    const RCPtr<LControl> hold(this);
    mStyle = style;
    // Clearing the answer lets the box be answered again, because Answer ignores calls while an
    // answer is set.
    mAnswer = 0;
    SetText(caption);

    // The buttons, right-aligned: each at least the standard width, wider for a long text.
    const Platform::MessageBoxButtons ids = Platform::GetMessageBoxButtons(style);
    std::vector<RCPtr<LControl>> buttons;
    std::vector<int32_t> widths;
    int32_t buttonsWidth = 0;
    for (int i = 0; i < ids.count; ++i) {
        // The first answer uses the default-button template and the rest use the plain one. Tab
        // stops follow answer order, and each button is named for its answer so that GetButton and
        // OnAnswerClicked can find it.
        const RCPtr<LControlDescriptor>& source = i == 0 ? mDefaultTemplate : mButtonTemplate;
        const RCPtr<LLayoutDescriptor> layout =
            source->GetLayout() ? source->GetLayout()->Clone() : LLayoutDescriptor::Create();
        layout->visible = true;
        layout->tabStop = i + 1;
        const RCPtr<LControl> button = factory->CreateControl(
            factory->CloneDescriptor(source, layout, WString(AnswerButtonName(ids.ids[i]))),
            RCPtr<LControl>(this));
        if (!button) {
            return E_FAIL;
        }
        mHandler->AddHandler(&LMessageBox::OnAnswerClicked, RCPtr<LNotificationDistributor>(button.Get()),
                             u"NID_LEFT_CLICK", 0);
        // Each button is at least kButtonMinWidth wide, and wider when its text plus two margins
        // needs it. buttonsWidth adds kButtonGap between buttons, so three buttons of width w take
        // 3w + 2·kButtonGap.
        widths.push_back(
            std::max(kButtonMinWidth, NaturalWidth(button->GetText(), button->GetFont()) + 2 * kMargin));
        buttonsWidth += widths.back() + (i > 0 ? kButtonGap : 0);
        buttons.push_back(button);
    }

    const RCPtr<LControl> header = FindChild(WString(u"header"));
    const RCPtr<LControl> body = FindChild(WString(u"text"));
    const char16_t* iconName = IconName(style);
    RCPtr<LControl> icon;
    // Every icon child found is hidden except the one the style names, so at most one icon shows.
    for (const char16_t* name : {u"iconError", u"iconQuestion", u"iconWarning", u"iconInformation"}) {
        if (RCPtr<LControl> child = FindChild(WString(name))) {
            const bool shown = iconName != nullptr && WString(name) == iconName;
            child->SetVisible(shown);
            if (shown) {
                icon = child;
            }
        }
    }
    const int32_t textLeft = kMargin + (icon ? kIconSize + kIconGap : 0);
    RCPtr<LFontText> block = LFontText::Create(text, body ? body->GetFont() : RCPtr<LFont>());
    block->SetWrap(true);
    // A little room over the measured width, so that a text that fits is not wrapped by rounding.
    constexpr int32_t kSlack = 4;
    // The width is the largest of the minimum, the text line capped at kMaxTextWidth with the icon
    // column and margins, and the button row with its margins.
    int32_t width =
        std::max({kMinWidth, textLeft + std::min(block->GetNaturalWidth() + kSlack, kMaxTextWidth) + kMargin,
                  buttonsWidth + 2 * kMargin});
    if (header) {
        header->SetText(caption);
        const int32_t wanted = NaturalWidth(caption, header->GetFont()) + 2 * kMargin;
        // A long caption can widen the box, but never beyond the widest text line that fits beside
        // an icon.
        width = std::max(width, std::min(wanted, kMargin + kIconSize + kIconGap + kMaxTextWidth + kMargin));
    }
    // The text width comes from the final width, so the wrapped height is measured at the width
    // the text will get.
    const int32_t textWidth = width - textLeft - kMargin;
    const int32_t textHeight = block->GetHeightForWidth(textWidth);
    const int32_t bodyTop = kMargin + kHeaderHeight + kIconGap;
    // The body is as tall as the text or the icon, whichever is taller.
    const int32_t bodyHeight = std::max(textHeight, icon ? kIconSize : 0);
    if (header) {
        PlaceChild(*header, kMargin, kMargin, width - 2 * kMargin, kHeaderHeight);
    }
    if (icon) {
        PlaceChild(*icon, kMargin, bodyTop, kIconSize, kIconSize);
    }
    if (body) {
        body->SetText(text);
        // A text shorter than the icon stands beside its middle.
        PlaceChild(*body, textLeft, bodyTop + (bodyHeight - textHeight) / 2, textWidth, textHeight);
    }
    const int32_t buttonsTop = bodyTop + bodyHeight + 2 * kIconGap;
    // The buttons start where their row ends exactly one margin from the right edge.
    int32_t x = width - kMargin - buttonsWidth;
    for (size_t i = 0; i < buttons.size(); ++i) {
        PlaceChild(*buttons[i], x, buttonsTop, widths[i], kButtonHeight);
        x += widths[i] + kButtonGap;
    }
    // The size is stored first, because MoveTo reads it to size the box at its current position.
    mSize = {width, buttonsTop + kButtonHeight + kMargin};
    MoveTo(static_cast<int32_t>(GetFrame().x), static_cast<int32_t>(GetFrame().y));
    return S_OK;
}

int32_t LMessageBox::AttachToRootWindow() {
    const int32_t result = LDialog::AttachToRootWindow();
    // The default button has the focus, as in the desktop's boxes: Return presses it.
    if (RCPtr<LControl> button = GetButton(Platform::GetMessageBoxButtons(mStyle).ids[0])) {
        button->SetFocus(true);
    }
    return result;
}

// The placements are always set; the frame is also set directly when the box has no parent.
void LMessageBox::MoveTo(int32_t x, int32_t y) {
    PlaceChild(*this, x, y, mSize.x, mSize.y);
    if (GetParent() == nullptr) {
        // A box of its own lays itself out: nothing above it does.
        SetRect({static_cast<double>(x), static_cast<double>(y)},
                {static_cast<double>(mSize.x), static_cast<double>(mSize.y)});
    }
}

int32_t LMessageBox::GetAnswer() const {
    // An answer of 0 means none was given, so the style decides what closing the box counts as.
    return mAnswer != 0 ? mAnswer : Platform::GetMessageBoxClosedAnswer(mStyle);
}

RCPtr<LControl> LMessageBox::GetButton(int32_t id) const {
    const char16_t* name = AnswerButtonName(id);
    return name != nullptr ? FindChild(WString(name)) : RCPtr<LControl>();
}

void LMessageBox::Answer(int32_t id) {
    const RCPtr<LControl> hold(this);
    // Only the first answer counts until SetMessage clears it, so a double click or a key after a
    // click cannot end the dialog twice.
    if (mAnswer != 0) {
        return;
    }
    mAnswer = id;
    EndDialog(id);
}

int32_t LMessageBox::OnAnswerClicked(const RCPtr<LNotificationDistributor>& source,
                                     const RCPtr<LNotification>&) {
    if (auto* button = dynamic_cast<LControl*>(source.Get())) {
        for (const AnswerButton& answer : kAnswerButtons) {
            if (button->GetName() == answer.name) {
                Answer(answer.id);
                break;
            }
        }
    }
    return 1;
}

// Return answers with the style's first button. Escape answers only when the style gives it a
// nonzero answer, but the key is consumed either way. Other keys return false and go on to the
// dialog.
bool LMessageBox::AnswerKey(const RCPtr<LKeyParam>& param) {
    if (!param) {
        return false;
    }
    const uint32_t code = param->key.GetCode();
    if (code == kMessageBoxReturn) {
        Answer(Platform::GetMessageBoxButtons(mStyle).ids[0]);
        return true;
    }
    if (code == kMessageBoxEscape) {
        if (const int32_t answer = Platform::GetMessageBoxEscapeAnswer(mStyle); answer != 0) {
            Answer(answer);
        }
        return true;
    }
    return false;
}

// The keys are checked both on key down and when they reach the box unprocessed, and both paths
// answer in the same way.
int32_t LMessageBox::HandleKeyDown(const RCPtr<LKeyParam>& param) {
    return AnswerKey(param) ? S_OK : LDialog::HandleKeyDown(param);
}

void LMessageBox::HandleUnprocessedKey(const RCPtr<LKeyParam>& param) {
    if (!AnswerKey(param)) {
        LDialog::HandleUnprocessedKey(param);
    }
}

void LMessageBox::ReceiveNotification(const RCPtr<LNotificationDistributor>& sender,
                                      const RCPtr<LNotification>& notification) {
    // The box's handler runs before the dialog's, and only once the box is created.
    if (mHandler && IsCreated() && mHandler->HandleNotification(sender, notification) != 0) {
        return;
    }
    LDialog::ReceiveNotification(sender, notification);
}

int32_t LMessageBox::UnregisterForNotification(const RCPtr<LNotificationDistributor>& distributor,
                                               const WChar* name) {
    // The distributor is removed from this handler and then from the dialog's own.
    if (mHandler) {
        mHandler->RemoveHandler(distributor, name);
    }
    return LDialog::UnregisterForNotification(distributor, name);
}

}  // namespace QV
