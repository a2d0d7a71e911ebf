/*
 * Implements the single-line text box's text model, geometry, looks and caret painting. The
 * setters here send text changes through ChangeText. ChangeText resizes the scrollable client
 * extent to the laid-out text, resets or clamps the caret and anchor, scrolls the caret into view
 * and then notifies listeners. Widths are measured with the application's measuring renderer in
 * the box's font. UpdateCaretRect caches the caret rectangle in content coordinates, which
 * PaintContent and ScrollCaretIntoView shift by the scroll offset. UpdateLooks picks the look for
 * the current focus, hover, hint and selection state, and OnIdleTick toggles the caret on a blink
 * schedule while the box has the focus.
 */
#include "RIZozivirod/Controls/TextBox.h"

#include <algorithm>
#include <cmath>

#include "RIZozivirod/Application/Desktop/Clipboard.h"
#include "RIZozivirod/ControlBase/ControlFactory.h"
#include "RIZozivirod/ControlBase/KeyParam.h"
#include "RIZozivirod/ControlBase/Look.h"
#include "RIZozivirod/Controls/MenuDescriptor.h"
#include "RIZozivirod/Renderer/MeasurementRenderer.h"
#include "RIZozivirod/Renderer/Renderer.h"
#include "RIZozivirod/Utilities/Graphics/Color.h"
#include "RIZozivirod/Utilities/Graphics/RectRegion.h"

namespace QV {

namespace {

// ChangeText clamps the measured text size to plus or minus this value before passing it to the
// scroll view as the client extent.
constexpr double kTextExtentLimit = 4503599627370496.0;  // 2^52
// PaintContent clamps the scroll offset to plus or minus this value before subtracting it from the
// caret rectangle and rounding the result to int32.
constexpr double kCaretOffsetLimit = 8388608.0;          // 2^23
// The smallest span UpdateLooks treats as visible selection; a narrower clipped rectangle leaves
// the overlay region empty.
constexpr float kRegionEpsilon = 1.0f / 8388608.0f;      // 2^-23

// Rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int32_t RoundHalfAwayFromZero(double value) {
    return static_cast<int32_t>(value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5));
}

// The edit menu of every text box: string id, command.
constexpr struct {
    const char16_t* id;
    const char16_t* command;
} kEditMenuItems[] = {
    {u"EDIT_CUT", u"NID_EDIT_CUT_REQ"},
    {u"EDIT_COPY", u"NID_EDIT_COPY_REQ"},
    {u"EDIT_PASTE", u"NID_EDIT_PASTE_REQ"},
    {u"EDIT_DELETE", u"NID_EDIT_DELETE_REQ"},
};

}  // namespace

// Validation parameter.

RCPtr<LTextValidationParams> LTextValidationParams::Create(const WString& text) {
    return RCPtr<LTextValidationParams>(new LTextValidationParams(text));
}

// Construction and set-up.

LTextBox::LTextBox(const RCPtr<LControl>& parent, const WString& name) : LScrollView(parent, name) {}

LTextBox::~LTextBox() = default;

// A negative base result is returned at once, leaving text-follows-scroll and the caret rectangle
// untouched. Otherwise the caret rectangle is computed for the initial caret at index 0.
int32_t LTextBox::Initialize() {
    const int32_t result = LScrollView::Initialize();
    if (result < 0) {
        return result;
    }
    // The looks draw the text moved with the content, so a scrolled box shows its caret's part.
    SetTextFollowsScroll(true);
    UpdateCaretRect();
    return result;
}

// The text is saved first because the base descriptor may set it. When the string table has a
// LABEL entry, the saved text is put back and the label becomes the hint. The hint is copied into
// look 9 only when there are more than nine looks.
int32_t LTextBox::ApplyDescriptor(const RCPtr<LControlDescriptor>& descriptor) {
    // The "LABEL" text of the box's string table is its hint, never its content.
    const WString before = GetText();
    const int32_t result = LScrollView::ApplyDescriptor(descriptor);
    WString hint;
    const RCPtr<LStringTable> strings = GetStringTable();
    if (strings && strings->GetString(u"LABEL", hint)) {
        // SetText resets the caret to 0 and sends the text-change notification only if the text
        // differs.
        SetText(before);
        mHintText = hint;
        if (!mHintText.IsEmpty() && GetLookCount() > 9) {
            GetLook(9)->SetText(mHintText);
            UpdateLooks();
        }
    }
    return result;
}

// Builds the context menu after the base attach, from the framework string table of the current
// control factory; without a factory or a table, no menu is set. Items are appended in
// kEditMenuItems order, each with its label and its request command, and each is inserted whatever
// the label lookup returns.
int32_t LTextBox::AttachToRootWindow() {
    const int32_t result = LScrollView::AttachToRootWindow();
    const RCPtr<LControlFactory> factory = LControlFactory::GetCurrent();
    const RCPtr<LStringTable> strings = factory ? factory->GetFrameworkStringTable() : nullptr;
    if (strings) {
        RCPtr<LMenuDescriptor> menu = LMenuDescriptor::Create();
        for (const auto& item : kEditMenuItems) {
            WString label;
            strings->GetString(item.id, label);
            menu->InsertItem(menu->GetItemCount(), label, WString(item.command), true, false);
        }
        SetContextMenu(RCPtr<LRefCountedObject>(menu.Get()));
    }
    return result;
}

// Text model.

int32_t LTextBox::SetText(const WString& text) {
    // Always puts the caret back at 0. SetTextInternal lets the caller keep the caret, which
    // ChangeText then clamps to the new length.
    return ChangeText(text, true);
}

int32_t LTextBox::SetTextInternal(const WString& text, bool resetCaret) {
    return ChangeText(text, resetCaret);
}

int32_t LTextBox::GetTextLength() const {
    return GetText().GetLength();
}

int32_t LTextBox::ChangeText(const WString& text, bool resetCaret) {
    // The reference keeps the box alive through the notification at the end, whose handlers
    // receive the box.
    RCPtr<LControl> hold(this);
    if (!UpdateText(text, true)) {
        return 1;
    }
    // The scrollable extent follows the laid-out text size of look 0, so a text wider than the
    // area can be scrolled. Without a text block the old extent stays.
    if (LLook* look = GetLook(0); look != nullptr && look->GetTextBlock()) {
        const PointT<int32_t> size = look->GetTextBlock()->GetTextSize();
        SetClientExtent({std::clamp(static_cast<double>(size.x), -kTextExtentLimit, kTextExtentLimit),
                         std::clamp(static_cast<double>(size.y), -kTextExtentLimit, kTextExtentLimit)});
    }
    // Every successful change drops the selection, so a stale selection never indexes past a
    // shorter text.
    ClearSelection();
    if (resetCaret) {
        // Forced, so the caret rectangle, scroll and repaint are redone even when the caret was
        // already at 0.
        SetCaretPosition(0, true);
    } else {
        // A caret or anchor beyond a shorter text comes back to its end.
        ClampCaretAndAnchor();
        UpdateCaretRect();
    }
    ScrollCaretIntoView();
    // The hint look is refreshed after each change; UpdateLooks decides from the now-empty or
    // non-empty text whether the hint is shown.
    if (!mHintText.IsEmpty() && GetLookCount() > 9) {
        GetLook(9)->SetText(mHintText);
        UpdateLooks();
    }
    LNotificationDistributor::Notify(
        LNotification::Create(u"NID_TEXTBOX_TEXT_CHANGE", RCPtr<LRefCountedObject>(hold.Get())));
    return S_OK;
}

// E.g. caret 9 and anchor 7 both become 5 after the text shrinks to 5 units.
void LTextBox::ClampCaretAndAnchor() {
    const int32_t length = GetTextLength();
    mCaret = std::clamp(mCaret, 0, length);
    mAnchor = std::clamp(mAnchor, 0, length);
}

// With force, the caret rectangle, scroll and repaint are redone even when index equals the caret,
// but the result is still 1. Whenever there is no selection the anchor follows the caret, so a
// later Shift key extends from the caret's position.
int32_t LTextBox::SetCaretPosition(int32_t index, bool force) {
    if (index < 0 || index > GetTextLength()) {
        return E_INVALIDARG;
    }
    if (index == mCaret && !force) {
        if (!HasSelection()) {
            mAnchor = mCaret;
        }
        return 1;
    }
    const bool moved = index != mCaret;
    mCaret = index;
    if (!HasSelection()) {
        mAnchor = mCaret;
    }
    UpdateCaretRect();
    ScrollCaretIntoView();
    // A moved caret restarts the blink cycle in its shown phase, so it is visible right after a
    // key press.
    ShowCaretNow();
    InvalidateAll();
    return moved ? S_OK : 1;
}

// The caret stays visible for kCaretOnTime seconds from now before OnIdleTick hides it.
void LTextBox::ShowCaretNow() {
    mCaretShown = true;
    mNextBlinkTime = GetApplicationServices().GetTime() + kCaretOnTime;
}

void LTextBox::InvalidateAll() {
    // Repaints the whole frame, given in the box's own coordinates.
    InvalidateRect({0, 0, GetFrame().width, GetFrame().height}, ClipsToParent());
}

// Selection.

void LTextBox::ClearSelection() {
    // Repaints only when a selection existed. The anchor goes to 0 here; SetCaretPosition later
    // moves it back to the caret while no selection remains.
    const bool had = mSelectionStart != 0 || mSelectionLength != 0;
    mSelectionStart = 0;
    mSelectionLength = 0;
    mAnchor = 0;
    if (had) {
        UpdateLooks();
    }
}

// Turns inclusive character indices into a start and a count: SelectRange(5, 2) gives start 2 and
// count 4. Both ends must lie in 0 .. length - 1, and any other pair leaves the selection
// unchanged. The anchor is put at the start.
void LTextBox::SelectRange(int32_t first, int32_t last, bool repaint) {
    const int32_t length = GetTextLength();
    int32_t start = 0;
    int32_t count = 0;
    if (first == 0 && last == -1) {
        count = length;
    } else if (first == -1) {
        ClearSelection();
        return;
    } else if (first < 0 || first >= length || last < 0 || last >= length) {
        return;
    } else {
        start = std::min(first, last);
        count = std::abs(last - first) + 1;
    }
    const bool changed = start != mSelectionStart || count != mSelectionLength;
    mSelectionStart = start;
    mSelectionLength = count;
    mAnchor = start;
    if (changed && repaint) {
        UpdateLooks();
    }
}

// A positive length goes through SelectRange with the inclusive last index start + length - 1.
// Length 0 or less records an empty selection at start. The anchor is set last, overriding the
// start that SelectRange stored.
void LTextBox::SetSelection(int32_t start, int32_t length, int32_t anchor, bool repaint) {
    if (length > 0) {
        SelectRange(start, start + length - 1, repaint);
    } else {
        const bool changed = start != mSelectionStart || mSelectionLength != 0;
        mSelectionStart = start;
        mSelectionLength = 0;
        if (changed && repaint) {
            UpdateLooks();
        }
    }
    mAnchor = anchor;
}

void LTextBox::SelectTo(int32_t index, bool repaint) {
    // Selects between the anchor and index in either order. With anchor 3, index 7 selects 3 .. 6
    // (length 4) and index 1 selects 1 .. 2; an index equal to the anchor leaves an empty
    // selection. The caret then moves to index without force.
    SetSelection(std::min(mAnchor, index), std::abs(index - mAnchor), mAnchor, repaint);
    SetCaretPosition(index, false);
}

WString LTextBox::GetSelectedText() const {
    return HasSelection() ? GetText().Mid(mSelectionStart, mSelectionLength) : WString();
}

// Configuration.

void LTextBox::SetMaxLength(int32_t n) {
    // A negative limit becomes 0, which means unlimited. A text over the limit keeps only its
    // first units: 12 units with limit 8 keep the first 8, and the caret goes to 8.
    mMaxLength = std::max(n, 0);
    if (mMaxLength > 0 && GetTextLength() > mMaxLength) {
        if (ChangeText(GetText().Left(mMaxLength), false) == S_OK) {
            SetCaretPosition(GetTextLength(), true);
        }
    }
}

void LTextBox::SetCharacterFilter(const WString& characters) {
    // Setting a filter always makes it inclusive, so a typed character must be among these to be
    // accepted.
    mCharacterFilter = characters;
    mFilterInclusive = true;
}

// Any axis other than 0 sets the vertical flag.
void LTextBox::SetAutoScroll(int32_t axis, bool on) {
    (axis == 0 ? mAutoScrollX : mAutoScrollY) = on;
}

// Geometry.

float LTextBox::MeasureWidth(const WString& text) const {
    // Width of the text in the box's font; 0 for an empty text or when no measuring renderer is
    // available.
    if (text.IsEmpty()) {
        return 0.0f;
    }
    RCPtr<LMeasurementRenderer> measurer = GetApplicationServices().GetMeasuringRenderer();
    if (!measurer) {
        return 0.0f;
    }
    const RectT<float> r = measurer->MeasureText(text, GetFont());
    return r.width;
}

float LTextBox::MeasureHeight(const WString& text) const {
    // Unlike MeasureWidth, an empty text is still passed to the renderer.
    RCPtr<LMeasurementRenderer> measurer = GetApplicationServices().GetMeasuringRenderer();
    return measurer ? measurer->MeasureText(text, GetFont()).height : 0.0f;
}

// Lays out look 0's text block and takes the position and height of its first line. Every field
// stays 0 when there is no look, no block or no laid-out line.
LTextBox::LineOrigin LTextBox::GetLineOrigin() const {
    LineOrigin origin;
    LLook* look = GetLook(0);
    if (look == nullptr || !look->GetTextBlock()) {
        return origin;
    }
    const RCPtr<LFontText>& block = look->GetTextBlock();
    origin.lineCount = block->Layout();
    if (origin.lineCount > 0) {
        const RectT<float> first = block->GetLineRect(0);
        origin.x = first.x;
        origin.y = first.y;
        origin.firstLineHeight = first.height;
    }
    return origin;
}

// The descriptor of look 0 computes the text rectangle for the current frame size; its doubles are
// narrowed to float.
RectT<float> LTextBox::GetTextArea() const {
    LLook* look = GetLook(0);
    if (look == nullptr || !look->GetDescriptor()) {
        return {};
    }
    const RectT<double> r = look->GetDescriptor()->GetTextRect(GetFrame().width, GetFrame().height);
    return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
            static_cast<float>(r.height)};
}

// The cell's left edge is the width of the whole text before index, measured as one string rather
// than summed per character. Its width is one less than the character's own width, which leaves a
// one-pixel seam between cells that HitTestCharacter handles. An index equal to the length is
// allowed and gives a cell at the text's end.
RectT<float> LTextBox::GetCharacterRect(int32_t index) const {
    const WString& text = GetText();
    if (index < 0 || index > text.GetLength()) {
        return {};
    }
    const RectT<float> area = GetTextArea();
    const LineOrigin origin = GetLineOrigin();
    const WString character = text.Mid(index, 1);
    return {area.x + origin.x + (index >= 1 ? MeasureWidth(text.Left(index)) : 0.0f), area.y + origin.y,
            MeasureWidth(character) - 1.0f, MeasureHeight(character)};
}

// Spans from the left edge of the lower index's cell to the right edge of the higher one, with the
// lower cell's top and height; either argument order works.
RectT<float> LTextBox::GetRangeRect(int32_t first, int32_t last) const {
    const int32_t length = GetTextLength();
    if (first < 0 || first > length || last < 0 || last > length) {
        return {};
    }
    if (first == last) {
        return GetCharacterRect(first);
    }
    const RectT<float> low = GetCharacterRect(std::min(first, last));
    const RectT<float> high = GetCharacterRect(std::max(first, last));
    return {low.x, low.y, high.x + high.width - low.x, low.height};
}

int32_t LTextBox::GetLineText(int32_t line, WString& text, int32_t maxCharacters) const {
    LLook* look = GetLook(0);
    if (look != nullptr && look->GetTextBlock() && look->GetTextBlock()->Layout() > 0) {
        text = look->GetTextBlock()->GetLine(line);
    } else {
        text = line == 0 ? GetText() : WString();
    }
    if (maxCharacters >= 0 && text.GetLength() > maxCharacters) {
        text = text.Left(maxCharacters);
    }
    return text.GetLength();
}

// Clamps the point into the text area and adds the scroll offset to reach content coordinates. It
// then picks a line from the font height below the first line and binary-searches the character
// cells by x. A hit in a cell's left half gives the cell's index, and a hit in its right half
// gives the next index: for a cell from 40 to 49, x 44 gives mid and x 45 gives mid + 1.
int32_t LTextBox::HitTestCharacter(const PointT<double>& point) const {
    const RectT<float> area = GetTextArea();
    const PointT<double>& scroll = GetScrollOffset();
    const double x =
        std::clamp(point.x, static_cast<double>(area.x), static_cast<double>(area.x + area.width)) + scroll.x;
    const double y =
        std::clamp(point.y, static_cast<double>(area.y), static_cast<double>(area.y + area.height)) +
        scroll.y;
    const LineOrigin origin = GetLineOrigin();
    int32_t line = 0;
    const double firstLineBottom = area.y + origin.firstLineHeight;
    const int32_t fontHeight = GetFont() ? GetFont()->GetHeight() : 0;
    if (y > firstLineBottom && fontHeight > 0) {
        // E.g. first line bottom 20, font height 16 and y 50: (50 - 20) / 16 truncates to 1, so
        // the line is 2, then capped at the last laid-out line.
        line = static_cast<int32_t>((y - firstLineBottom) / fontHeight) + 1;
        line = std::max(0, std::min(line, origin.lineCount - 1));
    }
    WString text;
    const int32_t length = GetLineText(line, text, -1);
    int32_t lo = 0;
    int32_t hi = length - 1;
    while (lo <= hi) {
        const int32_t mid = (lo + hi) / 2;
        const RectT<float> cell = GetCharacterRect(mid);
        if (x > cell.x + cell.width) {
            lo = mid + 1;
        } else if (cell.x > x) {
            hi = mid - 1;
        } else {
            return mid + (x >= cell.x + cell.width * 0.5 ? 1 : 0);
        }
    }
    // Before the first character, after the last, or in the one-pixel seam between two cells:
    // the boundary where the search stopped, which is the nearest one.
    return std::clamp(lo, 0, length);
}

// The caret is a one-pixel-wide bar, as high as the font, standing just left of the boundary after
// the first mCaret units, in content coordinates. The caret index is clamped in case it lags
// behind a shorter text.
void LTextBox::UpdateCaretRect() {
    const RectT<float> area = GetTextArea();
    const LineOrigin origin = GetLineOrigin();
    const WString before = GetText().Left(std::clamp(mCaret, 0, GetTextLength()));
    mCaretRect = {area.x + origin.x + MeasureWidth(before) - 1.0f, area.y + origin.y, 1.0f,
                  static_cast<float>(GetFont() ? GetFont()->GetHeight() : 0)};
}

// E.g. client extent 500 and area width 200 allow a scroll of 303: the overshoot plus three pixels
// of margin. The result is 0 when the text fits.
float LTextBox::MaximumScrollX() const {
    const RectT<float> area = GetTextArea();
    const double extent = GetClientExtent().x;
    return extent > area.width ? static_cast<float>(extent - area.width + 3.0) : 0.0f;
}

// Acts only with horizontal auto-scroll on, no scroll animation running and no scroll in progress;
// the vertical offset is kept. Scrolling either puts the boundary three pixels inside the left
// edge or the caret's right edge three pixels inside the right edge. E.g. area x 4, width 100 and
// caret x 150 at scroll 0 give offset 150 + 1 + 3 - 104 = 50.
void LTextBox::ScrollCaretIntoView() {
    if ((!mAutoScrollX && !mAutoScrollY) || IsScrollAnimating(0) || IsScrollAnimating(1) || mScrollGuard ||
        !mAutoScrollX) {
        return;
    }
    const RectT<float> area = GetTextArea();
    const PointT<double> scroll = GetScrollOffset();
    const double caretInView = mCaretRect.x - scroll.x;
    // The caret stands one pixel left of the character boundary it marks (at the first character,
    // one pixel left of the text area): the boundary is what has to be in view.
    const double boundaryInView = caretInView + 1.0;
    double x = 0;
    if (boundaryInView < area.x) {
        // E.g. caret x 19 at scroll 50 with area x 4 gives offset max(0, 19 + 1 - 4 - 3) = 13.
        x = std::max(0.0, static_cast<double>(mCaretRect.x) + 1.0 - area.x - 3.0);
    } else if (caretInView + mCaretRect.width > area.x + area.width) {
        x = mCaretRect.x + mCaretRect.width + 3.0 - (area.x + area.width);
    } else {
        return;
    }
    SetScrollOffset({x, scroll.y});
    UpdateCaretRect();
    UpdateLooks();
}

// mScrollGuard blocks re-entry: SelectTo below can move the caret and reach ScrollCaretIntoView,
// which would scroll again. While the guard is set, a nested call returns the current offset
// unchanged.
PointT<double> LTextBox::SetScrollOffset(const PointT<double>& offset) {
    if (mScrollGuard) {
        return GetScrollOffset();
    }
    mScrollGuard = true;
    RCPtr<LControl> hold(this);
    const PointT<double> result = LScrollView::SetScrollOffset(offset);
    // A drag-scroll animation stops once it reaches either end of the scrollable range.
    if (IsScrollAnimating(0) && (result.x <= 0 || result.x >= MaximumScrollX())) {
        StopScrollAnimation(0);
    }
    RCPtr<IRootWindow> window = GetRootWindow();
    // While dragging, the selection is extended to the character now under the pointer, because
    // the scroll moved the content beneath it.
    if ((GetConditions() & kLeftDragging) != 0 && window) {
        const PointT<int32_t> pointer = window->GetCursorPos();
        const PointT<double> origin = GetRectInWindow();
        SelectTo(HitTestCharacter({pointer.x - origin.x, pointer.y - origin.y}));
    } else {
        UpdateLooks();
    }
    mScrollGuard = false;
    return result;
}

// Looks.

void LTextBox::UpdateLooks() {
    // Looks are chosen in this order: disabled (6); empty and unfocused with a hint (2, with 9
    // drawn over it); focused with a selection (3 or 4, with 10 or 11 over it); otherwise the base
    // look. Hover or a left drag makes the base hot, so it is 0 or 1 when unfocused and 3 or 4
    // when focused.
    const uint32_t lookCount = GetLookCount();
    if (lookCount == 0) {
        return;
    }
    if (!IsEnabled(true)) {
        ClearLookRegions();
        SelectLook(6);
        return;
    }
    const uint32_t conditions = GetConditions();
    const bool hot = (conditions & (kHoverOrHighlighted | kLeftDragging)) != 0;
    const bool focused = HasFocus();
    const int32_t base = focused ? (hot ? 4 : 3) : (hot ? 1 : 0);
    const RectT<float> area = GetTextArea();
    // Without look 9 or its text block nothing changes, and the previous look stays selected.
    if (!focused && GetText().IsEmpty() && !mHintText.IsEmpty()) {
        LLook* hint = lookCount > 9 ? GetLook(9) : nullptr;
        if (hint == nullptr || !hint->GetTextBlock()) {
            return;
        }
        // The hint region is as wide as the hint's first laid-out line and as high as the text
        // area, starting at the rounded area origin. Look 2 is drawn outside that region.
        hint->GetTextBlock()->Layout();
        const float width = hint->GetTextBlock()->GetLineRect(0).width;
        const int32_t left = static_cast<int32_t>(std::floor(area.x + 0.5f));
        const int32_t top = static_cast<int32_t>(std::floor(area.y + 0.5f));
        RectRegion region;
        region.AddRect(left, top, left + static_cast<int32_t>(std::floor(width + 0.5f)),
                       top + static_cast<int32_t>(std::floor(area.height + 0.5f)));
        SetLookRegion(9, region);
        SetLookRegionExcluding(2, 9);
        SelectLook(2);
        SetLookWeight(9, 1.0f, false);
        return;
    }
    // The overlays need at least 12 looks; with fewer, a focused selection falls through to the
    // plain base look.
    if (focused && HasSelection() && lookCount > 11) {
        const int32_t overlay = hot ? 11 : 10;
        // The range rectangle is in content coordinates. Subtracting the scroll offset and
        // clipping to the text area gives its visible part, and a selection scrolled fully out of
        // view yields an empty region.
        RectT<float> selection = GetRangeRect(mSelectionStart, mSelectionStart + mSelectionLength - 1);
        const PointT<double>& scroll = GetScrollOffset();
        selection.x -= static_cast<float>(scroll.x);
        selection.y -= static_cast<float>(scroll.y);
        const float left = std::max(selection.x, area.x);
        const float top = std::max(selection.y, area.y);
        const float right = std::min(selection.x + selection.width, area.x + area.width);
        const float bottom = std::min(selection.y + selection.height, area.y + area.height);
        RectRegion region;
        if (right - left > kRegionEpsilon && bottom - top > kRegionEpsilon) {
            region.AddRect(RoundHalfAwayFromZero(left), RoundHalfAwayFromZero(top),
                           RoundHalfAwayFromZero(right), RoundHalfAwayFromZero(bottom));
        }
        ClearLookRegions();
        SetLookRegion(overlay, region);
        SetLookRegionExcluding(base, overlay);
        SelectLook(base);
        SetLookWeight(overlay, 1.0f, false);
        return;
    }
    ClearLookRegions();
    SelectLook(base);
}

// Caret.

void LTextBox::OnIdleTick() {
    // Toggles the caret each time its blink deadline passes; an unfocused box keeps its caret
    // state unchanged.
    LScrollView::OnIdleTick();
    if (!HasFocus()) {
        return;
    }
    const double now = GetApplicationServices().GetTime();
    if (now >= mNextBlinkTime) {
        mCaretShown = !mCaretShown;
        mNextBlinkTime = now + (mCaretShown ? kCaretOnTime : kCaretOffTime);
        InvalidateAll();
    }
}

int32_t LTextBox::GetNextIdlePassMs() {
    if (NeedsEveryIdlePass()) {
        return 0;
    }
    return HasFocus() ? IdlePassDelayUntil(mNextBlinkTime) : -1;
}

uint32_t LTextBox::CaretColorFor(uint32_t background) {
    // E.g. 0xFF202020 averages 32 and gets white, while 0xFFE0E0E0 averages 224 and gets black;
    // the top byte plays no part.
    const uint32_t average =
        (((background >> 16) & 0xFF) + ((background >> 8) & 0xFF) + (background & 0xFF)) / 3;
    return average < 129 ? 0xFFFFFFFFu : 0xFF000000u;
}

// Draws the caret over the base content only while the box is focused and in the shown blink
// phase. It is a vertical line from the caret's top to its bottom, shifted by the scroll offset,
// in the colour CaretColorFor picks for the current look's colour at the caret's top point.
int32_t LTextBox::PaintContent(const RCPtr<LRenderer>& renderer) {
    LScrollView::PaintContent(renderer);
    if (!renderer || !HasFocus() || !mCaretShown) {
        return S_OK;
    }
    const PointT<double>& scroll = GetScrollOffset();
    const double sx = std::clamp(scroll.x, -kCaretOffsetLimit, kCaretOffsetLimit);
    const double sy = std::clamp(scroll.y, -kCaretOffsetLimit, kCaretOffsetLimit);
    const PointT<int32_t> top{RoundHalfAwayFromZero(mCaretRect.x - sx),
                              RoundHalfAwayFromZero(mCaretRect.y - sy)};
    const PointT<int32_t> bottom{top.x, RoundHalfAwayFromZero(mCaretRect.y + mCaretRect.height - sy)};
    Color color;
    color.SetARGB(CaretColorFor(GetLookColorAt(top, GetCurrentLookIndex())));
    renderer->DrawLine(top, bottom, color, 1.0f);
    return S_OK;
}

WString LTextBox::GetToolTipText() {
    // Shows the full text as the tooltip when the text is clipped, and the base tooltip otherwise.
    return IsTextClipped() ? GetText() : LScrollView::GetToolTipText();
}

}  // namespace QV
