/*
 * Exercises LRootWindow as the link between a fake OS window and a control tree. It covers mouse
 * routing with capture, hover and tool tips, wheel fallback, key focus and tab cycling across
 * windows, the update region under concurrent invalidation, the paint order of unclipped controls,
 * close requests and shortcuts. The fixture loads a skin whose test controls are RecordingControl
 * instances and installs the tree as the window's root. It feeds input through helpers that set
 * the fake OS pointer state before calling the window, so the window's own queries agree with each
 * event. Each recording control appends its calls to one shared log, which Take drains for
 * comparison.
 */
#include "RIZozivirod/Application/Windows/RootWindow.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "RIZozivirod/ControlBase/Control.h"
#include "RIZozivirod/ControlBase/KeyParam.h"
#include "RIZozivirod/Renderer/Gdi/GDIRenderer.h"
#include "UITestSupport/ControlTestFixture.h"
#include "UITestSupport/FakeWindowOSServices.h"
#include "UITestSupport/TestFonts.h"

namespace QV {
namespace {

// One recorded input call. The defaulted comparison checks every field, so expected lists must
// give positions in the receiving control's coordinates and the exact detail value.
struct InputEvent {
    std::u16string control;
    std::string what;
    int32_t x = 0;
    int32_t y = 0;
    int32_t detail = 0;  // button, wheel direction or key code
    bool doubleClick = false;
    uint32_t modifiers = 0;

    bool operator==(const InputEvent&) const = default;
};

// Prints an event in gtest failure messages. The control name is narrowed by copying each UTF-16
// unit into a char, which suits the ASCII names used here.
std::ostream& operator<<(std::ostream& out, const InputEvent& e) {
    return out << std::string(e.control.begin(), e.control.end()) << " " << e.what << " (" << e.x << ", "
               << e.y << ") " << e.detail << (e.doubleClick ? " double" : "") << " mod " << e.modifiers;
}

// A function-local static shared by every RecordingControl and every test. The fixture clears it
// in SetUp, both before building the tree and after installing it.
std::vector<InputEvent>& InputLog() {
    static std::vector<InputEvent> log;
    return log;
}

// Records the input it gets. A press takes the capture, the release of the last button ends
// it; the wheel is handled only by controls whose name starts with "W"; tool-tip texts are the
// controls' names after "Tip".
class RecordingControl : public LControl {
public:
    RecordingControl(const RCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

    std::u16string Name() const { return GetName().GetString(); }
    void Add(const char* what, int32_t x, int32_t y, int32_t detail = 0, bool doubleClick = false,
             uint32_t modifiers = 0) {
        InputLog().push_back({Name(), what, x, y, detail, doubleClick, modifiers});
    }

    // Taking the capture on every press is what routes later moves and the release to this control
    // even outside its bounds, as the capture test checks.
    int32_t OnMouseDown(const RCPtr<LMouseButtonParam>& p) override {
        Add("down", p->x, p->y, p->button, p->doubleClick, p->modifiers);
        OnCaptureStart(p->button, p->x, p->y);
        return 0;
    }
    int32_t OnMouseUp(const RCPtr<LMouseButtonParam>& p) override {
        Add("up", p->x, p->y, p->button, p->doubleClick, p->modifiers);
        // buttonsHeld is zero only when no button remains down, so with two buttons pressed the
        // capture lasts until the second release.
        if (p->buttonsHeld == 0) {
            OnCaptureEnd();
        }
        return 0;
    }
    int32_t OnMouseMove(const RCPtr<LPointWithModifiersParam>& p) override {
        Add("move", p->x, p->y);
        return 0;
    }
    int32_t OnMouseEnter(const RCPtr<LPointWithModifiersParam>& p) override {
        Add("enter", p->x, p->y);
        // Records first, then passes on to LControl so the base hover handling still runs.
        return LControl::OnMouseEnter(p);
    }
    int32_t OnMouseLeave(const RCPtr<LPointWithModifiersParam>& p) override {
        Add("leave", p->x, p->y);
        return LControl::OnMouseLeave(p);
    }
    int32_t OnMouseWheel(const RCPtr<LMouseWheelParam>& p) override {
        Add("wheel", p->x, p->y, p->direction);
        // A return of 0 marks the wheel as handled. Any other control returns 1, which lets the
        // window offer the wheel to the focus control next, as the fallback test shows.
        return Name()[0] == u'W' ? 0 : 1;
    }
    int32_t OnMouseHWheel(const RCPtr<LMouseWheelParam>& p) override {
        Add("hwheel", p->x, p->y, p->direction);
        return Name()[0] == u'W' ? 0 : 1;
    }
    int32_t OnKey(const RCPtr<LKeyParam>& p) override {
        Add("key", 0, 0, static_cast<int32_t>(p->key.GetCode()));
        return 0;
    }
    // rfind at position 0 is a starts-with test: only a name beginning with "Tip", such as TipC,
    // becomes the tip text, and every other control returns an empty WString.
    WString GetToolTipText() override { return Name().rfind(u"Tip", 0) == 0 ? GetName() : WString(); }
    int32_t ShowToolTip(bool show) override {
        Add(show ? "tip on" : "tip off", 0, 0);
        return 0;
    }
};

// A 400 x 300 window whose tree the skin anchors at its centre (the window puts it at its corner):
// A and B side by side, Tip with a tool tip, Wheeler that takes the wheel,
// two unclipped controls at one place, the red one above by Z order though listed first, with
// an unclipped child of its own, and a third unclipped control elsewhere, painted last.
const char* const kRootSkin = R"(
<Colorizers>
  <Colorizer Name="Red" ColorType="SolidFill" Color="0xFFFF0000"/>
  <Colorizer Name="Blue" ColorType="SolidFill" Color="0xFF0000FF"/>
  <Colorizer Name="Gray" ColorType="SolidFill" Color="0xFF808080"/>
</Colorizers>
<Parts>
  <Part Name="Red" Width="4" Height="4" ResizeType="Stretch" ColorizerName="Red"/>
  <Part Name="Blue" Width="4" Height="4" ResizeType="Stretch" ColorizerName="Blue"/>
  <Part Name="Gray" Width="4" Height="4" ResizeType="Stretch" ColorizerName="Gray"/>
</Parts>
<Looks>
  <Look Name="Red"><ClientPart Name="Red" OffsetLeft="0" OffsetTop="0" OffsetRight="0" OffsetBottom="0"/></Look>
  <Look Name="Blue"><ClientPart Name="Blue" OffsetLeft="0" OffsetTop="0" OffsetRight="0" OffsetBottom="0"/></Look>
  <Look Name="Gray"><ClientPart Name="Gray" OffsetLeft="0" OffsetTop="0" OffsetRight="0" OffsetBottom="0"/></Look>
</Looks>
<LookLists>
  <LookList Name="Red" NumLooks="1"><Look Name="Red" Index="0"/></LookList>
  <LookList Name="Blue" NumLooks="1"><Look Name="Blue" Index="0"/></LookList>
  <LookList Name="Gray" NumLooks="1"><Look Name="Gray" Index="0"/></LookList>
</LookLists>
<Skin Name="Default">
  <SubControl Class="Framework.Panel" Name="Main" XMinSizeAbs="200" YMaxSizeAbs="500"
      XPlacementAnchor="0.5" YPlacementAnchor="0.5">
    <Skin Name="s" LookList="Gray"/>
    <SubControl Class="Test.Recorder" Name="A" TabStop="1" XPositionAbs="10" YPositionAbs="10" XSizeAbs="50"
        YSizeAbs="20"><Skin Name="s" LookList="Red"/></SubControl>
    <SubControl Class="Test.Recorder" Name="B" TabStop="2" XPositionAbs="100" YPositionAbs="10" XSizeAbs="50"
        YSizeAbs="20"><Skin Name="s" LookList="Red"/></SubControl>
    <SubControl Class="Test.Recorder" Name="TipC" XPositionAbs="200" YPositionAbs="10" XSizeAbs="50"
        YSizeAbs="20"><Skin Name="s" LookList="Red"/></SubControl>
    <SubControl Class="Test.Recorder" Name="Wheeler" XPositionAbs="300" YPositionAbs="10" XSizeAbs="50"
        YSizeAbs="20"><Skin Name="s" LookList="Red"/></SubControl>
    <SubControl Class="Test.Recorder" Name="Above" ClipToParent="False" Z_Order="2" XPositionAbs="10"
        YPositionAbs="100" XSizeAbs="40" YSizeAbs="40"><Skin Name="s" LookList="Red"/>
      <SubControl Class="Test.Recorder" Name="Nested" ClipToParent="False" XSizeAbs="10" YSizeAbs="10">
        <Skin Name="s" LookList="Blue"/></SubControl>
    </SubControl>
    <SubControl Class="Test.Recorder" Name="Later" ClipToParent="False" Z_Order="3" XPositionAbs="100"
        YPositionAbs="100" XSizeAbs="20" YSizeAbs="20"><Skin Name="s" LookList="Red"/></SubControl>
    <SubControl Class="Test.Recorder" Name="Below" ClipToParent="False" Z_Order="1" XPositionAbs="30"
        YPositionAbs="100" XSizeAbs="40" YSizeAbs="40"><Skin Name="s" LookList="Blue"/></SubControl>
  </SubControl></Skin>)";

class RootWindowTest : public ControlTestFixture {
protected:
    void SetUp() override {
        ControlTestFixture::SetUp();
        ::TestSupport::UseTestFonts();
        InputLog().clear();
        // The class is registered before the skin is loaded and the tree created, so Create builds
        // a RecordingControl for each Test.Recorder entry.
        mFactory->RegisterControlClass(u"Test.Recorder", &CreateControlFunction<RecordingControl>);
        LoadSkin(kRootSkin);
        mRenderer = RCPtr<LRenderer>(new LGDIRenderer());
        // The window does not have the keyboard focus yet: no control takes it.
        mOS.focused = false;
        mRoot = LRootWindow::Create(mRenderer, &mOS);
        mMain = Create(u"Main");
        ASSERT_TRUE(mMain);
        ASSERT_EQ(mRoot->SetRootControl(mMain), S_OK);
        // Installing the tree can already produce input calls, so the log is cleared again and
        // each test sees only its own events.
        InputLog().clear();
    }
    // Releases the tree, the window and the renderer before the base fixture tears down its
    // services.
    void TearDown() override {
        mMain = nullptr;
        mRoot = nullptr;
        mRenderer = nullptr;
        ControlTestFixture::TearDown();
    }

    RCPtr<LControl> At(const char16_t* name) { return Find(mMain, name); }
    // A moved-from vector is valid but unspecified, so the log is cleared explicitly before the
    // next events arrive.
    std::vector<InputEvent> Take() {
        std::vector<InputEvent> events = std::move(InputLog());
        InputLog().clear();
        return events;
    }
    // The button number doubles as its bit in the fake OS button mask (1 sets 0x1, 4 sets 0x4).
    // The cursor is set before the call so the window's OS queries match the event. index selects
    // the pointer whose pressed buttons GetPressedButtons reports.
    void Press(int32_t x, int32_t y, int32_t button = 1, int32_t action = LRootWindow::kPress,
               int32_t index = 0) {
        mOS.buttons |= static_cast<uint32_t>(button);
        mOS.cursor = {x, y};
        mRoot->OnMouseButton(action, button, 0, {x, y}, index);
    }
    // Mirrors Press by clearing the button's bit first; a release always uses pointer index 0.
    void Release(int32_t x, int32_t y, int32_t button = 1) {
        mOS.buttons &= ~static_cast<uint32_t>(button);
        mOS.cursor = {x, y};
        mRoot->OnMouseButton(LRootWindow::kRelease, button, 0, {x, y}, 0);
    }
    void Move(int32_t x, int32_t y) {
        mOS.cursor = {x, y};
        mRoot->OnMouseMove({x, y}, 0, 0);
    }

    FakeWindowOSServices mOS;
    RCPtr<LRenderer> mRenderer;
    RCPtr<LRootWindow> mRoot;
    RCPtr<LControl> mMain;
};

TEST_F(RootWindowTest, TheTreeFillsTheWindowAndTheSizeKeepsToItsLimits) {
    // Although the skin anchors Main at the centre, the window lays it over the whole 400 x 300
    // client area.
    EXPECT_EQ(mMain->GetFrame(), (RectT<double>{0, 0, 400, 300}));
    EXPECT_EQ(mMain->GetRootWindow().Get(), static_cast<IRootWindow*>(mRoot.Get()));
    PointT<int32_t> size{100, 900};
    // ConstrainSize clamps in place and returns true when it changed anything: width 100 rises to
    // Main's XMinSizeAbs 200, and height 900 falls to its YMaxSizeAbs 500.
    EXPECT_TRUE(mRoot->ConstrainSize(size));
    EXPECT_EQ(size, (PointT<int32_t>{200, 500}));
    size = {300, 200};
    // 300 x 200 is inside both limits, so the size is left alone and the call returns false.
    EXPECT_FALSE(mRoot->ConstrainSize(size));
    // Without the keyboard focus the window asked for it.
    EXPECT_EQ(mOS.setFocusCount, 1);
    // An inactive window keeps its own pointer state (its own events), not the desktop's.
    mOS.active = false;
    mOS.cursor = {12, 34};
    mOS.buttons = 4;
    mServices->mousePosition = {150, 80};
    mServices->mouseButtons = 1;
    EXPECT_EQ(mRoot->GetCursorPos(), (PointT<int32_t>{12, 34}));
    EXPECT_EQ(mRoot->GetMouseButtons(), 4u);
    // SetCursor(0) resolves through the services' cursor entry named UI_CURSOR_ARROW and hands
    // that handle, here 77, to the fake OS.
    mServices->cursors[u"UI_CURSOR_ARROW"] = 77;
    mRoot->SetCursor(0);
    EXPECT_EQ(mOS.cursorHandle, 77);
}

TEST_F(RootWindowTest, AReleaseGoesToTheControlThatTookTheCaptureWherever) {
    // (15, 15) lies inside A, which starts at (10, 10), so A sees local (5, 5), gets enter before
    // down, and takes the capture.
    Press(15, 15, 1);
    EXPECT_EQ(mRoot->GetCaptureControl().Get(), At(u"A").Get());
    EXPECT_EQ(mRoot->GetPressedButtons(0), 1u);
    // Over B during A's capture: A follows the pointer, nothing is hovered.
    Move(120, 15);
    // The release at client (5, 200) reaches A as (-5, 190), outside its bounds. With no button
    // left down, A ends the capture.
    Release(5, 200, 1);
    EXPECT_EQ(Take(), (std::vector<InputEvent>{{u"A", "enter", 5, 5},
                                               {u"A", "down", 5, 5, 1},
                                               {u"A", "leave", 110, 5},
                                               {u"A", "move", 110, 5},
                                               {u"A", "up", -5, 190, 1}}));
    EXPECT_FALSE(mRoot->GetCaptureControl());
    EXPECT_EQ(mRoot->GetPressedButtons(0), 0u);

    // A release without a capture reaches nobody but still clears the pressed bit.
    Press(390, 290, 4);
    EXPECT_EQ(mRoot->GetPressedButtons(0), 4u);
    Release(390, 290, 4);
    EXPECT_EQ(mRoot->GetPressedButtons(0), 0u);
    for (const InputEvent& e : Take()) {
        EXPECT_NE(e.what, "up") << e;
    }

    // A pointer index past the tracked ones is delivered but not tracked.
    Press(15, 15, 1, LRootWindow::kPress, 10);
    EXPECT_EQ(mRoot->GetPressedButtons(10), 0u);
    EXPECT_EQ(Take().back(), (InputEvent{u"A", "down", 5, 5, 1}));
    // This release ends the capture A took on the untracked press.
    Release(15, 15, 1);
}

// The pointer reaches a window whatever its activation: hover over an inactive window, and the
// click that activates it, as on any desktop.
TEST_F(RootWindowTest, AnInactiveWindowTakesHoverAndTheActivatingClick) {
    mOS.active = false;
    Move(115, 15);
    Press(115, 15, 1);
    Release(115, 15, 1);
    // The third argument becomes the direction B records. B returns 1 and there is no focus
    // control, so B is the wheel's only receiver.
    mRoot->OnMouseWheel({115, 15}, 0, 1);
    std::vector<std::string> seen;
    for (const InputEvent& e : Take()) {
        EXPECT_EQ(e.control, u"B") << e;
        seen.push_back(e.what);
    }
    for (const char* what : {"enter", "move", "down", "up", "wheel"}) {
        // Only presence is checked, not order or count, so extra entries such as a second move do
        // not fail the test.
        EXPECT_NE(std::find(seen.begin(), seen.end(), what), seen.end()) << what;
    }
}

TEST_F(RootWindowTest, ADoubleClickMarksItsPressAndReleaseOnly) {
    // Only this press, given as kDoubleClick, and the release after it carry the flag. The next
    // ordinary pair is unmarked, giving {true, true, false, false}.
    Press(15, 15, 1, LRootWindow::kDoubleClick);
    Release(15, 15, 1);
    Press(15, 15, 1);
    Release(15, 15, 1);
    std::vector<bool> flags;
    for (const InputEvent& e : Take()) {
        if (e.what == "down" || e.what == "up") {
            flags.push_back(e.doubleClick);
        }
    }
    EXPECT_EQ(flags, (std::vector<bool>{true, true, false, false}));
}

TEST_F(RootWindowTest, HoverAndToolTipFollowThePointer) {
    Move(15, 15);
    // Moving from A onto TipC at local (15, 5): TipC's tip is shown before A's leave, then TipC
    // gets enter and move.
    Move(215, 15);
    // Leaving TipC turns its tip off before its leave event, and B then enters at local (20, 5).
    Move(120, 15);
    // x = 5 is left of A's x = 10, so no recording control is under the pointer. B leaves at local
    // (-95, -5), and hover settles on Main itself rather than on null.
    Move(5, 5);
    EXPECT_EQ(Take(), (std::vector<InputEvent>{{u"A", "enter", 5, 5},
                                               {u"A", "move", 5, 5},
                                               {u"TipC", "tip on", 0, 0},
                                               {u"A", "leave", 205, 5},
                                               {u"TipC", "enter", 15, 5},
                                               {u"TipC", "move", 15, 5},
                                               {u"TipC", "tip off", 0, 0},
                                               {u"TipC", "leave", -80, 5},
                                               {u"B", "enter", 20, 5},
                                               {u"B", "move", 20, 5},
                                               {u"B", "leave", -95, -5}}));
    EXPECT_EQ(mRoot->GetHoverControl().Get(), mMain.Get());
}

TEST_F(RootWindowTest, AnUnhandledWheelFallsBackToTheFocusControl) {
    mOS.cursor = {15, 15};
    mRoot->OnMouseWheel({15, 15}, 0x8, 1);  // no focus control: dropped after A
    mRoot->SetFocusControl(At(u"B"));
    // With B as the focus control, an unhandled wheel over A goes to A first and then to B.
    // Direction 0 is logged as wheel and 3 as hwheel, each reaching both controls.
    mRoot->OnMouseWheel({15, 15}, 0, 0);
    mRoot->OnMouseWheel({15, 15}, 0, 3);
    mOS.cursor = {305, 15};
    mRoot->OnMouseWheel({305, 15}, 0, 1);  // handled where it is
    // Only wheel entries are compared, which keeps any enter or move calls logged while the
    // pointer is located out of the expected list.
    std::vector<InputEvent> wheels;
    for (const InputEvent& e : Take()) {
        if (e.what == "wheel" || e.what == "hwheel") {
            wheels.push_back(e);
        }
    }
    // The wheel's point stays in client coordinates.
    EXPECT_EQ(wheels, (std::vector<InputEvent>{{u"A", "wheel", 15, 15, 1},
                                               {u"A", "wheel", 15, 15, 0},
                                               {u"B", "wheel", 15, 15, 0},
                                               {u"A", "hwheel", 15, 15, 3},
                                               {u"B", "hwheel", 15, 15, 3},
                                               {u"Wheeler", "wheel", 305, 15, 1}}));
}

TEST_F(RootWindowTest, KeysGoToTheFocusControlAndTheFocusSurvivesTheWindowLosingIt) {
    const RCPtr<LKeyParam> key = LKeyParam::Create(KeyCode('X', true, 0, 0), true);
    mRoot->OnKey(key);
    EXPECT_TRUE(Take().empty()) << "no focus control: the key is dropped";

    // SetFocus makes the window report B as its focus control even though the fake OS window has
    // no keyboard focus.
    ASSERT_EQ(At(u"B")->SetFocus(true), S_OK);
    EXPECT_EQ(mRoot->GetFocusControl().Get(), At(u"B").Get());
    mRoot->OnKey(key);
    EXPECT_EQ(Take(),
              (std::vector<InputEvent>{{u"B", "key", 0, 0, static_cast<int32_t>(key->key.GetCode())}}));

    // Losing the OS focus clears the focus control but keeps B as the previous focus, which
    // OnSetFocus then restores.
    mRoot->OnKillFocus();
    EXPECT_FALSE(mRoot->GetFocusControl());
    EXPECT_EQ(mRoot->GetPreviousFocus().Get(), At(u"B").Get());
    mRoot->OnSetFocus();
    EXPECT_EQ(mRoot->GetFocusControl().Get(), At(u"B").Get());
}

// Two windows in the application's list.
class TwoWindows : public IRootWindowList {
public:
    int32_t GetRootWindowCount() override { return static_cast<int32_t>(windows.size()); }
    LRootWindow* GetRootWindowAt(int32_t index) override { return windows[static_cast<size_t>(index)]; }
    int32_t IndexOfRootWindow(const LRootWindow* window) override {
        // Counting down with i-- > 0 stops the unsigned index after 0. An absent window, or an
        // empty list, gives -1.
        for (size_t i = windows.size(); i-- > 0;) {
            if (windows[i] == window) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }
    std::vector<LRootWindow*> windows;
};

TEST_F(RootWindowTest, TabPastTheTreeWrapsInsideOneWindowAndMovesBetweenWindows) {
    const RCPtr<LKeyParam> tab = LKeyParam::Create(KeyCode(0x09, true, 0, 0), true);
    const RCPtr<LKeyParam> shiftTab = LKeyParam::Create(KeyCode(0x09, true, 0, KeyCode::kShift), true);
    // The first and last focusable controls must differ, or a wrap from first to last could not be
    // told apart from staying put.
    ASSERT_NE(mMain->GetFirstFocusable().Get(), mMain->GetLastFocusable().Get());
    // With no focus control, Tab starts at the first focusable, and Shift+Tab from there wraps to
    // the last one in the same tree.
    mRoot->CycleFocus(tab);
    EXPECT_EQ(mRoot->GetFocusControl().Get(), mMain->GetFirstFocusable().Get());
    mRoot->CycleFocus(shiftTab);
    EXPECT_EQ(mRoot->GetFocusControl().Get(), mMain->GetLastFocusable().Get());

    FakeWindowOSServices otherOS;
    otherOS.active = false;
    const RCPtr<LRootWindow> other = LRootWindow::Create(mRenderer, &otherOS);
    TwoWindows list;
    list.windows = {mRoot.Get(), other.Get()};
    // SetRootWindowList returns the list it replaces, which is put back at the end so other tests
    // keep the original.
    IRootWindowList* previous = SetRootWindowList(&list);
    mRoot->CycleFocus(shiftTab);  // from the first window backwards: the last one
    EXPECT_EQ(otherOS.setFocusCount, 1);
    otherOS.active = true;
    mRoot->CycleFocus(tab);  // already active: nothing to do
    EXPECT_EQ(otherOS.setFocusCount, 1);
    mOS.modal = true;
    otherOS.active = false;
    mRoot->CycleFocus(tab);  // a modal window keeps the focus
    EXPECT_EQ(otherOS.setFocusCount, 1);
    SetRootWindowList(previous);
}

TEST_F(RootWindowTest, OtherThreadsInvalidateWhileTheWindowTakesTheRegion) {
    // Each i gives a 3 x 3 rectangle at (i % 390, (i / 390) % 290); for example, i = 391 lands at
    // (1, 1). All 2000 stay inside the 400 x 300 client area.
    constexpr int32_t kRects = 2000;
    RectRegion region;
    mRoot->TakeUpdateRegion(region);  // what installing the tree invalidated
    std::atomic<bool> done{false};
    std::thread painter([&] {
        for (int32_t i = 0; i < kRects; ++i) {
            // Invalidate takes x, y, width and height, which the expected region below turns into
            // AddRect's right and bottom edges.
            mRoot->Invalidate({i % 390, (i / 390) % 290, 3, 3});
        }
        done = true;
    });
    // Everything invalidated is taken and nothing else, however the takes fall between the
    // invalidations (how many rectangles depends on how they were merged; the area does not).
    RectRegion taken;
    while (!done.load()) {
        mRoot->TakeUpdateRegion(region);
        taken.Append(region);
    }
    painter.join();
    // A last take after join collects whatever was invalidated after the loop's final take.
    mRoot->TakeUpdateRegion(region);
    taken.Append(region);
    RectRegion invalidated;
    for (int32_t i = 0; i < kRects; ++i) {
        const int32_t x = i % 390;
        const int32_t y = (i / 390) % 290;
        invalidated.AddRect(x, y, x + 3, y + 3);
    }
    // Subtracting in both directions proves the taken area equals the invalidated one: nothing
    // lost and nothing added.
    RectRegion lost = invalidated;
    lost.SubtractRegion(taken);
    EXPECT_TRUE(lost.IsEmpty());
    RectRegion extra = taken;
    extra.SubtractRegion(invalidated);
    EXPECT_TRUE(extra.IsEmpty());

    // Outside the client area nothing is kept; across its edge the inside part is.
    mRoot->Invalidate({400, 0, 10, 10});
    // This one covers x -5..5 and y 295..305. Clipped to the client, it becomes (0, 295)-(5, 300),
    // the single rectangle expected.
    mRoot->Invalidate({-5, 295, 10, 10});
    mRoot->TakeUpdateRegion(region);
    ASSERT_EQ(region.GetCount(), 1u);
    RegionRect bounds;
    region.GetBounds(bounds);
    EXPECT_EQ(bounds, (RegionRect{0, 295, 5, 300}));
}

TEST_F(RootWindowTest, UnclippedControlsPaintAfterTheTreeInZOrder) {
    RCPtr<LRenderContextInfo> target;
    ASSERT_EQ(mRenderer->InitRenderContextInfo({0, 0, 400, 300}, 0, true, target), S_OK);
    RectRegion region;
    // This first take holds what installing the tree invalidated, so painting it draws the whole
    // tree.
    mRoot->TakeUpdateRegion(region);
    ASSERT_FALSE(region.IsEmpty());
    mRenderer->RenderStart(target);
    mRoot->Paint(region);
    mRenderer->RenderFinish(target);
    // Reads one pixel as a 32-bit word. Flushing makes cairo's pending drawing visible in the
    // image memory, and the row is reached by multiplying y by the surface stride before indexing
    // x.
    const auto pixel = [&](int32_t x, int32_t y) {
        cairo_surface_t* surface =
            dynamic_cast<LGDIRenderContextInfo*>(target.Get())->GetDrawingSurface()->GetBitmap();
        cairo_surface_flush(surface);
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                                 y * cairo_image_surface_get_stride(surface))[x];
    };
    // x = 5 is left of Above's x 10..50, so Main's gray shows.
    EXPECT_EQ(pixel(5, 110), 0xFF808080u);
    // (20, 110) is inside Above only.
    EXPECT_EQ(pixel(20, 110), 0xFFFF0000u);
    // (40, 110) is where Above (x 10..50) and Below (x 30..70) overlap, and Above's Z order 2
    // beats Below's 1.
    EXPECT_EQ(pixel(40, 110), 0xFFFF0000u) << "the higher Z order paints last";
    // (60, 110) is inside Below only.
    EXPECT_EQ(pixel(60, 110), 0xFF0000FFu);
    // An unclipped control's own unclipped child, and the controls listed after it, paint too.
    EXPECT_EQ(pixel(12, 102), 0xFF0000FFu);
    // Later spans x 100..120 and y 100..120.
    EXPECT_EQ(pixel(110, 110), 0xFFFF0000u);

    // A paint while the target is being painted already becomes a full invalidation.
    mRenderer->RenderStart(target);
    mRenderer->PushState();
    region.AddRect(0, 0, 10, 10);
    mRoot->Paint(region);
    EXPECT_EQ(mOS.invalidateAllCount, 1);
    // PopState and RenderFinish pair with the PushState and RenderStart above, so the renderer is
    // balanced again.
    mRenderer->PopState();
    mRenderer->RenderFinish(target);
}

class CloseRequester : public LNotificationClient {
public:
    void ReceiveNotification(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) override {
        // Any notification it receives asks for a close with result 3, so window must be set
        // before one can arrive.
        window->RequestClose(3);
    }
    LRootWindow* window = nullptr;
};

TEST_F(RootWindowTest, ACloseRequestTakesEffectWhenTheQueueIsNextDrained) {
    const RCPtr<CloseRequester> requester(new CloseRequester());
    requester->window = mRoot.Get();
    requester->RegisterForNotification(RCPtr<LNotificationDistributor>(mRoot.Get()), u"NID_TEST_CLOSE", 0);
    // Posting only queues the notification, so nothing reaches the fake OS before the queue is
    // processed.
    mRoot->PostNotification(u"NID_TEST_CLOSE", nullptr);
    EXPECT_TRUE(mOS.endModalResults.empty());
    // Draining delivers the notification. By the time ProcessQueue(true) returns, the requester's
    // RequestClose(3) shows up as the result 3 recorded by the fake OS.
    mRoot->ProcessQueue(true);
    EXPECT_EQ(mOS.endModalResults, (std::vector<int32_t>{3}));
    requester->UnregisterAll();

    // The frame's close button on a window that is not the main one.
    mRoot->OnCloseRequest();
    // OnCloseRequest only marks the close as pending. Its end-modal result, 0, is recorded when
    // the queue is next processed.
    EXPECT_TRUE(mRoot->IsClosePending());
    mRoot->ProcessQueue(false);
    EXPECT_EQ(mOS.endModalResults, (std::vector<int32_t>{3, 0}));

    // A window created without OS services cannot end a modal loop, so RequestClose reports
    // E_FAIL.
    const RCPtr<LRootWindow> windowless = LRootWindow::Create(mRenderer, nullptr);
    EXPECT_EQ(windowless->RequestClose(1), E_FAIL);
}

// A tree whose string table binds window and application shortcuts.
class KeyedControl : public LControl {
public:
    KeyedControl() : LControl(nullptr, u"Keyed") {}
    // The GHK. entry becomes a window shortcut. The GHK_WIN. entry is not taken by the window's
    // hot-key table, as the S_FALSE for Ctrl+W below shows.
    RCPtr<LStringTable> GetStringTable() override {
        return LStringTable::Create({{u"GHK.NID_MENU_FILE_NEW_PRESET", u"Ctrl+VKEY_N"},
                                     {u"GHK_WIN.NID_WINDOW_ONLY", u"Ctrl+VKEY_W"}});
    }
};

class NameRecorder : public LNotificationClient {
public:
    void ReceiveNotification(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>& n) override {
        // Records the name looked up from each notification's ID, in the order delivered.
        names.push_back(GetNotificationName(n->GetID()));
    }
    std::vector<WString> names;
};

TEST_F(RootWindowTest, TheTreesWindowShortcutsArePostedToTheWindowsQueue) {
    FakeWindowOSServices os;
    const RCPtr<LRootWindow> window = LRootWindow::Create(mRenderer, &os);
    window->SetRootControl(RCPtr<LControl>(new KeyedControl()));
    const RCPtr<NameRecorder> recorder(new NameRecorder());
    recorder->RegisterForNotification(RCPtr<LNotificationDistributor>(window.Get()),
                                      u"NID_MENU_FILE_NEW_PRESET", 0);

    // HandleKey only posts the bound notification, so the recorder sees it after ProcessQueue.
    EXPECT_EQ(window->GetHotKeys()->HandleKey(KeyCode('N', true, 0, KeyCode::kCtrl)), S_OK);
    EXPECT_EQ(window->GetHotKeys()->HandleKey(KeyCode('W', true, 0, KeyCode::kCtrl)), S_FALSE);
    EXPECT_TRUE(recorder->names.empty());
    window->ProcessQueue(false);
    EXPECT_EQ(recorder->names, (std::vector<WString>{u"NID_MENU_FILE_NEW_PRESET"}));

    // A key the window does not bind goes on to the application's shortcuts.
    struct ApplicationKeys : TwoWindows {
        // Logs each key offered and claims only W, so Q stays unhandled. The inherited window list
        // stays empty.
        int32_t HandleApplicationHotKey(const KeyCode& key) override {
            offered.push_back(key.GetCode());
            return key.GetVirtualKey() == 'W' ? S_OK : S_FALSE;
        }
        std::vector<uint32_t> offered;
    } application;
    IRootWindowList* previous = SetRootWindowList(&application);
    EXPECT_EQ(window->HandleHotKey(KeyCode('N', true, 0, KeyCode::kCtrl)), S_OK);
    EXPECT_EQ(window->HandleHotKey(KeyCode('W', true, 0, KeyCode::kCtrl)), S_OK);
    EXPECT_EQ(window->HandleHotKey(KeyCode('Q', true, 0, KeyCode::kCtrl)), S_FALSE);
    // Ctrl+N was handled by the window and never offered, so only W and Q reached the application.
    EXPECT_EQ(application.offered.size(), 2u);
    SetRootWindowList(previous);
    // Draining delivers the second Ctrl+N notification, whose name is then cleared from the
    // recorder.
    window->ProcessQueue(false);
    recorder->names.clear();

    // A new tree brings its own shortcuts only.
    window->SetRootControl(nullptr);
    // With the tree detached, Ctrl+N is no longer bound.
    EXPECT_EQ(window->GetHotKeys()->HandleKey(KeyCode('N', true, 0, KeyCode::kCtrl)), S_FALSE);
    recorder->UnregisterAll();
}

}  // namespace
}  // namespace QV
