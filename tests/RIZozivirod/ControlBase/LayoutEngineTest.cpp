/*
 * Tests the layout engine's free functions. ComputeFrame places a control from its layout
 * descriptor relative to a parent's client area, named siblings, a scroll offset or the screen.
 * ApplyMinimumSize and ApplyMaximumSize grow or shrink a size around its anchor, and Near and
 * SnapRect round to whole pixels. The engine sees controls only through ILayoutControl, so
 * TestControl hands it frames, children and looks set directly by each test. In the cases shown, a
 * non-self size reference names an edge, and the engine spreads the distance from the position to
 * that edge according to the anchor.
 */
#include "RIZozivirod/ControlBase/LayoutEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RIZozivirod/ControlBase/ControlFactory.h"
#include "RIZozivirod/ControlBase/Look.h"
#include "UITestSupport/FixedWidthMeasurer.h"
#include "UITestSupport/TestApplicationServices.h"

namespace QV {
namespace {

using LayoutEngine::ApplyMaximumSize;
using LayoutEngine::ApplyMinimumSize;
using LayoutEngine::ComputeFrame;
using LayoutEngine::SnapRect;

// A control as the engine sees it: a frame, a scroll offset, a client rectangle, children and
// a look, all set by the test.
struct TestControl : ILayoutControl {
    WString name;
    RectT<double> frame;
    PointT<double> scroll;
    RectT<double> client{0, 0, -1, -1};  // the whole frame unless set
    // Each control starts with its own fresh descriptor, which tests edit in place.
    RCPtr<LLayoutDescriptor> layout = LLayoutDescriptor::Create();
    // Not owned; tests point these at local controls declared before the calls that read them.
    std::vector<TestControl*> children;
    // Null unless a test sets one; only the label tests do.
    RCPtr<LLook> look;

    RectT<double> GetLayoutFrame() const override { return frame; }
    PointT<double> GetLayoutScrollOffset() const override { return scroll; }
    RectT<double> GetLayoutClientRect() const override {
        // A negative width marks the client rectangle as unset, and the whole frame then serves as
        // the client, placed at the origin.
        return client.width < 0 ? RectT<double>{0, 0, frame.width, frame.height} : client;
    }
    const LLayoutDescriptor* GetLayoutDescriptor() const override { return layout.Get(); }
    uint32_t GetLayoutChildCount() const override { return static_cast<uint32_t>(children.size()); }
    const ILayoutControl* GetLayoutChild(uint32_t index) const override { return children[index]; }
    // Searches from the last child backwards, so when two children share a name the later one is
    // found.
    const ILayoutControl* FindLayoutChild(const WString& childName) const override {
        for (auto at = children.rbegin(); at != children.rend(); ++at) {
            if ((*at)->name == childName) {
                return *at;
            }
        }
        return nullptr;
    }
    LLook* GetLayoutLook() const override { return look.Get(); }
};

// Runs ComputeFrame with a fixed screen of 0, 0, 1920, 1080, a window size of 800 by 600 and a
// base point of 5, 7, and fails the test unless it returns S_OK.
RectT<double> Frame(const LLayoutDescriptor& layout, const ILayoutControl* parent) {
    RectT<double> frame{-1, -1, -1, -1};
    EXPECT_EQ(ComputeFrame(&layout, parent, {0, 0, 1920, 1080}, {800, 600}, {5, 7}, frame), S_OK);
    return frame;
}

TEST(LayoutEngineTest, NearAndSnapMakeEdgesWhole) {
    // Near rounds halves away from zero on both sides of zero.
    EXPECT_EQ(LayoutEngine::Near(2.5), 3.0);
    EXPECT_EQ(LayoutEngine::Near(-2.5), -3.0);
    EXPECT_EQ(LayoutEngine::Near(-2.4), -2.0);
    RectT<double> rect{10.4, -0.5, 10.4, 1.0};
    // SnapRect rounds the near and far edges, not the size: x 10.4 becomes 10 and y -0.5 becomes
    // -1, so the width is 21 - 10 = 11 and the height is 1 - (-1) = 2.
    SnapRect(rect);
    EXPECT_EQ(rect, (RectT<double>{10, -1, 11, 2}));  // far edges 20.8 and 0.5 become 21 and 1
}

TEST(LayoutEngineTest, WorkedExamplesAnchorsAndReferences) {
    TestControl parent;
    parent.frame = {0, 0, 220, 100};
    // Results come out in client coordinates: the client origin at 10, 5 counts as 0, and its
    // width of 200 is what kClient measures against.
    parent.client = {10, 5, 200, 90};
    TestControl dec, inc;
    dec.name = u"dec";
    dec.frame = {0, 0, 18, 18};
    inc.name = u"inc";
    inc.frame = {182, 0, 18, 18};
    parent.children = {&dec, &inc};

    // A button at the client's right edge: anchor 1 puts its far edge on the position.
    const RCPtr<LLayoutDescriptor> held = LLayoutDescriptor::Create();
    LLayoutDescriptor& button = *held;
    button.xPlacement.factor = 1;
    button.xPlacement.anchor = 1;
    button.xSize.offset = 18;
    // Factor 1 of the 200-wide client puts the position at 200; with anchor 1 and the 18-pixel
    // size, x is 200 - 18 = 182.
    EXPECT_EQ(Frame(button, &parent).x, 182.0);
    EXPECT_EQ(Frame(button, &parent).width, 18.0);

    // A channel between the "dec" and "inc" buttons.
    RCPtr<LLayoutDescriptor> channel = LLayoutDescriptor::Create();
    channel->xPlacement.reference = PlacementReference::kNamed;
    channel->xPlacement.referenceName = u"dec";
    channel->xPlacement.factor = 1;
    channel->xSize.reference = SizeReference::kNamed;
    channel->xSize.referenceName = u"inc";
    channel->xSize.factor = 0;
    channel->xSize.offset = 0;
    // The position is dec's far edge at 0 + 18, and the size edge is inc's near edge at 182, so
    // the width is 182 - 18 = 164. Y and height keep the defaults of 0 and 40.
    EXPECT_EQ(Frame(*channel, &parent), (RectT<double>{18, 0, 164, 40}));

    // For kSelf the size offset is the width itself, and a negative one gives 0. For the other
    // references the width follows the distance from the position to the size edge. With anchor a
    // and the edge after the position, the width is distance / (1 - a). With anchor 1 and the edge
    // before it, the frame runs from the edge to the position. With anchor 0 and the edge at or
    // before the position, the width is 0. For example, position 100 and edge 200 with anchor 0.5
    // give width 100 / 0.5 = 200 and x = 100 - 0.5 × 200 = 0.
    const struct {
        const char* what;
        float anchor;
        SizeReference size;
        float sizeFactor;
        double sizeOffset;
        PlacementReference place;
        float placeFactor;
        double placeOffset;
        RectT<double> expected;  // x and width only
    } cases[] = {
        {"fresh layout", 0, SizeReference::kSelf, 0, 16, PlacementReference::kClient, 0, 0, {0, 0, 16, 0}},
        {"negative self size",
         0,
         SizeReference::kSelf,
         0,
         -5,
         PlacementReference::kClient,
         0,
         0,
         {0, 0, 0, 0}},
        {"parent frame starts before the client",
         0,
         SizeReference::kParent,
         1,
         0,
         PlacementReference::kParent,
         0,
         0,
         {-10, 0, 220, 0}},
        {"centred on the client",
         0.5f,
         SizeReference::kSelf,
         0,
         40,
         PlacementReference::kClient,
         0.5f,
         0,
         {80, 0, 40, 0}},
        {"anchor 1, far edge before the position",
         1,
         SizeReference::kClient,
         0,
         50,
         PlacementReference::kClient,
         0,
         150,
         {50, 0, 100, 0}},
        {"far edge on the position",
         0,
         SizeReference::kClient,
         0,
         30,
         PlacementReference::kClient,
         0,
         30,
         {30, 0, 0, 0}},
        {"far edge before the position with anchor 0",
         0,
         SizeReference::kClient,
         0,
         10,
         PlacementReference::kClient,
         0,
         30,
         {30, 0, 0, 0}},
        {"half anchored span",
         0.5f,
         SizeReference::kClient,
         1,
         0,
         PlacementReference::kClient,
         0,
         100,
         {0, 0, 200, 0}},
        {"missing name measures from 0",
         0,
         SizeReference::kNamed,
         1,
         0,
         PlacementReference::kClient,
         0,
         5,
         {5, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RCPtr<LLayoutDescriptor> layout = LLayoutDescriptor::Create();
        layout->xPlacement.anchor = c.anchor;
        layout->xPlacement.reference = c.place;
        layout->xPlacement.factor = c.placeFactor;
        layout->xPlacement.offset = c.placeOffset;
        layout->xSize.reference = c.size;
        // Only the kNamed case reads this name, and no child of the parent has it.
        layout->xSize.referenceName = u"nobody";
        layout->xSize.factor = c.sizeFactor;
        layout->xSize.offset = c.sizeOffset;
        const RectT<double> frame = Frame(*layout, &parent);
        EXPECT_EQ(frame.x, c.expected.x);
        EXPECT_EQ(frame.width, c.expected.width);
    }
    RectT<double> untouched{1, 2, 3, 4};
    // A null descriptor gives E_INVALIDARG, and the output frame is left as it was.
    EXPECT_EQ(ComputeFrame(nullptr, &parent, {}, {}, {}, untouched), E_INVALIDARG);
    EXPECT_EQ(untouched, (RectT<double>{1, 2, 3, 4}));
}

TEST(LayoutEngineTest, DockingScrollingAndTopLevelFrames) {
    TestControl parent;
    parent.frame = {0, 0, 200, 100};
    // The parent's content is scrolled 30 across and 12 down; a docked axis is placed where it
    // shows in the view.
    parent.scroll = {30, 12};
    TestControl docked;
    docked.name = u"bar";
    docked.frame = {150, 0, 20, 100};
    docked.layout->xDocked = true;
    parent.children = {&docked};

    RCPtr<LLayoutDescriptor> layout = LLayoutDescriptor::Create();
    layout->xPlacement.offset = 10;
    layout->yPlacement.offset = 10;
    // Undocked, the offsets give the position directly, with the default size of 16 by 40.
    EXPECT_EQ(Frame(*layout, &parent), (RectT<double>{10, 10, 16, 40}));
    layout->xDocked = true;
    // Docking x adds the horizontal scroll, 10 + 30 = 40. Y is not docked, so it stays at 10 and
    // the vertical scroll of 12 is not added.
    EXPECT_EQ(Frame(*layout, &parent), (RectT<double>{40, 10, 16, 40}));  // stays in view

    // A docked sibling is measured where it shows, not where it lies.
    RCPtr<LLayoutDescriptor> beside = LLayoutDescriptor::Create();
    beside->xPlacement.reference = PlacementReference::kNamed;
    beside->xPlacement.referenceName = u"bar";
    // bar lies at 150 but is docked, so it is measured at 150 - 30 = 120.
    EXPECT_EQ(Frame(*beside, &parent).x, 120.0);

    // A top-level window: the screen is the parent frame, the window the client, the base
    // point the named origin.
    RCPtr<LLayoutDescriptor> window = LLayoutDescriptor::Create();
    window->xPlacement.reference = PlacementReference::kParent;
    window->xPlacement.factor = 0.5f;
    window->xPlacement.anchor = 0.5f;
    window->xSize.offset = 1200;
    window->yPlacement.reference = PlacementReference::kNamed;
    window->yPlacement.referenceName = u"anything";
    window->ySize.reference = SizeReference::kClient;
    window->ySize.factor = 1;
    window->ySize.offset = 0;
    // For x, half the 1920 screen width is 960, and subtracting half of the 1200 width gives 360.
    // For y, the named origin is the base point's 7, and the height reaches the far edge of the
    // 600-high window, so it is 600 - 7 = 593.
    EXPECT_EQ(Frame(*window, nullptr), (RectT<double>{360, 7, 1200, 593}));
}

TEST(LayoutEngineTest, MinimumAndMaximumSizes) {
    TestControl control;
    control.frame = {0, 0, 100, 50};
    // These limits are set on the control's own descriptor, so the two Apply functions read them
    // through the control.
    LLayoutDescriptor& layout = *control.layout;
    layout.xMinimum.offset = 120;
    layout.xPlacement.anchor = 0.5f;
    layout.yMaximum.offset = 30;
    layout.yPlacement.anchor = 1;
    PointT<double> p{10, 20};
    PointT<double> s{100, 50};
    // S_FALSE reports a change. Widening 100 to 120 around anchor 0.5 moves x left by half of the
    // added 20, from 10 to 0.
    EXPECT_EQ(ApplyMinimumSize(control, p, s), S_FALSE);
    EXPECT_EQ(p, (PointT<double>{0, 20}));  // the anchored centre stays
    EXPECT_EQ(s, (PointT<double>{120, 50}));
    // Cutting the height from 50 to 30 with anchor 1 moves y down by the 20 removed, from 20 to
    // 40.
    EXPECT_EQ(ApplyMaximumSize(control, p, s), S_FALSE);
    EXPECT_EQ(p, (PointT<double>{0, 40}));  // the anchored bottom stays
    EXPECT_EQ(s, (PointT<double>{120, 30}));
    // A second pass finds both limits already met, so each call returns S_OK.
    EXPECT_EQ(ApplyMinimumSize(control, p, s), S_OK);
    EXPECT_EQ(ApplyMaximumSize(control, p, s), S_OK);

    // A minimum named after a child reaches the child's far edge; "Children" covers them all
    // and adds the look's non-client margin.
    TestControl a, b;
    a.name = u"a";
    a.frame = {5, 0, 30, 10};
    b.name = u"b";
    b.frame = {50, 40, 70, 20};
    TestControl parent;
    parent.frame = {0, 0, 40, 40};
    parent.children = {&a, &b};
    // Child frames count from the control's position: b's far edge is at 100 + 50 + 70, and with
    // the offset of 4 the edge is 124 past the position of 100.
    parent.layout->xMinimum = {LimitReference::kNamed, u"b", 1.0f, 4};
    // With factor 1, "Children" spans every child: a covers 0 to 10 and b covers 40 to 60, so the
    // height becomes 60. This parent has no look, and the expected 60 includes no margin.
    parent.layout->yMinimum = {LimitReference::kNamed, u"Children", 1.0f, 0};
    p = {100, 100};
    s = {40, 40};
    EXPECT_EQ(ApplyMinimumSize(parent, p, s), S_FALSE);
    EXPECT_EQ(p, (PointT<double>{100, 100}));
    EXPECT_EQ(s, (PointT<double>{124, 60}));  // 50 + 70 + 4; the box 0 .. 60

    // Without children nothing changes; an edge the anchor cannot reach is an error.
    TestControl lonely;
    lonely.layout->xMinimum = {LimitReference::kNamed, u"Children", 1.0f, 0};
    p = {0, 0};
    s = {10, 10};
    // With no children there is no box to reach, so the size stays as it is.
    EXPECT_EQ(ApplyMinimumSize(lonely, p, s), S_OK);
    // Factor 0 takes a's near edge at 100 + 5 = 105, which the 40-wide control placed at 100
    // already reaches.
    parent.layout->xMinimum = {LimitReference::kNamed, u"a", 0.0f, 0};
    parent.layout->yMinimum = {};
    p = {100, 100};
    s = {40, 40};
    EXPECT_EQ(ApplyMinimumSize(parent, p, s), S_OK);  // the edge (105) lies inside the control
    // An edge before the position cannot be reached with anchor 0.
    parent.layout->xMinimum = {LimitReference::kNamed, u"a", 0.0f, -200};
    p = {100, 100};
    // The edge at 100 + 5 - 200 = -95 lies before the position of 100, so the call returns E_FAIL
    // and leaves p and s unchanged.
    EXPECT_EQ(ApplyMinimumSize(parent, p, s), E_FAIL);
    EXPECT_EQ(p, (PointT<double>{100, 100}));
    EXPECT_EQ(s, (PointT<double>{40, 40}));
}

TEST(LayoutEngineTest, LabelsGrowWithTheirText) {
    // The test measurer is set as the measuring renderer, so the text widths the expectations rely
    // on, such as the 90 below, come from it.
    ScopedTestApplicationServices services;
    RCPtr<::TestSupport::FixedWidthMeasurer> measurer{new ::TestSupport::FixedWidthMeasurer()};
    services->measuringRenderer = measurer;
    RCPtr<LControlFactory> factory = LControlFactory::Create(u"App");
    // Label's text rectangle runs from 4 to half the control's width and covers the full height.
    // Fixed's runs from the centre to 40 past it and from 0 to 20, so its size never follows the
    // control's.
    const std::string xml =
        R"(<D><Colorizers><Colorizer Name="T" ColorType="SolidFill" Color="0xFFFFFFFF"/></Colorizers>
      <Parts><Part Name="T" Width="1" Height="1" ResizeType="Stretch" ColorizerName="T"/></Parts>
      <Looks><Look Name="Label"><TextProperties TextLeftRel="0" TextLeftAbs="4" TextRightRel="0.5" TextRightAbs="0"
        TextHAlign="0" TextTopRel="0" TextTopAbs="0" TextBottomRel="1" TextBottomAbs="0" TextVAlign="0"
        TextForegroundPart="T"/></Look>
      <Look Name="Fixed"><TextProperties TextLeftRel="0.5" TextLeftAbs="0" TextRightRel="0.5" TextRightAbs="40"
        TextHAlign="0" TextTopRel="0" TextTopAbs="0" TextBottomRel="0" TextBottomAbs="20" TextVAlign="0"
        TextForegroundPart="T"/></Look></Looks></D>)";
    // If parsing fails the test stops here, since FindLook below needs the parsed looks.
    ASSERT_EQ(factory->ParseXml(xml.c_str(), static_cast<int32_t>(xml.size())), S_OK);

    TestControl label;
    label.frame = {0, 0, 40, 20};
    label.look = LLook::Create(factory->FindLook(u"Label"), false);
    label.look->SetFont(LFont::GetFont(u"DejaVu Sans", 9.0f, 0));
    label.look->SetSize({40, 20});
    label.look->SetText(u"ABCD EFGH");  // 90 wide
    // kExpand on both axes lets the minimum size grow so the text fits.
    label.layout->xTextOverflow = TextOverflow::kExpand;
    label.layout->yTextOverflow = TextOverflow::kExpand;

    // The text rectangle is 16 wide at 40 and takes half of any growth: 74 / 0.5 more.
    PointT<double> p{0, 0};
    PointT<double> s{40, 20};
    // 16 + 0.5 × 148 = 90, so the width grows by 148 to 188, and the text fits on one line without
    // wrapping.
    EXPECT_EQ(ApplyMinimumSize(label, p, s), S_FALSE);
    EXPECT_EQ(s, (PointT<double>{188, 20}));
    EXPECT_FALSE(label.look->GetTextBlock()->GetWrap());

    // With a maximum of 120 it stops there and wraps: in 56 pixels the text takes two lines.
    label.layout->xMaximum.offset = 120;
    s = {40, 20};
    EXPECT_EQ(ApplyMinimumSize(label, p, s), S_FALSE);
    // At a width of 120 the text rectangle is 60 - 4 = 56 wide, less than 90, so the text wraps;
    // the rectangle spans the full height, which grows to 40.
    EXPECT_EQ(s, (PointT<double>{120, 40}));
    EXPECT_TRUE(label.look->GetTextBlock()->GetWrap());

    // A text rectangle that does not grow with the control cannot make room: no growth.
    TestControl fixed;
    fixed.look = LLook::Create(factory->FindLook(u"Fixed"), false);
    fixed.look->SetFont(LFont::GetFont(u"DejaVu Sans", 9.0f, 0));
    fixed.look->SetText(u"ABCDEFGH");
    fixed.layout->xTextOverflow = TextOverflow::kExpand;
    fixed.layout->yTextOverflow = TextOverflow::kExpand;
    // Growing the control would not enlarge Fixed's text rectangle, so ApplyMinimumSize returns
    // S_OK and leaves the size unchanged.
    s = {40, 10};
    EXPECT_EQ(ApplyMinimumSize(fixed, p, s), S_OK);
    EXPECT_EQ(s, (PointT<double>{40, 10}));
}

}  // namespace
}  // namespace QV
