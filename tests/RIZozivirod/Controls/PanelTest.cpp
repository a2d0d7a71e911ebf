/*
 * Tests focus and Tab navigation through nested panels, label focus and tooltips, and the
 * automatic client extent of a scroll view, all on one skin shown in a test window. SetUp loads
 * kPanelSkin, creates Top in the window and focuses the window, which leaves A, the first tab
 * stop, focused. The Tab helper imitates a Tab key that the focused control left unused by handing
 * it to that control's parent's HandleNavigationKey. The tests enable, disable, show and hide
 * children to steer where the focus may go.
 */
#include <gtest/gtest.h>

#include <string>

#include "RIZozivirod/ControlBase/KeyParam.h"
#include "RIZozivirod/Controls/Label.h"
#include "RIZozivirod/Controls/Panel.h"
#include "RIZozivirod/Renderer/Gdi/GDIRenderer.h"
#include "UITestSupport/ControlTestFixture.h"
#include "UITestSupport/TestFonts.h"

namespace QV {
namespace {

// Top: A, the nested panel Inner (C, D), B in tab order; a label; a scroll view whose extent
// follows its children.
const char* const kPanelSkin = R"(
<Colorizers><Colorizer Name="Ink" ColorType="SolidFill" Color="0xFF000000"/></Colorizers>
<Parts><Part Name="Ink" Width="1" Height="1" ResizeType="Stretch" ColorizerName="Ink"/></Parts>
<Looks><Look Name="Text">
  <TextProperties TextLeftRel="0" TextLeftAbs="2" TextRightRel="1" TextRightAbs="-2" TextHAlign="0" TextTopRel="0"
      TextTopAbs="0" TextBottomRel="1" TextBottomAbs="0" TextVAlign="0.5" TextForegroundPart="Ink"/></Look></Looks>
<LookLists><LookList Name="Text" NumLooks="1"><Look Name="Text" Index="0"/></LookList></LookLists>
<Skin Name="Default">
  <SubControl Class="Framework.Panel" Name="Top" XSizeToControl="Client" XSizeRel="1" XSizeAbs="0"
      YSizeToControl="Client" YSizeRel="1" YSizeAbs="0"><Skin Name="s"/>
    <SubControl Class="Test.Control" Name="A" TabStop="1" XSizeAbs="20" YSizeAbs="20"><Skin Name="s"/></SubControl>
    <SubControl Class="Framework.Panel" Name="Inner" TabStop="2" YPositionAbs="30" XSizeAbs="100" YSizeAbs="40">
      <Skin Name="s"/>
      <SubControl Class="Test.Control" Name="C" TabStop="1" XSizeAbs="20" YSizeAbs="20"><Skin Name="s"/></SubControl>
      <SubControl Class="Test.Control" Name="D" TabStop="2" XPositionAbs="30" XSizeAbs="20" YSizeAbs="20">
        <Skin Name="s"/></SubControl>
    </SubControl>
    <SubControl Class="Test.Control" Name="B" TabStop="3" YPositionAbs="80" XSizeAbs="20" YSizeAbs="20"><Skin Name="s"/>
      </SubControl>
    <SubControl Class="Framework.Label" Name="Caption" TabStop="4" YPositionAbs="110" XSizeAbs="60" YSizeAbs="20">
      <Skin Name="s" LookList="Text"/></SubControl>
    <SubControl Class="Framework.Panel" Name="View" TabStop="-1" XPositionAbs="200" XSizeAbs="100" YSizeAbs="100">
      <CreateParamList><CreateParam ID="AUTO_CLIENT_EXTENT_X">True</CreateParam>
        <CreateParam ID="AUTO_CLIENT_EXTENT_Y"> true</CreateParam></CreateParamList>
      <Skin Name="s"/>
      <SubControl Class="Test.Control" Name="Far" XPositionAbs="150" YPositionAbs="250" XSizeAbs="20" YSizeAbs="30">
        <Skin Name="s"/></SubControl>
    </SubControl>
  </SubControl></Skin>)";

class PanelTest : public ControlTestFixture {
protected:
    void SetUp() override {
        ControlTestFixture::SetUp();
        ::TestSupport::UseTestFonts();
        // Installed before the skin loads and Top is created.
        mServices->measuringRenderer = RCPtr<LGDIRenderer>(new LGDIRenderer());
        LoadSkin(kPanelSkin);
        top = CreateInWindow(u"Top");
        ASSERT_TRUE(top);
        // Focusing the window puts the focus on A, which the navigation tests start from.
        ASSERT_EQ(ControlEventDriver(mWindow).FocusWindow(), S_OK);
    }
    void TearDown() override {
        // Top is released before the base fixture's TearDown runs.
        top = nullptr;
        ControlTestFixture::TearDown();
    }
    // A Tab (Shift or Ctrl as given) left unused by the focused control, as the key road hands
    // it to the focused control's parent.
    void Tab(uint32_t modifiers) {
        RCPtr<LControl> focus = mWindow->GetFocusControl();
        ASSERT_TRUE(focus);
        // Key code 9 with the modifiers given; the path holds only the focused control, as if the
        // key came from it.
        RCPtr<LKeyParam> key = LKeyParam::Create(KeyCode(9u, true, 0, modifiers), true);
        key->path.Add(focus);
        // From C or D the key goes to Inner first; from A or B it goes to Top.
        focus->GetParent()->HandleNavigationKey(key);
    }
    std::u16string Focused() {
        RCPtr<LControl> focus = mWindow->GetFocusControl();
        // Empty when no control has the focus.
        return focus ? focus->GetName().GetString() : u"";
    }

    RCPtr<LControl> top;
};

// A panel that holds nothing the focus could go to takes the focus itself and holds it: its
// has-focus bit, its parent's contains-focus bit, the window's focus control. One marked not
// focusable in the skin never does.
TEST_F(PanelTest, APanelWithoutFocusableChildrenTakesAndHoldsTheFocus) {
    const RCPtr<LControl> inner = Find(top, u"Inner");
    // While C or D can take the focus, Inner refuses it; disabling C and hiding D removes both,
    // and only then can Inner take it.
    EXPECT_FALSE(inner->CanTakeFocus()) << "its controls take the focus";
    Find(top, u"Inner/C")->SetEnabled(false);
    Find(top, u"Inner/D")->SetVisible(false);
    EXPECT_TRUE(inner->CanTakeFocus());
    EXPECT_EQ(inner->SetFocus(true), S_OK);
    EXPECT_EQ(inner->SetFocus(true), S_OK) << "asked again, it keeps it";
    EXPECT_EQ(mWindow->GetFocusControl().Get(), inner.Get());
    // The masks show the two conditions apart: Inner has only kHasFocus, Top only kContainsFocus,
    // and A neither.
    EXPECT_EQ(inner->GetConditions() & (LControl::kHasFocus | LControl::kContainsFocus), LControl::kHasFocus);
    EXPECT_EQ(top->GetConditions() & (LControl::kHasFocus | LControl::kContainsFocus),
              LControl::kContainsFocus);
    EXPECT_EQ(Find(top, u"A")->GetConditions() & (LControl::kHasFocus | LControl::kContainsFocus), 0u);
    // An idle pass leaves the focus on Inner.
    mWindow->SendIdle();
    EXPECT_EQ(mWindow->GetFocusControl().Get(), inner.Get());
    EXPECT_TRUE(inner->HasFocus());

    const RCPtr<LControl> view = Find(top, u"View");
    Find(top, u"View/Far")->SetVisible(false);
    // Once Far is hidden, View holds nothing focusable, yet its tab stop of -1 still keeps it from
    // the focus, and its SetFocus leaves Inner focused.
    EXPECT_FALSE(view->CanTakeFocus()) << "a negative tab stop";
    view->SetFocus(true);
    EXPECT_FALSE(view->HasFocus());
    EXPECT_EQ(mWindow->GetFocusControl().Get(), inner.Get());
}

TEST_F(PanelTest, TabLeavesANestedPanelAtEitherEndAndCtrlTabGoesStraightUp) {
    // Stops from the skin: A (1), then Inner (2) holding C (1) and D (2), then B (3); Caption is a
    // label and View has -1, so neither is a stop.
    EXPECT_EQ(Focused(), u"A");
    Tab(0);
    EXPECT_EQ(Focused(), u"C");
    Tab(0);
    EXPECT_EQ(Focused(), u"D");
    Tab(0);
    // D is Inner's last stop, so Tab passes on to Top, which moves to B.
    EXPECT_EQ(Focused(), u"B") << "past the nested panel's last child";
    Tab(KeyCode::kShift);
    EXPECT_EQ(Focused(), u"D");
    Tab(KeyCode::kShift);
    // Shift+Tab goes from D to C, then from C out of Inner back to A.
    Tab(KeyCode::kShift);
    EXPECT_EQ(Focused(), u"A") << "before the nested panel's first child";
    Tab(0);
    // Tab first moves to C; Ctrl+Tab from C leaves the focus there.
    Tab(KeyCode::kCtrl);
    EXPECT_EQ(Focused(), u"C") << "Ctrl+Tab never moves the focus inside a panel";
    // The top panel wraps.
    Tab(KeyCode::kShift);
    // From C, Shift+Tab goes to A, and Shift+Tab from A wraps round to the last stop, B.
    Tab(KeyCode::kShift);
    EXPECT_EQ(Focused(), u"B");
}

// With A and B hidden, the nested panel holds the only stops: Tab past its last one comes round
// to its first, Shift+Tab past its first to its last.
TEST_F(PanelTest, TabWrapsInsideTheOnlyPanelLeftWithStops) {
    Find(top, u"A")->SetVisible(false);
    Find(top, u"B")->SetVisible(false);
    ASSERT_EQ(Find(top, u"Inner/D")->SetFocus(true), S_OK);
    // From D, Tab finds no later stop in Inner or Top and comes round to C; from C, Shift+Tab goes
    // back to D.
    Tab(0);
    EXPECT_EQ(Focused(), u"C");
    Tab(KeyCode::kShift);
    EXPECT_EQ(Focused(), u"D");
    Tab(KeyCode::kCtrl);
    EXPECT_EQ(Focused(), u"D") << "Ctrl+Tab still moves nothing";
}

TEST_F(PanelTest, APanelWithNothingElseToFocusPassesTabOn) {
    Tab(0);
    ASSERT_EQ(Focused(), u"C");
    // With D hidden, C is Inner's only stop, so Tab from C leaves Inner for B.
    Find(top, u"Inner/D")->SetVisible(false);
    Tab(0);
    EXPECT_EQ(Focused(), u"B");
    // With every child disabled or hidden the panel takes the focus itself.
    Find(top, u"Inner/C")->SetEnabled(false);
    // From B, Shift+Tab reaches Inner, which now has no enabled, visible child and takes the focus
    // itself.
    Tab(KeyCode::kShift);
    EXPECT_EQ(Focused(), u"Inner");
    RCPtr<LPanel> inner = Find(top, u"Inner");
    EXPECT_TRUE(inner->HasPanelHandler());
    EXPECT_FALSE(RCPtr<LPanel>(top)->HasPanelHandler()) << "a top-level panel has no parent to listen to";
}

TEST_F(PanelTest, LabelsNeverTakeTheFocusAndShowCutTextAsTheirToolTip) {
    RCPtr<LControl> caption = Find(top, u"Caption");
    // The label is not focusable even though the skin gives it a TabStop of 4.
    EXPECT_TRUE(caption->IsNotFocusable());
    EXPECT_FALSE(caption->CanTakeFocus());
    EXPECT_EQ(caption->GetToolTipText(), u"");
    caption->SetText(u"Cutoff");
    // "Cutoff" fits the 60-wide label, so there is no tooltip; the longer text is clipped and
    // becomes the whole tooltip.
    EXPECT_FALSE(caption->IsTextClipped());
    EXPECT_EQ(caption->GetToolTipText(), u"");
    const WString longText(u"Filter envelope release velocity");
    caption->SetText(longText);
    EXPECT_TRUE(caption->IsTextClipped());
    EXPECT_EQ(std::u16string(caption->GetToolTipText().GetString()), longText.GetString());
}

TEST_F(PanelTest, AutoClientExtentFollowsTheChildrenAndLimitsTheScrollRange) {
    RCPtr<LScrollView> view = Find(top, u"View");
    // The extent reaches Far's far edges, 150 + 20 = 170 across and 250 + 30 = 280 down; both axes
    // are on, since "True" and " true" both parse as true.
    EXPECT_EQ(view->GetClientExtent(), (PointT<double>{170, 280}));
    RectT<double> range;
    view->GetScrollRange(range, nullptr);
    // The range is the extent less the 100 x 100 view: 170 - 100 = 70 and 280 - 100 = 180.
    EXPECT_EQ(range, (RectT<double>{0, 0, 70, 180}));
    RCPtr<NotificationRecorder> extents = NotificationRecorder::Create(view, {u"NID_CLIENT_EXTENT_CHANGE"});
    EXPECT_EQ(view->SetClientExtent({170, 280}), 1);
    // 170 + 1e-15 rounds to exactly 170 as a double, because doubles near 170 lie about 2.8e-14
    // apart, so both calls set the extent it already has, return 1 and send no notification.
    EXPECT_EQ(view->SetClientExtent({170 + 1e-15, 280}), 1);
    EXPECT_EQ(extents->GetNames().size(), 0u);
    // Moving the child grows the extent once.
    LLayoutDescriptor::Placement placement;
    LLayoutDescriptor::Size size;
    RCPtr<LControl> far = Find(top, u"View/Far");
    // Placement 1 is the axis that moves Far down, as the new extent shows: 300 + 30 = 330, with
    // one notification.
    far->GetPlacement(1, placement, size);
    placement.offset = 300;
    far->SetPlacement(1, placement, size);
    EXPECT_EQ(view->GetClientExtent(), (PointT<double>{170, 330}));
    EXPECT_EQ(extents->GetNames().size(), 1u);
    // A view without auto extent keeps (0, 0) and scrolls without limit.
    RCPtr<LScrollView> inner = Find(top, u"Inner");
    EXPECT_EQ(inner->GetClientExtent(), (PointT<double>{0, 0}));
    inner->GetScrollRange(range, nullptr);
    // The width is 2 to the power 52.
    EXPECT_EQ(range.width, 4503599627370496.0);
}

}  // namespace
}  // namespace QV
