/*
 * Checks how a control's look list maps indices to looks, how look weights pick the current look,
 * and how fonts pass from a parent to its children. The skin comes from an inline string. Before
 * each test the fixture loads that skin and creates the Main panel in the test window. Tests reach
 * controls by slash-separated paths below Main. FontOf turns a control's font into a face, size
 * and style string, so a whole font state compares as one value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RIZozivirod/ControlBase/Control.h"
#include "RIZozivirod/ControlBase/Look.h"
#include "RIZozivirod/Utilities/Graphics/Font.h"
#include "UITestSupport/ControlTestFixture.h"

namespace QV {
namespace {

// The Gap look list has three slots but fills only 0 and 2, so slot 1 stays empty. Value asks for
// half its inherited size, while Own names its own face and size.
const char* const kStateLooksSkin = R"(
<Colorizers><Colorizer Name="Red" ColorType="SolidFill" Color="0xFFFF0000"/></Colorizers>
<Parts><Part Name="Red" Width="4" Height="4" ResizeType="Stretch" ColorizerName="Red"/></Parts>
<Looks><Look Name="Red"><ClientPart Name="Red" OffsetLeft="2" OffsetTop="3" OffsetRight="-2" OffsetBottom="-3"/>
  </Look></Looks>
<LookLists><LookList Name="Gap" NumLooks="3"><Look Name="Red" Index="0"/><Look Name="Red" Index="2"/></LookList>
</LookLists>
<Skin Name="Default">
  <SubControl Class="Framework.Panel" Name="Main" FontName="DejaVu Sans" FontSize="11" XSizeToControl="Client"
      XSizeRel="1" XSizeAbs="0" YSizeToControl="Client" YSizeRel="1" YSizeAbs="0"><Skin Name="s"/>
    <SubControl Class="Test.Control" Name="Looks" XSizeAbs="40" YSizeAbs="30"><Skin Name="s" LookList="Gap"/>
      </SubControl>
    <SubControl Class="Framework.Panel" Name="Group" FontInheritsFromParent="True" FontStyle="1" YPositionAbs="40"
        XSizeAbs="100" YSizeAbs="100"><Skin Name="s"/>
      <SubControl Class="Test.Control" Name="Value" FontInheritsFromParent="True" FontSize="0.5"
          FontSizeIsRelative="True" XSizeAbs="40" YSizeAbs="20"><Skin Name="s"/></SubControl>
      <SubControl Class="Test.Control" Name="Own" FontName="DejaVu Serif" FontSize="8" XSizeAbs="40" YSizeAbs="20">
        <Skin Name="s"/></SubControl>
    </SubControl>
  </SubControl></Skin>)";

class ControlLooksTest : public ControlTestFixture {
protected:
    // CreateInWindow must follow LoadSkin because Main and its children come from that skin. The
    // ASSERT ends the test early if creation fails.
    void SetUp() override {
        ControlTestFixture::SetUp();
        LoadSkin(kStateLooksSkin);
        main = CreateInWindow(u"Main");
        ASSERT_TRUE(main);
    }
    void TearDown() override {
        main = nullptr;
        ControlTestFixture::TearDown();
    }
    // %g keeps sizes short: 11 prints as 11 and half of it as 5.5, matching the strings the tests
    // expect.
    static std::u16string FontOf(const RCPtr<LControl>& control) {
        const RCPtr<LFont>& font = control->GetFont();
        return std::u16string(font->GetFace().GetString()) + u" " +
               std::u16string(WString::Format(u"%g", static_cast<double>(font->GetSize())).GetString()) +
               u" " + std::u16string(WString::Format(u"%d", font->GetStyle()).GetString());
    }

    RCPtr<LControl> main;
};

TEST_F(ControlLooksTest, LookIndicesFollowTheLookListAndFallBackToTheCurrentLook) {
    RCPtr<LControl> control = Find(main, u"Looks");
    ASSERT_EQ(control->GetLookCount(), 3u);
    // Slot 1 holds no look, so GetLook returns null for it. An index past the three slots, such as
    // 7, yields the current look instead.
    EXPECT_EQ(control->GetLook(1), nullptr);
    EXPECT_EQ(control->GetLook(7), control->GetLook(0)) << "look 0 is selected at creation";
    EXPECT_EQ(control->SelectLook(2), S_OK);
    EXPECT_EQ(control->GetCurrentLookIndex(), 2);
    EXPECT_EQ(control->GetLook(-1), control->GetLook(2));
    // The client part is inset by 2 and 3 within a 40 x 30 frame. That gives a rect from (2, 3)
    // that is 40 - 2 - 2 = 36 wide and 30 - 3 - 3 = 24 high.
    EXPECT_EQ(control->GetClientRect(-1), (RectT<double>{2, 3, 36, 24}));
    EXPECT_EQ(control->GetLook(2)->GetSize(), (PointT<int32_t>{40, 30})) << "looks follow the frame";

    // (1, 1) lies in the inset outside the client part, where the look paints nothing. Its colour
    // there has zero alpha, which IsTransparentAt also reports.
    EXPECT_EQ(control->GetLookColorAt({1, 1}, 2), 0x00FFFFFFu);
    EXPECT_EQ(control->GetLookColorAt({5, 5}, 2), 0xFFFF0000u);
    EXPECT_TRUE(control->IsTransparentAt({1, 1}));
    EXPECT_FALSE(control->IsTransparentAt({5, 5}));
    control->SetLookWeight(2, 0.0f, false);
    EXPECT_TRUE(control->IsTransparentAt({5, 5})) << "no weighted look";

    mWindow->ClearInvalidated();
    // Setting no image on look 0 returns 1 and invalidates nothing, while the same call on the
    // empty slot 1 fails.
    EXPECT_EQ(control->SetLookImage(nullptr, 0, 0, 0), 1);
    EXPECT_EQ(control->SetLookImage(nullptr, 0, 1, 0), E_FAIL);
    EXPECT_TRUE(mWindow->GetInvalidated().empty());
    EXPECT_EQ(control->SetLookDescriptor(nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(control->SetLookRegionExcluding(0, 1), E_INVALIDARG);
}

TEST_F(ControlLooksTest, TheCurrentLookFollowsEveryChangeOfWeightsAndLooks) {
    RCPtr<LControl> control = Find(main, u"Looks");
    struct Step {
        int32_t look;
        float weight;
        bool exclusive;
        int32_t current;
    };
    // Each row sets one weight, then gives the current index expected after it. Zeroing the
    // current look falls back to one still weighted, and -1 means no look holds weight.
    const Step steps[] = {
        {2, 1.0f, true, 2},  {0, 0.5f, false, 0},  {1, 1.0f, false, 0},  // an empty entry never counts
        {0, 0.0f, false, 2}, {2, 0.0f, false, -1}, {0, 1.0f, true, 0},
    };
    for (const Step& step : steps) {
        control->SetLookWeight(step.look, step.weight, step.exclusive);
        EXPECT_EQ(control->GetCurrentLookIndex(), step.current) << step.look << " " << step.weight;
    }
    control->SetLookWeight(0, 0.0f, false);
    EXPECT_EQ(control->GetLook(-1), control->GetLook(0)) << "no current look: the first one there is";
    // A look built from look 2's descriptor has the same client insets. Once it is current, the
    // client rect therefore matches the first test's.
    RCPtr<LLook> added = LLook::Create(control->GetLook(2)->GetDescriptor(), false);
    const int32_t index = control->AddLook(added);
    control->SetLookWeight(index, 1.0f, true);
    EXPECT_EQ(control->GetCurrentLookIndex(), index);
    EXPECT_EQ(control->GetLook(-1), added.Get());
    EXPECT_EQ(control->GetClientRect(-1), (RectT<double>{2, 3, 36, 24}));
}

TEST_F(ControlLooksTest, InheritedFontsFollowTheirParentDownTheTree) {
    RCPtr<LControl> group = Find(main, u"Group");
    RCPtr<LControl> value = Find(main, u"Group/Value");
    RCPtr<LControl> own = Find(main, u"Group/Own");
    // Group inherits Main's face and size but sets style 1. Value inherits from Group and halves
    // its size: 11 x 0.5 = 5.5. Own keeps its own font.
    EXPECT_EQ(FontOf(main), u"DejaVu Sans 11 0");
    EXPECT_EQ(FontOf(group), u"DejaVu Sans 11 1");
    EXPECT_EQ(FontOf(value), u"DejaVu Sans 5.5 1");
    EXPECT_EQ(FontOf(own), u"DejaVu Serif 8 0");

    EXPECT_EQ(main->SetFont(LFont::GetFont(u"DejaVu Sans", 14, 0)), S_OK);
    // Setting the font that is already in place returns 1 rather than S_OK.
    EXPECT_EQ(main->SetFont(LFont::GetFont(u"DejaVu Sans", 14, 0)), 1);
    EXPECT_EQ(main->SetFont(nullptr), E_INVALIDARG);
    EXPECT_EQ(FontOf(group), u"DejaVu Sans 14 1");
    // The new size flows down: 14 for Group and 14 x 0.5 = 7 for Value, while Own is left as it
    // was.
    EXPECT_EQ(FontOf(value), u"DejaVu Sans 7 1");
    EXPECT_EQ(FontOf(own), u"DejaVu Serif 8 0");
}

// Walks the tree depth-first in creation order and expects UpdateLayout to return 1 for every
// control, the value the message reads as nothing having moved.
void ExpectLaidOut(const RCPtr<LControl>& control) {
    EXPECT_EQ(control->UpdateLayout(), 1)
        << "moved when laid out again: " << NString(control->GetName()).GetString();
    for (uint32_t i = 0; i < control->GetChildren().GetCount(); ++i) {
        ExpectLaidOut(control->GetChildren().GetAt(i, LControl::kOrderCreation));
    }
}

TEST_F(ControlLooksTest, FontsCountFromTheFirstLayoutOnAndRepaintWhenTheyChange) {
    // The fonts the skin gives while a control is made are laid out with it once: nothing in the
    // new tree moves when laid out again.
    ExpectLaidOut(main);
    RCPtr<LControl> own = Find(main, u"Group/Own");
    const PointT<double> at = own->GetRectInWindow();
    mWindow->ClearInvalidated();
    EXPECT_EQ(own->SetFont(LFont::GetFont(u"DejaVu Sans", 12, 0)), S_OK);
    // Changing Own's font invalidates its 40 x 20 frame at its window position, truncated to whole
    // pixels.
    EXPECT_EQ(
        mWindow->GetInvalidated(),
        (std::vector<RectT<int32_t>>{{static_cast<int32_t>(at.x), static_cast<int32_t>(at.y), 40, 20}}));
    ExpectLaidOut(main);
}

}  // namespace
}  // namespace QV
