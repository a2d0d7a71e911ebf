/*
 * Implements the text box's keyboard, pointer, focus, validation and clipboard behaviour on top of
 * its text model. HandleKeyDown splits events into typed characters and key-table codes. Typed
 * characters must pass the printable test and the character filter before InsertCharacter.
 * Key-table codes are tried in turn against caret motion, selection extension and deletion, then
 * Enter and the pass-on rule. Each edit builds a new string and hands it to ChangeText, and most
 * then place the caret only when ChangeText reports a change. Focus changes start and stop idle
 * work for the caret blink, and leaving the focus or pressing Enter runs the validation
 * notifications.
 */
#include <algorithm>
#include <cmath>

#include "RIZozivirod/Application/Desktop/Clipboard.h"
#include "RIZozivirod/ControlBase/KeyParam.h"
#include "RIZozivirod/ControlBase/PointerParams.h"
#include "RIZozivirod/Controls/TextBox.h"
#include "RIZozivirod/ObjectBase/Wrapper.h"

namespace QV {

namespace {

// Key codes of the text box's key table (key event, modifiers, virtual key).
enum : uint32_t {
    // Ctrl and Shift are ORed into these codes, so a switch case below matches only that exact
    // combination of bits.
    kTextKeyLeft = 0x20250000,
    kTextKeyRight = 0x20270000,
    kTextKeyUp = 0x20260000,
    kTextKeyDown = 0x20280000,
    kTextKeyHome = 0x20240000,
    kTextKeyEnd = 0x20230000,
    kTextKeyBackspace = 0x20080000,
    kTextKeyDelete = 0x202E0000,
    kTextKeyEnter = 0x200D0000,
    kTextCtrl = 0x01000000,
    kTextShift = 0x02000000,
};

// The pixels from either edge of the text area inside which a drag scrolls, and the speed per
// pixel beyond.
constexpr double kDragScrollMargin = 20.0;
// HandleMouseMove turns the pointer's depth into the edge margin into a scroll velocity with these
// two values.
constexpr double kDragScrollSpeed = 5.0;

// The clipboard's edit kind of an edit command, or -1 for another command.
int32_t EditKindOfCommand(const WString& command) {
    if (command == u"NID_EDIT_COPY_REQ") {
        return LClipboard::kEditCopy;
    }
    if (command == u"NID_EDIT_CUT_REQ") {
        return LClipboard::kEditCut;
    }
    if (command == u"NID_EDIT_DELETE_REQ") {
        return LClipboard::kEditDelete;
    }
    if (command == u"NID_EDIT_PASTE_REQ") {
        return LClipboard::kEditPaste;
    }
    return -1;
}

}  // namespace

// Character classes, decided on the UTF-16 units themselves so that the process's locale
// changes nothing.

bool LTextBox::IsPrintableCharacter(WChar c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
        return false;  // C0 and C1 controls, Tab among them, and DEL
    }
    // Line and paragraph separators would break the single line; the two noncharacters are no
    // text at all.
    return c != 0x2028 && c != 0x2029 && c != 0xFFFE && c != 0xFFFF;
}

// Word motion treats these units as blanks; every other unit, punctuation included, is part of a
// word.
bool LTextBox::IsSpaceCharacter(WChar c) {
    return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x1680 || (c >= 0x2000 && c <= 0x2006) ||
           (c >= 0x2008 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x205F || c == 0x3000;
}

// Accumulates the whole and fractional parts separately. E.g. "-12.5" gives whole 12 and fraction
// 0.5, so the value is -12.5. "5." and ".5" are accepted, while "-", "." and "1.2.3" fail. A digit
// string too long for a double reaches infinity and fails the final check.
bool LTextBox::ParseDecimal(const WString& text, double& value) {
    const WChar* p = text.GetString();
    const int32_t length = text.GetLength();
    int32_t i = 0;
    bool negative = false;
    if (i < length && p[i] == u'-') {
        negative = true;
        ++i;
    }
    bool digits = false;
    bool point = false;
    double whole = 0;
    double fraction = 0;
    double scale = 1;
    for (; i < length; ++i) {
        const WChar c = p[i];
        if (c >= u'0' && c <= u'9') {
            digits = true;
            if (point) {
                scale /= 10;
                fraction += (c - u'0') * scale;
            } else {
                whole = whole * 10 + (c - u'0');
            }
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digits) {
        return false;
    }
    value = negative ? -(whole + fraction) : whole + fraction;
    return std::isfinite(value);
}

// Keys.

int32_t LTextBox::HandleKeyDown(const RCPtr<LKeyParam>& param) {
    // S_OK marks a key the box used up; 1 is returned for the others, including an accepted Enter.
    if (!param) {
        return 1;
    }
    RCPtr<LControl> hold(this);
    const uint32_t code = param->key.GetCode();
    // Codes with neither a virtual-key part nor the no-key bit carry a typed character.
    const bool virtualKey = (code & KeyCode::kVirtualKeyMask) != 0 || (code & KeyCode::kNoKeyBit) != 0;
    if (!virtualKey) {
        if ((code & KeyCode::kDownBit) != 0) {
            return S_OK;  // a key event without a key
        }
        return TypeCharacter(param->key.GetCharacter());
    }
    const int32_t length = GetTextLength();
    // The extra bit (keys of the extended block) does not change what a key means here.
    const uint32_t key = code & ~KeyCode::kExtraBit;
    // The three handlers are tried in order, and each claims only its own codes, so at most one of
    // them acts.
    if (MoveCaretByKey(key, length) || ExtendSelectionByKey(key, length) || DeleteByKey(key, length)) {
        return S_OK;
    }
    if (key == kTextKeyEnter) {
        // Enter runs validation: an accepted text lets the key go on, and a refused one is
        // consumed.
        return Validate()->accepted ? 1 : S_OK;
    }
    return PassesKeyOn(code) ? 1 : S_OK;
}

// An unprintable character returns 1 without editing. A filtered-out character is consumed with
// S_OK so that it goes no further: with the filter "0123456789", typing 'a' is dropped.
int32_t LTextBox::TypeCharacter(WChar c) {
    if (!IsPrintableCharacter(c)) {
        return 1;
    }
    if (!mCharacterFilter.IsEmpty()) {
        const bool inFilter = mCharacterFilter.Find(WString(c)) >= 0;
        if (inFilter != mFilterInclusive) {
            return S_OK;
        }
    }
    InsertCharacter(c);
    return S_OK;
}

// Plain motions collapse any selection and move from the caret, not from either end of the
// selection. At the ends of the text the caret stays put, but the key is still claimed.
bool LTextBox::MoveCaretByKey(uint32_t key, int32_t length) {
    switch (key) {
        case kTextKeyLeft:
            ClearSelection();
            if (mCaret > 0) {
                SetCaretPosition(mCaret - 1, false);
            }
            return true;
        case kTextKeyRight:
            ClearSelection();
            if (mCaret < length) {
                SetCaretPosition(mCaret + 1, false);
            }
            return true;
        case kTextCtrl | kTextKeyLeft:
            ClearSelection();
            SetCaretPosition(FindPreviousWordStart(), false);
            return true;
        case kTextCtrl | kTextKeyRight:
            ClearSelection();
            SetCaretPosition(FindNextWordStart(), false);
            return true;
        case kTextKeyHome:
            ClearSelection();
            SetCaretPosition(0, false);
            return true;
        case kTextKeyEnd:
            ClearSelection();
            SetCaretPosition(length, false);
            return true;
        default:
            return false;
    }
}

// Shift motions grow or shrink the selection between the fixed anchor and the moving caret. E.g.
// in "abcdef" with caret 2 and no selection, Shift+Right selects 2 .. 2 with anchor 2 and caret 3.
// Pressed again, it gives length 2 and caret 4, and Shift+Left then shrinks the selection back to
// length 1 with caret 3.
bool LTextBox::ExtendSelectionByKey(uint32_t key, int32_t length) {
    switch (key) {
        case kTextShift | kTextKeyLeft:
            if (mCaret > 0) {
                // The anchor is passed back explicitly because SelectRange moves mAnchor to the
                // selection start.
                const int32_t anchor = mAnchor;
                if (HasSelection()) {
                    if (mAnchor < mCaret) {
                        SetSelection(mSelectionStart, mSelectionLength - 1, anchor);
                    } else {
                        SetSelection(mSelectionStart - 1, mSelectionLength + 1, anchor);
                    }
                } else {
                    SetSelection(mCaret - 1, 1, mCaret);
                }
                SetCaretPosition(mCaret - 1, false);
            }
            return true;
        case kTextShift | kTextKeyRight:
            if (mCaret < length) {
                const int32_t anchor = mAnchor;
                if (HasSelection()) {
                    if (mCaret < mAnchor) {
                        SetSelection(mSelectionStart + 1, mSelectionLength - 1, anchor);
                    } else {
                        SetSelection(mSelectionStart, mSelectionLength + 1, anchor);
                    }
                } else {
                    SetSelection(mCaret, 1, mCaret);
                }
                SetCaretPosition(mCaret + 1, false);
            }
            return true;
        case kTextCtrl | kTextShift | kTextKeyLeft:
            SelectTo(FindPreviousWordStart());
            return true;
        case kTextCtrl | kTextShift | kTextKeyRight:
            SelectTo(FindNextWordStart());
            return true;
        case kTextShift | kTextKeyHome:
            if (mCaret > 0) {
                // Selects from 0 up to the anchor, so an anchor of 0 leaves an empty selection.
                SetSelection(0, mAnchor, mAnchor);
                SetCaretPosition(0, false);
            }
            return true;
        case kTextShift | kTextKeyEnd:
            if (mCaret < length) {
                // Selects from the anchor to the end: anchor 2 in a 6-unit text selects 4 units.
                SetSelection(mAnchor, length - mAnchor, mAnchor);
                SetCaretPosition(length, false);
            }
            return true;
        default:
            return false;
    }
}

// A selection is deleted whole, whichever of the four keys is pressed. Without one, each key
// except Ctrl+Delete removes at most one unit next to the caret. At the ends of the text nothing
// changes, but the key is still claimed.
bool LTextBox::DeleteByKey(uint32_t key, int32_t length) {
    if (key != kTextKeyBackspace && key != (kTextShift | kTextKeyDelete) && key != kTextKeyDelete &&
        key != (kTextCtrl | kTextKeyDelete)) {
        return false;
    }
    if (HasSelection()) {
        DeleteRange(mSelectionStart, mSelectionLength);
    } else if (key == kTextKeyBackspace || key == (kTextShift | kTextKeyDelete)) {
        // Backspace, and Shift+Delete like it.
        if (mCaret > 0) {
            DeleteRange(mCaret - 1, 1);
        }
    } else if (key == kTextKeyDelete) {
        if (mCaret < length) {
            DeleteRange(mCaret, 1);
        }
    } else {
        // Ctrl+Delete: to the end of the text.
        DeleteRange(mCaret, length - mCaret);
    }
    return true;
}

// Returns true to let the key go on. For a down event of a key in the three listed ranges, the
// answer depends only on the Ctrl, Alt and Cmd bits.
bool LTextBox::PassesKeyOn(uint32_t code) {
    const uint32_t key = (code & KeyCode::kVirtualKeyMask) >> 16;
    if ((code & KeyCode::kDownBit) != 0 &&
        (key == 0x20 || (key >= 0x30 && key <= 0x39) || (key >= 0x41 && key <= 0x5A))) {
        // The character comes as its own event; with Ctrl, Alt or Cmd the chord is a shortcut.
        return (code & (KeyCode::kCtrlBit | KeyCode::kAltBit | KeyCode::kCmdBit)) != 0;
    }
    return true;  // the arrows up and down and every other key go on
}

// Editing.

void LTextBox::InsertCharacter(WChar c) {
    // A selection is removed first, and the caret moves to where it started. The caret is placed
    // after the new character only when ChangeText reports a change. With a full text and no
    // selection the text stays the same, so the caret does not move.
    RCPtr<LControl> hold(this);
    WString text = GetText();
    if (HasSelection()) {
        text.Delete(mSelectionStart, mSelectionLength);
        mCaret = mSelectionStart;
        ClearSelection();
    }
    if (mMaxLength > 0 && text.GetLength() >= mMaxLength) {
        // Full: the text keeps its length (a replaced selection is still removed).
    } else {
        text.Insert(mCaret, WString(c));
    }
    const int32_t at = mCaret;
    if (ChangeText(text, false) == S_OK) {
        // The min keeps the caret inside the text when the character was dropped after a selection
        // was removed.
        SetCaretPosition(std::min(at + 1, GetTextLength()), true);
    }
}

// An empty or out-of-range span leaves the text unchanged, so ChangeText returns 1 and the caret
// is not moved. Otherwise the caret goes to start, where the removed span began.
int32_t LTextBox::DeleteRange(int32_t start, int32_t count) {
    RCPtr<LControl> hold(this);
    WString text = GetText();
    const int32_t length = text.GetLength();
    if (start >= 0 && count > 0 && start < length && start + count <= length) {
        text.Delete(start, count);
    }
    const int32_t result = ChangeText(text, false);
    if (result == S_OK) {
        SetCaretPosition(start, true);
    }
    return result;
}

int32_t LTextBox::DeleteSelection() {
    return HasSelection() ? DeleteRange(mSelectionStart, mSelectionLength) : 1;
}

// Returns E_FAIL without a selection or when the result would pass the limit. Length 10, selection
// 3 and replacement 5 fit limit 12 (10 - 3 + 5 = 12) but not limit 11. The caret lands after the
// replacement even when ChangeText reports no change.
int32_t LTextBox::ReplaceSelection(const WString& replacement) {
    if (!HasSelection()) {
        return E_FAIL;
    }
    const int32_t length = GetTextLength();
    if (mMaxLength > 0 && length - mSelectionLength + replacement.GetLength() > mMaxLength) {
        return E_FAIL;
    }
    RCPtr<LControl> hold(this);
    const int32_t start = mSelectionStart;
    WString text = GetText();
    text.Delete(start, mSelectionLength);
    text.Insert(start, replacement);
    const int32_t result = ChangeText(text, false);
    SetCaretPosition(std::min(start + replacement.GetLength(), GetTextLength()), true);
    ClearSelection();
    return result;
}

// Skips blanks, then the word, then the blanks after it. E.g. in "ab  cd", caret 0 gives 4, and a
// caret inside the last word gives the length.
int32_t LTextBox::FindNextWordStart() const {
    const WString& text = GetText();
    const WChar* p = text.GetString();
    const int32_t length = text.GetLength();
    int32_t i = std::clamp(mCaret, 0, length);
    while (i < length && IsSpaceCharacter(p[i])) {
        ++i;
    }
    while (i < length && !IsSpaceCharacter(p[i])) {
        ++i;
    }
    while (i < length && IsSpaceCharacter(p[i])) {
        ++i;
    }
    return i;
}

// Steps back over blanks, then over the word, and returns the word's first unit. E.g. in "ab  cd",
// caret 6 gives 4, caret 4 gives 0 and caret 0 gives 0.
int32_t LTextBox::FindPreviousWordStart() const {
    const WString& text = GetText();
    const WChar* p = text.GetString();
    const int32_t length = text.GetLength();
    int32_t i = std::clamp(mCaret, 0, length);
    if (i == 0) {
        return 0;
    }
    --i;
    while (i > 0 && IsSpaceCharacter(p[i])) {
        --i;
    }
    while (i > 0 && !IsSpaceCharacter(p[i])) {
        --i;
    }
    return IsSpaceCharacter(p[i]) ? i + 1 : i;
}

// Pointer.

int32_t LTextBox::HandleLeftButtonDown(const RCPtr<LMouseButtonParam>& param) {
    if (!param) {
        return 1;
    }
    RCPtr<LControl> hold(this);
    // HitTestCharacter clamps the point into the text area, so a press outside it still yields a
    // valid index.
    const int32_t index = HitTestCharacter({static_cast<double>(param->x), static_cast<double>(param->y)});
    // Shift extends from the existing anchor. A plain press collapses the selection and makes the
    // pressed index the anchor for a following drag.
    if ((param->modifiers & KeyCode::kShift) != 0) {
        SelectTo(index);
    } else {
        ClearSelection();
        SetCaretPosition(index, false);
        mAnchor = index;
    }
    return S_OK;
}

int32_t LTextBox::HandleLeftClick(const RCPtr<LMouseButtonParam>& param) {
    // Only a double click or a Ctrl click selects a word; any other click is reported handled
    // without a change.
    if (!param || (!param->doubleClick && (param->modifiers & KeyCode::kCtrl) == 0)) {
        return S_OK;
    }
    RCPtr<LControl> hold(this);
    // The word under the caret, without the blanks after it.
    ClearSelection();
    // E.g. in "ab  cd" with caret 1, the word start is 0. FindNextWordStart then gives 4, and the
    // loop trims back to 2, so "ab" is selected with the anchor at 0 and the caret at 2.
    SetCaretPosition(FindPreviousWordStart(), false);
    int32_t end = FindNextWordStart();
    const WChar* p = GetText().GetString();
    while (end > mCaret && IsSpaceCharacter(p[end - 1])) {
        --end;
    }
    SelectTo(end);
    return S_OK;
}

int32_t LTextBox::HandleMouseMove(const RCPtr<LPointWithModifiersParam>& param) {
    // Acts only while the left button is dragging.
    if (!param || (GetConditions() & kLeftDragging) == 0) {
        return S_OK;
    }
    RCPtr<LControl> hold(this);
    const RectT<float> area = GetTextArea();
    const double left = std::trunc(area.x);
    const double right = std::trunc(area.x + area.width);
    const double top = std::trunc(area.y);
    const double bottom = std::trunc(area.y + area.height);
    // The pointer is clamped into the truncated text area before hit testing; the max keeps the
    // range valid when the area has a negative size.
    const double x = std::clamp(static_cast<double>(param->x), left, std::max(left, right));
    const double y = std::clamp(static_cast<double>(param->y), top, std::max(top, bottom));
    SelectTo(HitTestCharacter({x, y}));
    if (!mAutoScrollX) {
        return S_OK;
    }
    double velocity = 0;
    // The velocity grows with the depth into the edge margin and stops growing at the edge. With
    // right 200, x 195 gives (195 - 180 + 1) * 5 = 80, and any x past 200 gives 105; on the left
    // side the velocity is negative. Between the two margins the animation stops.
    if (param->x > right - kDragScrollMargin) {
        velocity = (std::min(static_cast<double>(param->x), right) - (right - kDragScrollMargin) + 1) *
                   kDragScrollSpeed;
    } else if (param->x < left + kDragScrollMargin) {
        velocity = (std::max(static_cast<double>(param->x), left) - (left + kDragScrollMargin) + 1) *
                   kDragScrollSpeed;
    }
    if (velocity == 0) {
        StopScrollAnimation(0);
        return S_OK;
    }
    StartScrollAnimation(0, velocity, MaximumScrollX(), 0, RCPtr<LControl>(this));
    return S_OK;
}

// Focus and conditions.

void LTextBox::OnConditionsChanged(const RCPtr<LConditionsParam>& param) {
    // On gaining the focus, the box claims the root window's text input, shows the caret and
    // begins idle work; mHoldsIdleWork keeps BeginIdleWork and EndIdleWork paired. On losing it,
    // the box releases text input, ends idle work, hides the caret and scrolls back to the start.
    // Only the first matching branch runs, so a hover change that comes with a focus change does
    // not set the cursor.
    LScrollView::OnConditionsChanged(param);
    if (!param) {
        return;
    }
    RCPtr<LControl> hold(this);
    const uint32_t before = param->previous;
    const uint32_t now = param->current;
    const uint32_t changed = before ^ now;
    RCPtr<IRootWindow> window = GetRootWindow();
    if ((changed & kHasFocus) != 0 && (now & kHasFocus) != 0) {
        if (window) {
            window->SetTextInputFocus(true, hold, false);
        }
        ScrollCaretIntoView();
        UpdateLooks();
        ShowCaretNow();
        InvalidateAll();
        if (!mHoldsIdleWork) {
            mHoldsIdleWork = true;
            BeginIdleWork();
        }
    } else if ((changed & kHasFocus) != 0) {
        if (window) {
            window->SetTextInputFocus(false, hold, false);
        }
        if (mHoldsIdleWork) {
            mHoldsIdleWork = false;
            EndIdleWork();
        }
        mCaretShown = false;
        SetScrollOffset({0, 0});
        UpdateLooks();
        InvalidateAll();
    } else if ((changed & now & kHoverOrHighlighted) != 0) {
        SetCursor(static_cast<int32_t>(GetApplicationServices().GetCursor(WString(u"UI_CURSOR_IBEAM"))));
    } else if ((before & kLeftDragging) != 0 && (now & kLeftDragging) == 0) {
        StopScrollAnimation(0);
        StopScrollAnimation(1);
    }
    // Looks are refreshed on any change of hover, focus or enabled state and at the end of a drag,
    // even when a branch above already refreshed them.
    if ((changed & (kHoverOrHighlighted | kHasFocus | kEnabled)) != 0 ||
        ((before & kLeftDragging) != 0 && (now & kLeftDragging) == 0)) {
        UpdateLooks();
    }
}

// Leaving a focused box validates first, so handlers can still rewrite or refuse the text before
// the focus moves; the outcome does not stop the move.
int32_t LTextBox::SetFocus(bool forward) {
    if (HasFocus()) {
        Validate();
    }
    return LScrollView::SetFocus(forward);
}

// Validation runs on every call, and so sends its notifications each time.
bool LTextBox::AcceptsInput() {
    return Validate()->accepted;
}

// Validation.

RCPtr<LTextValidationParams> LTextBox::Validate() {
    // Both notifications share one params object: handlers of the first may rewrite the text or
    // clear accepted, and handlers of the second see the outcome. A rewritten text is applied
    // through ChangeText with the caret kept but clamped, which sends a text-change notification.
    RCPtr<LControl> hold(this);
    RCPtr<LTextValidationParams> params = LTextValidationParams::Create(GetText());
    RCPtr<LRefCountedObject> shared(params.Get());
    LNotificationDistributor::Notify(LNotification::Create(u"NID_TEXTBOX_VALIDATING", shared));
    if (params->accepted && params->text != GetText()) {
        ChangeText(params->text, false);
    }
    if (params->accepted) {
        LNotificationDistributor::Notify(LNotification::Create(u"NID_TEXTBOX_VALIDATED", shared));
    }
    return params;
}

// Edit commands.

RCPtr<LClipboard> LTextBox::GetClipboard() {
    return LClipboard::GetCurrent();
}

bool LTextBox::IsEditTarget() {
    return true;
}

bool LTextBox::CanPerformEdit(int32_t edit) {
    // Delete, cut and copy need a selection. Every other kind, paste among them, needs clipboard
    // text that fits the limit once the selection is replaced: length 8, selection 2, clipboard
    // text 5 and limit 10 give 11, which fails.
    if (edit == LClipboard::kEditDelete || edit == LClipboard::kEditCut || edit == LClipboard::kEditCopy) {
        return HasSelection();
    }
    RCPtr<LClipboard> clipboard = GetClipboard();
    RCPtr<LRefCountedObject> value = clipboard ? clipboard->GetText() : nullptr;
    if (!value) {
        return false;
    }
    const WString text = value->ToString();
    return mMaxLength <= 0 || GetTextLength() - mSelectionLength + text.GetLength() <= mMaxLength;
}

int32_t LTextBox::PerformEdit(int32_t edit) {
    RCPtr<LControl> hold(this);
    RCPtr<LClipboard> clipboard = GetClipboard();
    switch (edit) {
        case LClipboard::kEditCopy:
        case LClipboard::kEditCut:
            // Copy and cut put the selected text on the clipboard; cut then deletes the selection,
            // moving the caret to where it started.
            if (!HasSelection() || !clipboard) {
                return E_FAIL;
            }
            clipboard->SetText(RCPtr<LRefCountedObject>(LClipboardText::Create(GetSelectedText()).Get()));
            if (edit == LClipboard::kEditCut) {
                DeleteSelection();
            }
            return S_OK;
        case LClipboard::kEditDelete:
            if (!HasSelection()) {
                return E_FAIL;
            }
            DeleteSelection();
            return S_OK;
        case LClipboard::kEditPaste: {
            RCPtr<LRefCountedObject> value = clipboard ? clipboard->GetText() : nullptr;
            if (!value) {
                return E_FAIL;
            }
            return PasteText(value->ToString());
        }
        default:
            return E_FAIL;
    }
}

// With a selection, the pasted text replaces it. Otherwise it is inserted at the clamped caret
// unless the limit would be passed. An empty paste leaves the text unchanged, so ChangeText
// returns 1 and the result is E_FAIL.
int32_t LTextBox::PasteText(const WString& pasted) {
    if (HasSelection()) {
        return ReplaceSelection(pasted);
    }
    const int32_t length = GetTextLength();
    if (mMaxLength > 0 && length + pasted.GetLength() > mMaxLength) {
        return E_FAIL;
    }
    WString text = GetText();
    const int32_t at = std::clamp(mCaret, 0, length);
    text.Insert(at, pasted);
    if (ChangeText(text, false) != S_OK) {
        return E_FAIL;
    }
    SetCaretPosition(std::min(at + pasted.GetLength(), GetTextLength()), true);
    return S_OK;
}

// Returns 1, leaving enabled untouched, for any command other than the four edit requests. For
// those the clipboard decides, and enabled is 0 when there is no clipboard.
int32_t LTextBox::GetCommandState(const WString& command, uint8_t& enabled) {
    const int32_t kind = EditKindOfCommand(command);
    if (kind < 0) {
        return 1;
    }
    RCPtr<LClipboard> clipboard = GetClipboard();
    enabled = clipboard && clipboard->CanEditFocusedControl(kind) ? 1 : 0;
    return S_OK;
}

}  // namespace QV
