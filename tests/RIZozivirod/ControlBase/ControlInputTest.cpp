/*
 * Tests how controls take pointer, wheel and key input. Solid looks make each control opaque, so
 * the window's hit tests land on them. The fixture registers the HotKeyOwner class, loads the
 * looks together with the skin, builds Main in the test window, and keeps Pad and an InputDriver
 * that feeds pointer and key events into that window. The cases cover the click-or-drag decision,
 * right clicks, the move replayed when a drag starts, disabled controls, wheel routing up the
 * parent chain, a wheel walk that must end, tab order across containers, and a sibling's local hot
 * key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocumentFiles.h"
#include "RIZozivirod/ControlBase/Control.h"
#include "RIZozivirod/ControlBase/KeyParam.h"
#include "RIZozivirod/ControlBase/PointerParams.h"
#include "RIZozivirod/Controls/ScrollView.h"
#include "UITestSupport/ControlTestFixture.h"
#include "UITestSupport/InputDriver.h"

namespace QV {
namespace {

// The key code and modifier bits passed to InputDriver::Key; a modifier goes in its second
// argument.
constexpr uint32_t kTab = 0x09;
constexpr uint32_t kCtrl = 0x1;
constexpr uint32_t kShift = 0x8;

// An opaque look, so that hit tests find the controls.
const char* const kInputLooks =
    R"(<Colorizers><Colorizer Name="C" ColorType="SolidFill" Color="0xFF808080"/></Colorizers>
  <Parts><Part Name="Fill" Width="1" Height="1" ResizeType="Stretch" ColorizerName="C"/></Parts>
  <Looks><Look Name="Solid"><ClientPart Name="Fill" OffsetLeft="0" OffsetTop="0" OffsetRight="0" OffsetBottom="0"/></Look></Looks>
  <LookLists><LookList Name="Solid" NumLooks="1"><Look Name="Solid" Index="0"/></LookList></LookLists>)";

// Main holds two plain controls side by side and Box, a plain control with three focusable ones.
const char* const kInputSkin = R"(<Skin Name="Default">
  <SubControl Class="Framework.Panel" Name="Main" XSizeAbs="400" YSizeAbs="300"><Skin Name="s" LookList="Solid"/>
    <SubControl Class="Test.Control" Name="Pad" XPositionAbs="10" YPositionAbs="10" XSizeAbs="100" YSizeAbs="100"
                TabStop="1"><Skin Name="s" LookList="Solid"/></SubControl>
    <SubControl Class="Test.Control" Name="Other" XPositionAbs="200" YPositionAbs="10" XSizeAbs="100"
                YSizeAbs="100" TabStop="2"><Skin Name="s" LookList="Solid"/></SubControl>
    <SubControl Class="Test.Control" Name="Box" XPositionAbs="10" YPositionAbs="150" XSizeAbs="300"
                YSizeAbs="100" TabStop="3"><Skin Name="s" LookList="Solid"/>
      <SubControl Class="Test.Control" Name="a" XPositionAbs="0" XSizeAbs="50" YSizeAbs="20" TabStop="1"><Skin Name="s" LookList="Solid"/></SubControl>
      <SubControl Class="Test.Control" Name="b" XPositionAbs="60" XSizeAbs="50" YSizeAbs="20" TabStop="2"><Skin Name="s" LookList="Solid"/></SubControl>
      <SubControl Class="Test.Control" Name="c" XPositionAbs="120" XSizeAbs="50" YSizeAbs="20" TabStop="3"><Skin Name="s" LookList="Solid"/></SubControl>
    </SubControl>
  </SubControl>
  <SubControl Class="Test.Control" Name="contextMenu" XSizeAbs="100" YSizeAbs="20"><Skin Name="s"/></SubControl>
  <SubControl Class="Framework.Panel" Name="Keys" XSizeAbs="400" YSizeAbs="300"><Skin Name="s"/>
    <SubControl Class="Test.Control" Name="focus" XSizeAbs="50" YSizeAbs="20"><Skin Name="s"/></SubControl>
    <SubControl Class="Test.HotKeyOwner" Name="owner" XPositionAbs="60" XSizeAbs="50" YSizeAbs="20"><Skin Name="s"/></SubControl>
  </SubControl></Skin>)";

// A control with a local hot key bound to a command and a direct handler for that command.
class HotKeyOwner : public LControl {
public:
    using LControl::LControl;
    // The base Initialize runs first. The direct handler then counts each NID_TEST_COMMAND on the
    // control it receives, which is this HotKeyOwner, and returns 1.
    int32_t Initialize() override {
        const int32_t result = LControl::Initialize();
        GetHandler()->AddDirectHandler(
            [](LControl& control, const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) {
                ++static_cast<HotKeyOwner&>(control).commands;
                return 1;
            },
            u"NID_TEST_COMMAND");
        return result;
    }
    int32_t commands = 0;
};

class ControlInputTest : public ControlTestFixture {
protected:
    void SetUp() override {
        ControlTestFixture::SetUp();
        // Registered before the skin loads, so the Keys tree can later create its owner control.
        mFactory->RegisterControlClass(u"Test.HotKeyOwner", &CreateControlFunction<HotKeyOwner>);
        LoadSkin(std::string(kInputLooks) + kInputSkin);
        mMain = CreateInWindow(u"Main");
        ASSERT_TRUE(mMain);
        mPad = Find(mMain, u"Pad");
        mDriver = std::make_unique<InputDriver>(mWindow);
    }
    void TearDown() override {
        // The fixture's references are dropped before the base teardown, so no control is kept
        // alive past it.
        mPad = nullptr;
        mMain = nullptr;
        ControlTestFixture::TearDown();
    }

    RCPtr<LControl> mMain;
    RCPtr<LControl> mPad;
    std::unique_ptr<InputDriver> mDriver;
};

TEST_F(ControlInputTest, ClickNeedsReleaseOverThePressedControlAndNoDragOperation) {
    struct Case {
        const char* what;
        int32_t threshold;
        int32_t dragMode;  // set once the press has reset it
        std::vector<PointT<int32_t>> moves;
        PointT<int32_t> release;
        bool click;
        bool dragged;
    };
    // Case traces. Threshold 1 with a one-pixel move makes a drag but still a click. Threshold 3
    // with a move of (2, 1) makes neither a drag nor a lost click. A drag mode after a move
    // cancels the click. A release over Other at (250, 50) drags and cancels the click. Threshold
    // 0 is dragging already at the press.
    const std::vector<Case> cases = {
        {"release without a move", 1, 0, {}, {50, 50}, true, false},
        {"moved past the threshold, no drag mode", 1, 0, {{51, 50}}, {51, 50}, true, true},
        {"moved within a threshold of 3", 3, 0, {{52, 51}}, {52, 51}, true, false},
        {"moved with a drag mode", 1, 2, {{52, 50}}, {52, 50}, false, true},
        {"released over another control", 1, 0, {{250, 50}}, {250, 50}, false, true},
        {"threshold 0 drags at the press", 0, 0, {}, {50, 50}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(mPad->SetDragThreshold(c.threshold), S_OK);
        // A new recorder per case, so the names hold only this case's notifications.
        RCPtr<NotificationRecorder> recorder =
            NotificationRecorder::Create(mPad, {u"NID_MOUSE_DOWN", u"NID_MOUSE_UP", u"NID_LEFT_CLICK"});
        mDriver->MoveTo(50, 50);
        ASSERT_EQ(mDriver->Press(1).Get(), mPad.Get());
        EXPECT_TRUE(mPad->HasCapture());
        EXPECT_TRUE(mPad->HasFocus());
        // Set after Press, because the press resets the drag mode.
        mPad->SetDragMode(c.dragMode, 3);
        for (const PointT<int32_t>& p : c.moves) {
            mDriver->MoveTo(p.x, p.y);
        }
        mDriver->MoveTo(c.release.x, c.release.y);
        // Read before the release, which ends the capture.
        const bool dragged = (mPad->GetConditions() & LControl::kLeftDragging) != 0;
        mDriver->Release(1);
        EXPECT_FALSE(mPad->HasCapture());
        EXPECT_EQ(mWindow->GetCaptureControl().Get(), nullptr);
        const std::vector<std::u16string> names = recorder->GetNames();
        const bool clicked = std::find(names.begin(), names.end(), u"NID_LEFT_CLICK") != names.end();
        EXPECT_EQ(clicked, c.click);
        EXPECT_EQ(dragged, c.dragged);
        ASSERT_GE(names.size(), 2u);
        EXPECT_EQ(names.front(), u"NID_MOUSE_DOWN");
        if (clicked) {
            EXPECT_EQ(names.back(), u"NID_LEFT_CLICK");  // after the release
        }
        // Cleared so the next case starts without a drag mode.
        mPad->SetDragMode(0, 0);
    }
}

TEST_F(ControlInputTest, RightClickAnnouncesItselfAndLeavesNoStrayMenuControl) {
    // The skin's "contextMenu" here is no popup menu: nothing may be shown or left behind.
    ASSERT_EQ(mPad->SetContextMenu(RCPtr<LRefCountedObject>(LStringTable::Create())), S_OK);
    RCPtr<NotificationRecorder> recorder = NotificationRecorder::Create(mPad, {u"NID_RIGHT_CLICK"});
    mDriver->Click(50, 50, 4);
    EXPECT_EQ(recorder->GetNames(), std::vector<std::u16string>{u"NID_RIGHT_CLICK"});
    EXPECT_EQ(mPad->GetChildren().GetCount(), 0u);
    mPad->SetContextMenu(nullptr);
}

TEST_F(ControlInputTest, DragStartsWithAMoveAtThePressPoint) {
    std::vector<PointT<int32_t>> seen;
    class Recorder : public LNotificationClient {
    public:
        explicit Recorder(std::vector<PointT<int32_t>>* points) : mPoints(points) {}
        void ReceiveNotification(const RCPtr<LNotificationDistributor>&,
                                 const RCPtr<LNotification>& n) override {
            auto* p = dynamic_cast<LPointWithModifiersParam*>(n->GetParam().Get());
            mPoints->push_back({p->x, p->y});
        }
        std::vector<PointT<int32_t>>* mPoints;
    };
    RCPtr<Recorder> recorder(new Recorder(&seen));
    recorder->RegisterForNotification(mPad, u"NID_MOUSE_MOVE", 0);
    // Pad sits at (10, 10) in the window. The window point (20, 20) is therefore (10, 10) in Pad,
    // and (30, 25) is (20, 15).
    mDriver->MoveTo(20, 20);
    mDriver->Press(1);
    // Drops anything recorded up to the press, so only what the first move sends is checked.
    seen.clear();
    mDriver->MoveTo(30, 25);
    // The press point (10, 10 in the pad) comes first, then the move itself.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].x, 10);
    EXPECT_EQ(seen[0].y, 10);
    EXPECT_EQ(seen[1].x, 20);
    EXPECT_EQ(seen[1].y, 15);
    mDriver->Release(1);
    recorder->UnregisterForNotification(mPad, u"NID_MOUSE_MOVE");
}

TEST_F(ControlInputTest, DisabledControlIgnoresPressesAndTheClickIsDroppedWhenDisabledMidway) {
    mPad->SetEnabled(false);
    mDriver->MoveTo(50, 50);
    // Disabled, Pad takes no press, so the driver reports no control, and a direct OnMouseDown
    // call returns E_INVALIDARG.
    EXPECT_EQ(mDriver->Press(1).Get(), nullptr);
    EXPECT_EQ(mPad->OnMouseDown(nullptr), E_INVALIDARG);
    mDriver->Release(1);

    mPad->SetEnabled(true);
    RCPtr<NotificationRecorder> recorder =
        NotificationRecorder::Create(mPad, {u"NID_LEFT_CLICK", u"NID_MOUSE_UP"});
    mDriver->Press(1);
    // Disabling between press and release still sends the mouse-up and ends the capture, but drops
    // the click.
    mPad->SetEnabled(false);
    mDriver->Release(1);
    EXPECT_EQ(recorder->GetNames(), std::vector<std::u16string>{u"NID_MOUSE_UP"});
    EXPECT_FALSE(mPad->HasCapture());
}

// A control that answers the wheel and counts the turns it took.
class WheelTaker : public LControl {
public:
    using LControl::LControl;
    // Returning 0 marks the wheel as taken. OnMouseWheel reports 1 when no control on the way
    // takes it, and -1 for a null parameter.
    int32_t HandleMouseWheel(const RCPtr<LMouseWheelParam>&) override {
        ++turns;
        return 0;
    }
    int32_t turns = 0;
};

TEST_F(ControlInputTest, WheelClimbsToTheFirstControlThatTakesIt) {
    // Taker is added to Main at (0, 120), and the wheel point (5, 125) falls on Inner. Inner does
    // not take the wheel, so it climbs to Taker, which counts one turn.
    RCPtr<WheelTaker> taker(new WheelTaker(mMain, u"Taker"));
    RCPtr<LControl> inner(new LControl(RCPtr<LControl>(taker), u"Inner"));
    taker->SetRect({0, 120}, {100, 20});
    inner->SetRect({0, 0}, {100, 20});
    RCPtr<LMouseWheelParam> wheel(new LMouseWheelParam(5, 125, 0, 0));
    EXPECT_EQ(inner->OnMouseWheel(wheel), 0);
    EXPECT_EQ(taker->turns, 1);
    // Nobody on the way takes it: not handled.
    EXPECT_EQ(mPad->OnMouseWheel(wheel), 1);
    EXPECT_EQ(mPad->OnMouseWheel(nullptr), -1);
    // Closed so the controls added to Main do not stay in the tree.
    inner->Close();
    RCPtr<LControl>(taker)->Close();
}

// An unclipped popup over a clipped child of the same parent: each one's hit test finds the
// other, so a walk that forgot where it had been would hand the wheel back and forth for ever.
TEST_F(ControlInputTest, WheelWalkBetweenAnUnclippedPopupAndItsNeighbourEnds) {
    RCPtr<LControl> popup(new LControl(mPad, u"Popup"));
    RCPtr<LControl> child(new LControl(mPad, u"Child"));
    RCPtr<LLayoutDescriptor> layout = LLayoutDescriptor::Create();
    // Unclipped and raised above Child; both get the same rectangle, so each one's hit test at
    // (50, 50) finds the other.
    layout->clipToParent = false;
    layout->zOrder = 10;
    RCPtr<LControlDescriptor> descriptor = LControlDescriptor::Create(u"Test.Control", u"Popup", nullptr);
    descriptor->SetLayout(layout);
    popup->ApplyDescriptor(descriptor);
    popup->SetRect({0, 0}, {100, 100});
    child->SetRect({0, 0}, {100, 100});
    RCPtr<LMouseWheelParam> wheel(new LMouseWheelParam(50, 50, 0, 0));
    // Nobody takes the wheel, so the walk must end with 1, and neither control may be left marked
    // as excluded from hit tests.
    EXPECT_EQ(popup->OnMouseWheel(wheel), 1);
    EXPECT_FALSE(popup->IsHitTestExcluded());
    EXPECT_FALSE(child->IsHitTestExcluded());
    popup->Close();
    child->Close();
}

TEST_F(ControlInputTest, TabWrapsInsideAContainerAndCtrlTabLeavesIt) {
    RCPtr<LControl> a = Find(mMain, u"Box/a");
    RCPtr<LControl> b = Find(mMain, u"Box/b");
    RCPtr<LControl> c = Find(mMain, u"Box/c");
    ASSERT_EQ(a->SetFocus(true), S_OK);
    ASSERT_TRUE(a->HasFocus());
    mDriver->Key(kTab);
    EXPECT_TRUE(b->HasFocus());
    mDriver->Key(kTab, kShift);
    EXPECT_TRUE(a->HasFocus());
    c->SetFocus(true);
    // Box's stops run a, b, c; Tab from c wraps to a inside the box.
    mDriver->Key(kTab);  // from the last stop of the box, keys of the system wrap
    EXPECT_TRUE(a->HasFocus());
    // Box is Main's last stop (3), so leaving it wraps to Pad (1), and the next Tab reaches Other
    // (2).
    mDriver->Key(kTab, kCtrl);  // leaves the box for the next stop of Main, which wraps to Pad
    EXPECT_TRUE(mPad->HasFocus());
    mDriver->Key(kTab);
    EXPECT_TRUE(Find(mMain, u"Other")->HasFocus());
}

TEST_F(ControlInputTest, SiblingWithALocalHotKeyConsumesAKeyTheFocusControlLeft) {
    Testing::DocumentFiles files;
    // The table's ID names the owner control, so owner gets a local hot key, Ctrl+K, bound to
    // NID_TEST_COMMAND; the locale passed to LoadStringTables matches the one in the table.
    const WString strings =
        files.Write("strings.xml",
                    "<Velkor_StringTable_Definitions><Application Name=\"PresetEditor\">"
                    "<StringTable ID=\"Framework.Panel|owner\"><String ID=\"LHK.NID_TEST_COMMAND\">"
                    "<Locale LCID=\"0x0009\">Ctrl+VKEY_K</Locale></String></StringTable>"
                    "</Application></Velkor_StringTable_Definitions>");
    ASSERT_EQ(mFactory->LoadStringTables(strings, u"::NONE", 0x0009), S_OK);
    RCPtr<LControl> keys = CreateInWindow(u"Keys");
    ASSERT_TRUE(keys);
    RCPtr<LControl> focus = Find(keys, u"focus");
    auto* owner = dynamic_cast<HotKeyOwner*>(Find(keys, u"owner").Get());
    ASSERT_NE(owner, nullptr);
    ASSERT_TRUE(owner->HasHotKey(u"NID_TEST_COMMAND"));
    // The focus control does not handle the key, so it reaches its sibling owner, whose handler
    // counts the command.
    focus->SetFocus(true);
    mDriver->Key('K', kCtrl);
    EXPECT_EQ(owner->commands, 1);
    mDriver->Key('K');  // without Ctrl: not bound
    EXPECT_EQ(owner->commands, 1);
}

}  // namespace
}  // namespace QV
