/*
 * Paints a skin-built control tree through a GDI renderer into an image surface and reads the
 * pixels back, and also checks hit testing, invalidation and clip records. ControlPaintingTest
 * registers a paint-counting control class before loading the skin and sizes the window to 200 x
 * 150. It then binds a render target whose pixels Pixel reads after each repaint, and its TearDown
 * checks that no bitmap outlived the test. OpaqueChildrenTest swaps in FillCountingRenderer, which
 * totals the pixels each fill colour covers within the clip, to show which parts of a parent are
 * skipped under opaque children. Window coordinates in the tests add Main's 10-pixel frame to each
 * child's offset.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "RIZozivirod/ControlBase/Control.h"
#include "RIZozivirod/Renderer/AutoClip.h"
#include "RIZozivirod/Renderer/Gdi/GDIRendererTestSupport.h"
#include "UITestSupport/ControlTestFixture.h"

namespace QV {
namespace {

// Same ARGB value as the Gray colorizer, which paints Main's frame strips.
constexpr uint32_t kGray = 0xFF808080;

// A 200 x 150 panel whose client part is inset by 10 pixels, holding a control with two looks
// and a child, an unclipped control reaching past the panel's client area, a child docked on
// both axes, a plain child beside it and a control whose only part is a 10-pixel strip.
const char* const kPaintingSkin = R"(
<Colorizers>
  <Colorizer Name="Red" ColorType="SolidFill" Color="0xFFFF0000"/>
  <Colorizer Name="Blue" ColorType="SolidFill" Color="0xFF0000FF"/>
  <Colorizer Name="Green" ColorType="SolidFill" Color="0xFF00FF00"/>
  <Colorizer Name="Gray" ColorType="SolidFill" Color="0xFF808080"/>
</Colorizers>
<Parts>
  <Part Name="Red" Width="4" Height="4" ResizeType="Stretch" ColorizerName="Red"/>
  <Part Name="Blue" Width="4" Height="4" ResizeType="Stretch" ColorizerName="Blue"/>
  <Part Name="Green" Width="4" Height="4" ResizeType="Stretch" ColorizerName="Green"/>
  <Part Name="Gray" Width="4" Height="4" ResizeType="Stretch" ColorizerName="Gray"/>
</Parts>
<Looks>
  <Look Name="Frame">
    <ClientPart Name="Green" OffsetLeft="10" OffsetTop="10" OffsetRight="-10" OffsetBottom="-10"/>
    <NonClientParts>
      <NonClientPart Name="Gray" OffsetLeft="0" OffsetTop="0" OffsetRight="0" Height="10"/>
      <NonClientPart Name="Gray" OffsetLeft="0" OffsetBottom="0" OffsetRight="0" Height="10"/>
      <NonClientPart Name="Gray" OffsetLeft="0" OffsetTop="0" OffsetBottom="0" Width="10"/>
      <NonClientPart Name="Gray" OffsetRight="0" OffsetTop="0" OffsetBottom="0" Width="10"/>
    </NonClientParts>
  </Look>
  <Look Name="Red"><ClientPart Name="Red" OffsetLeft="0" OffsetTop="0" OffsetRight="0" OffsetBottom="0"/></Look>
  <Look Name="Blue"><ClientPart Name="Blue" OffsetLeft="0" OffsetTop="0" OffsetRight="0" OffsetBottom="0"/></Look>
  <Look Name="Strip"><NonClientParts>
    <NonClientPart Name="Blue" OffsetLeft="0" OffsetTop="0" OffsetBottom="0" Width="10"/></NonClientParts></Look>
</Looks>
<LookLists>
  <LookList Name="Frame" NumLooks="1"><Look Name="Frame" Index="0"/></LookList>
  <LookList Name="Two" NumLooks="2"><Look Name="Red" Index="0"/><Look Name="Blue" Index="1"/></LookList>
  <LookList Name="Red" NumLooks="1"><Look Name="Red" Index="0"/></LookList>
  <LookList Name="Blue" NumLooks="1"><Look Name="Blue" Index="0"/></LookList>
  <LookList Name="Strip" NumLooks="1"><Look Name="Strip" Index="0"/></LookList>
</LookLists>
<Skin Name="Default">
  <SubControl Class="Framework.Panel" Name="Main" XSizeToControl="Client" XSizeRel="1" XSizeAbs="0"
      YSizeToControl="Client" YSizeRel="1" YSizeAbs="0"><Skin Name="s" LookList="Frame"/>
    <SubControl Class="Test.Counter" Name="Weighted" XSizeAbs="40" YSizeAbs="40"><Skin Name="s" LookList="Two"/>
      <SubControl Class="Test.Counter" Name="Inner" XPositionAbs="5" YPositionAbs="5" XSizeAbs="10" YSizeAbs="10">
        <Skin Name="s" LookList="Blue"/></SubControl>
    </SubControl>
    <SubControl Class="Test.Control" Name="Floating" ClipToParent="False" Z_Order="1" XPositionAbs="150"
        YPositionAbs="0" XSizeAbs="40" YSizeAbs="20"><Skin Name="s" LookList="Red"/></SubControl>
    <SubControl Class="Test.Control" Name="Docked" XIsDocked="True" YIsDocked="True" XPositionAbs="0"
        YPositionAbs="100" XSizeAbs="20" YSizeAbs="20"><Skin Name="s" LookList="Blue"/></SubControl>
    <SubControl Class="Test.Control" Name="Plain" XPositionAbs="50" YPositionAbs="100" XSizeAbs="20" YSizeAbs="20">
      <Skin Name="s" LookList="Red"/></SubControl>
    <SubControl Class="Test.Control" Name="Striped" XPositionAbs="100" YPositionAbs="50" XSizeAbs="30" YSizeAbs="30">
      <Skin Name="s" LookList="Strip"/></SubControl>
  </SubControl></Skin>)";

// Counts the calls of its content hook.
class PaintCountingControl : public LControl {
public:
    PaintCountingControl(const RCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}
    // Only counts; the tests read contentCalls to see how often a paint reached this control's
    // content.
    int32_t PaintContent(const RCPtr<LRenderer>&) override {
        ++contentCalls;
        return S_OK;
    }
    int32_t contentCalls = 0;
};

class ControlPaintingTest : public ControlTestFixture {
protected:
    void SetUp() override {
        ControlTestFixture::SetUp();
        ::TestSupport::UseTestFonts();
        // Taken before any control or renderer exists, so TearDown can check that the test
        // released every bitmap it created.
        mLiveBitmaps = LBitmap::GetLiveCount();
        // Registered before LoadSkin and CreateInWindow, so the skin's Test.Counter entries are
        // built as PaintCountingControl.
        mFactory->RegisterControlClass(u"Test.Counter", &CreateControlFunction<PaintCountingControl>);
        mWindow->SetRect({0, 0, 200, 150});
        LoadSkin(kPaintingSkin);
        main = CreateInWindow(u"Main");
        ASSERT_TRUE(main);
        renderer = RCPtr<LGDIRenderer>(new LGDIRenderer());
        RCPtr<LRenderContextInfo> info;
        ASSERT_EQ(renderer->InitRenderContextInfo({0, 0, 200, 150}, 0, true, info), S_OK);
        // InitRenderContextInfo hands back a base pointer. The GDI type is needed for its update
        // region and drawing surface.
        target = RCPtr<LGDIRenderContextInfo>(dynamic_cast<LGDIRenderContextInfo*>(info.Get()));
    }
    void TearDown() override {
        // The control tree, target and renderer are released before the base teardown and before
        // the bitmap count is compared, so bitmaps they hold count as freed.
        main = nullptr;
        target = nullptr;
        renderer = nullptr;
        ControlTestFixture::TearDown();
        EXPECT_EQ(LBitmap::GetLiveCount(), mLiveBitmaps);
    }

    // A full repaint of the window.
    void PaintAll() {
        RectRegion region;
        region.AddRect(0, 0, 200, 150);
        // The target's update region is reset to the same full rectangle the window is asked to
        // paint.
        target->GetUpdateRegion().Clear();
        target->GetUpdateRegion().AddRect(0, 0, 200, 150);
        renderer->RenderStart(target);
        // White goes down first, so any pixel no control paints reads back as white.
        renderer->FillRect({0, 0, 200, 150}, Color::FromARGB(kWhite), false);
        mWindow->Paint(renderer, region);
        renderer->RenderFinish(target);
    }
    uint32_t Pixel(int32_t x, int32_t y) {
        // The surface is flushed before its memory is read, and rows are found by the surface's
        // stride rather than by width.
        cairo_surface_t* surface = target->GetDrawingSurface()->GetBitmap();
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        return reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) *
                                                            cairo_image_surface_get_stride(surface))[x];
    }
    RCPtr<LControl> Hit(int32_t x, int32_t y) {
        PointT<int32_t> local;
        // The local point the hit test fills in is not used.
        return mWindow->HitTest({x, y}, local, false);
    }
    RCPtr<LControl> At(const char16_t* path) { return Find(main, path); }

    RCPtr<LControl> main;
    RCPtr<LGDIRenderer> renderer;
    RCPtr<LGDIRenderContextInfo> target;
    int32_t mLiveBitmaps = 0;
};

TEST_F(ControlPaintingTest, LooksPaintByWeightAndEachWeightedLookPaintsTheChildren) {
    // Main's client area starts at (10, 10): the weighted control covers (10, 10) to (50, 50).
    PaintAll();
    // (5, 5) is in Main's 10-pixel top strip. Inner sits at (5, 5) inside Weighted, so window (15,
    // 15) to (25, 25) is blue. (60, 60) is Main's green client part.
    EXPECT_EQ(Pixel(5, 5), kGray);
    EXPECT_EQ(Pixel(12, 12), kRed);
    EXPECT_EQ(Pixel(17, 17), kBlue) << "the child";
    EXPECT_EQ(Pixel(60, 60), kGreen);
    RCPtr<PaintCountingControl> weighted = At(u"Weighted");
    RCPtr<PaintCountingControl> inner = At(u"Weighted/Inner");
    // One full paint reaches each control's content hook once.
    EXPECT_EQ(weighted->contentCalls, 1);
    EXPECT_EQ(inner->contentCalls, 1);

    weighted->SetLookWeight(0, 0.5f, false);
    weighted->SetLookWeight(1, 0.5f, false);
    PaintAll();
    EXPECT_EQ(Pixel(12, 12), kBlue) << "the second look is drawn over the first";
    // With both looks weighted, Inner's content is painted once per weighted look. Two more calls
    // on top of the first paint's one make 3.
    EXPECT_EQ(inner->contentCalls, 3);

    // A weight outside [0, 1] is not stored; exclusive still clears the others.
    EXPECT_EQ(weighted->SetLookWeight(0, 1.5f, true), S_OK);
    EXPECT_EQ(weighted->GetLookWeight(0), 0.5f);
    EXPECT_EQ(weighted->GetLookWeight(1), 0.0f);
    // The Two look list has only indices 0 and 1.
    EXPECT_EQ(weighted->SetLookWeight(2, 1.0f, false), E_INVALIDARG);
    // Look 0 is the only one still holding weight.
    EXPECT_EQ(weighted->GetCurrentLookIndex(), 0);
}

TEST_F(ControlPaintingTest, WeightedLooksPaintAtTheirShareOfTheOpacity) {
    RCPtr<LControl> weighted = At(u"Weighted");
    weighted->SetLookWeight(0, 0.25f, false);
    weighted->SetLookWeight(1, 0.75f, false);
    std::vector<float> opacities;
    // The opacity the looks see is the renderer state's while they draw.
    struct Probe : LControl {
        Probe(const RCPtr<LControl>& parent, std::vector<float>* seen)
            : LControl(parent, u"Probe"), out(seen) {}
        // Appends one entry per call, so the vector gets one entry each time Inner's children are
        // painted.
        int32_t PaintContent(const RCPtr<LRenderer>& r) override {
            out->push_back(CurrentRenderState(*r).opacity);
            return S_OK;
        }
        std::vector<float>* out;
    };
    // Each weighted look paints at the control's opacity times its weight, in look order: 0.5 x
    // 0.25 = 0.125, then 0.5 x 0.75 = 0.375.
    weighted->SetOpacity(0.5f);
    RectRegion region;
    region.AddRect(0, 0, 200, 150);
    // Main is painted directly rather than through the window. The unclipped array starts empty
    // and is not examined afterwards.
    RCPtrArray<LControl, 1, 0> unclipped;
    RCPtr<LControl> probe(new Probe(At(u"Weighted/Inner"), &opacities));
    // 4 x 4 at Inner's corner, so the probe lies within Inner and Weighted.
    probe->SetRect({0, 0}, {4, 4});
    renderer->RenderStart(target);
    main->Paint(renderer, region, unclipped, false);
    renderer->RenderFinish(target);
    EXPECT_EQ(opacities, (std::vector<float>{0.125f, 0.375f}));
    // The probe holds a pointer to opacities, so it is closed before that vector goes out of
    // scope.
    probe->Close();
}

// The content and overlay hooks draw in the control's own coordinates whatever part of it the
// region holds: a region that starts inside the control moves nothing they draw.
TEST_F(ControlPaintingTest, HooksDrawFromTheControlsCornerInAPartialRegion) {
    constexpr uint32_t kMark = 0xFF102030u;
    struct Marker : LControl {
        explicit Marker(const RCPtr<LControl>& parent) : LControl(parent, u"Marker") {}
        // A bar two pixels high along the top edge, and a dot at (8, 12).
        int32_t PaintContent(const RCPtr<LRenderer>& r) override {
            return r->FillRect({0, 0, 20, 2}, Color::FromARGB(kMark), true);
        }
        int32_t PaintOverlay(const RCPtr<LRenderer>& r) override {
            return r->FillRect({8, 12, 1, 1}, Color::FromARGB(kMark), true);
        }
    };
    // Plain (red) lies at window (60, 110) to (80, 130); the marker covers it.
    RCPtr<LControl> marker(new Marker(At(u"Plain")));
    // The marker takes Plain's whole 20 x 20 frame. Its bar covers window (60, 110) to (80, 112),
    // and its dot lands at window (68, 122).
    marker->SetRect({0, 0}, {20, 20});
    PaintAll();
    ASSERT_EQ(Pixel(60, 111), kMark);
    ASSERT_EQ(Pixel(68, 122), kMark);
    // Only the lower right part of the window, from inside the marker.
    for (const RegionRect partial : {RegionRect{65, 111, 200, 150}, RegionRect{66, 115, 200, 150}}) {
        renderer->RenderStart(target);
        renderer->FillRect({0, 0, 200, 150}, Color::FromARGB(kWhite), false);
        RectRegion region;
        region.AddRect(partial.left, partial.top, partial.right, partial.bottom);
        mWindow->Paint(renderer, region);
        renderer->RenderFinish(target);
        const std::string at = std::to_string(partial.left) + "," + std::to_string(partial.top);
        // Row 111 is repainted only when the region reaches it; otherwise the white fill stays.
        EXPECT_EQ(Pixel(70, 111), partial.top <= 111 ? kMark : kWhite) << at;
        // Plain's red shows wherever the marker draws nothing.
        EXPECT_EQ(Pixel(70, 116), kRed) << at;
        // Neither region's corner moves the overlay dot away from (68, 122).
        EXPECT_EQ(Pixel(68, 122), kMark) << at;
        EXPECT_EQ(Pixel(74, 123), kRed) << at;
    }
    marker->Close();
}

TEST_F(ControlPaintingTest, UnclippedControlsPaintInFullInTheSecondPass) {
    // Floating spans window x 160 to 200: past Main's client part, which ends at 190.
    PaintAll();
    // x = 195 is past the client part yet red, because the unclipped control is painted over
    // Main's frame there.
    EXPECT_EQ(Pixel(195, 15), kRed);
    EXPECT_EQ(Pixel(165, 15), kRed);
    RectRegion region;
    RCPtrArray<LControl, 1, 0> unclipped;
    // A direct paint of the unclipped control, with an empty region and this flag, is refused.
    EXPECT_EQ(At(u"Floating")->Paint(renderer, region, unclipped, false), E_INVALIDARG);

    At(u"Floating")->SetClipToParent(true);
    PaintAll();
    EXPECT_EQ(Pixel(195, 15), kGray) << "clipped to the client part";
    EXPECT_EQ(Pixel(165, 15), kRed);

    // Scrolled out of view, a clipped parent still lets its unclipped children paint.
    At(u"Floating")->SetClipToParent(false);
    // A scroll of 1000 puts Floating at window y 10 - 1000 = -990, so (165, 15) shows Main's green
    // client part.
    main->SetScrollOffset({0, 1000});
    PaintAll();
    EXPECT_EQ(Pixel(165, 15), kGreen);
    EXPECT_EQ(At(u"Floating")->GetRectInWindow(), (PointT<double>{160, -990}));
}

TEST_F(ControlPaintingTest, DockedChildrenStayInPlaceUnderAScrollOffset) {
    // Records Main's scroll-offset notifications so the test can count how many changes were
    // reported.
    RCPtr<NotificationRecorder> scrolls = NotificationRecorder::Create(main, {u"NID_SCROLL_OFFSET_CHANGE"});
    // Fractional offsets are rounded to whole pixels: 10.5 becomes 11 and 29.5 becomes 30.
    EXPECT_EQ(main->SetScrollOffset({10.5, 29.5}), (PointT<double>{11, 30}));
    EXPECT_EQ(main->SetScrollOffset({11, 30}), (PointT<double>{11, 30}));
    // Asking again for the offset already set sends no second notification.
    EXPECT_EQ(scrolls->GetNames().size(), 1u);
    PaintAll();
    // Docked at (0, 100) of the content: window (10, 110) whatever the offset.
    EXPECT_EQ(At(u"Docked")->GetRectInWindow(), (PointT<double>{10, 110}));
    EXPECT_EQ(Pixel(15, 115), kBlue);
    // Plain, at (50, 100), moves by the offset to window (49, 80).
    EXPECT_EQ(At(u"Plain")->GetRectInWindow(), (PointT<double>{49, 80}));
    // (50, 81) is just inside Plain's new top-left corner. (65, 115), where Plain stood, now shows
    // Main's client part.
    EXPECT_EQ(Pixel(50, 81), kRed);
    EXPECT_EQ(Pixel(65, 115), kGreen);
}

TEST_F(ControlPaintingTest, InvalidationReachesTheWindowClippedToVisibleParents) {
    mWindow->ClearInvalidated();
    At(u"Plain")->SetVisible(false);
    // Hiding Plain invalidates its whole window rect: (60, 110), 20 x 20.
    EXPECT_EQ(mWindow->GetInvalidated(), (std::vector<RectT<int32_t>>{{60, 110, 20, 20}}));
    mWindow->ClearInvalidated();
    EXPECT_EQ(At(u"Plain")->InvalidateRect({0, 0, 5, 5}, true), 1) << "a hidden control is not on screen";
    EXPECT_TRUE(mWindow->GetInvalidated().empty());

    // A clipped child hanging out of its parent is invalidated within the parent only.
    RCPtr<LControl> inner = At(u"Weighted/Inner");
    // Inner is at window (15, 15), so the local rect from (-20, -20) spans window (-5, -5), 100 x
    // 100. It is cut down to Weighted's frame at (10, 10), 40 x 40.
    EXPECT_EQ(inner->InvalidateRect({-20, -20, 100, 100}, true), S_OK);
    EXPECT_EQ(mWindow->GetInvalidated(), (std::vector<RectT<int32_t>>{{10, 10, 40, 40}}));
    // An unclipped one reaches past it.
    mWindow->ClearInvalidated();
    EXPECT_EQ(At(u"Floating")->InvalidateRect({0, 0, 40, 20}, true), S_OK);
    // Floating's local origin is window (160, 10), and the rect is kept whole although it passes
    // Main's client edge at 190.
    EXPECT_EQ(mWindow->GetInvalidated(), (std::vector<RectT<int32_t>>{{160, 10, 40, 20}}));

    // Moving a control repaints where it was and where it is.
    mWindow->ClearInvalidated();
    LLayoutDescriptor::Placement placement;
    LLayoutDescriptor::Size size;
    // Placement 0 is the horizontal axis. An offset of 30 moves Docked from window x 10 to 40, and
    // both rects are reported, the old one first.
    At(u"Docked")->GetPlacement(0, placement, size);
    placement.offset = 30;
    At(u"Docked")->SetPlacement(0, placement, size);
    EXPECT_EQ(mWindow->GetInvalidated(), (std::vector<RectT<int32_t>>{{10, 110, 20, 20}, {40, 110, 20, 20}}));
}

TEST_F(ControlPaintingTest, ClipRecordsOfAnUnknownFlavourAreRefused) {
    ClipRecord record;
    record.flavor = 3;
    try {
        // Flavor 3 is not one CAutoClip handles, so its constructor must throw; reaching the next
        // line means it did not.
        CAutoClip clip(renderer, record);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        // The message must name both the error and the throwing constructor. Exceptions of any
        // other type are not caught here and fail the test.
        EXPECT_NE(std::string(error.what())
                      .find("Runtime Error : Unknown PushClip flavor : QV::CAutoClip::CAutoClip"),
                  std::string::npos)
            << error.what();
    }
}

TEST_F(ControlPaintingTest, HitTestsFollowEdgesZOrderTransparencyAndTheClientPart) {
    // Plain spans window (60, 110) to (80, 130): its left and top edges hit, but x = 80 does not.
    EXPECT_EQ(Hit(60, 110).Get(), At(u"Plain").Get());
    EXPECT_EQ(Hit(79, 129).Get(), At(u"Plain").Get());
    EXPECT_EQ(Hit(80, 115).Get(), main.Get()) << "the right edge is outside";
    EXPECT_EQ(Hit(15, 15).Get(), At(u"Weighted/Inner").Get());
    // Through the transparent part of a look to what lies below.
    EXPECT_EQ(Hit(112, 65).Get(), At(u"Striped").Get());
    EXPECT_EQ(Hit(125, 65).Get(), main.Get());
    // The unclipped control past the client part is still found.
    EXPECT_EQ(Hit(195, 15).Get(), At(u"Floating").Get());
    // Of two overlapping unclipped controls the larger Z wins, whatever their order.
    At(u"Plain")->SetClipToParent(false);
    LLayoutDescriptor::Placement placement;
    LLayoutDescriptor::Size size;
    // Moving Plain to content (160, 0) puts it at window (170, 10), overlapping Floating's (160,
    // 10) to (200, 30).
    At(u"Plain")->GetPlacement(1, placement, size);
    placement.offset = 0;
    At(u"Plain")->SetPlacement(1, placement, size);
    At(u"Plain")->GetPlacement(0, placement, size);
    placement.offset = 160;
    At(u"Plain")->SetPlacement(0, placement, size);
    // Floating, with Z 1, wins over Plain as long as Plain keeps the Z the skin gave it.
    EXPECT_EQ(Hit(175, 15).Get(), At(u"Floating").Get());
    // zOrder is written straight into the layout, not through a setter.
    At(u"Plain")->GetLayout()->zOrder = 2;
    EXPECT_EQ(Hit(175, 15).Get(), At(u"Plain").Get());
    At(u"Plain")->GetLayout()->zOrder = 1;
    // The children list is marked stale before the check with equal Z values.
    main->GetChildren().MarkStale();
    EXPECT_EQ(Hit(175, 15).Get(), At(u"Plain").Get()) << "equal Z: the later in paint order";
    // Scrolled under the frame, an undocked child is not hit there; a docked one is.
    At(u"Plain")->SetClipToParent(true);
    At(u"Plain")->GetPlacement(0, placement, size);
    placement.offset = 50;
    At(u"Plain")->SetPlacement(0, placement, size);
    At(u"Plain")->GetPlacement(1, placement, size);
    placement.offset = 100;
    At(u"Plain")->SetPlacement(1, placement, size);
    // Back at content (50, 100), a scroll of 105 puts Plain at window y 10 + 100 - 105 = 5, partly
    // under Main's 10-pixel top strip.
    main->SetScrollOffset({0, 105});
    ASSERT_EQ(At(u"Plain")->GetRectInWindow(), (PointT<double>{60, 5}));
    EXPECT_EQ(Hit(65, 7).Get(), main.Get()) << "under the frame, outside the client part";
    EXPECT_EQ(Hit(65, 15).Get(), At(u"Plain").Get());
    // Docked ignores the scroll and stays at (10, 110).
    EXPECT_EQ(At(u"Docked")->GetRectInWindow(), (PointT<double>{10, 110}));
    // A hidden control is never hit, nor are its children.
    main->SetScrollOffset({0, 0});
    At(u"Weighted")->SetVisible(false);
    // (15, 15) was Inner's point; with Weighted hidden, the hit falls to Main.
    EXPECT_EQ(Hit(15, 15).Get(), main.Get());
    // A clipped child has the Z of its unclipped parent: Inner, moved with Weighted over
    // Floating (Z 1), is found there while Weighted's Z is above Floating's, and not below it.
    At(u"Weighted")->SetVisible(true);
    At(u"Weighted")->SetClipToParent(false);
    At(u"Weighted")->GetPlacement(0, placement, size);
    placement.offset = 160;
    At(u"Weighted")->SetPlacement(0, placement, size);
    At(u"Weighted")->GetLayout()->zOrder = 3;
    // Inner's window corner is read back rather than worked out. The probe point goes 5 pixels
    // inside it, inside Floating's span.
    const PointT<int32_t> inner = At(u"Weighted/Inner")->GetRectInWindow().Round();
    EXPECT_EQ(Hit(inner.x + 5, inner.y + 5).Get(), At(u"Weighted/Inner").Get());
    At(u"Weighted")->GetLayout()->zOrder = 0;
    EXPECT_EQ(Hit(inner.x + 5, inner.y + 5).Get(), At(u"Floating").Get());
}

// A gray 100 x 60 panel over its window, and children that paint every pixel of their frame
// opaquely or not: a solid fill, a bordered face (a fill inset by 1 and four border strips), a
// translucent fill, a small centred part, a solid fill limited to a paint region, a hidden
// solid fill, and a control without looks holding a solid 10 x 10 child.
const char* const kCoverSkin = R"(
<Colorizers>
  <Colorizer Name="Red" ColorType="SolidFill" Color="0xFFFF0000"/>
  <Colorizer Name="Blue" ColorType="SolidFill" Color="0xFF0000FF"/>
  <Colorizer Name="Gray" ColorType="SolidFill" Color="0xFF808080"/>
  <Colorizer Name="HalfRed" ColorType="SolidFill" Color="0x80FF0000"/>
</Colorizers>
<Parts>
  <Part Name="Red" Width="4" Height="4" ResizeType="Stretch" ColorizerName="Red"/>
  <Part Name="Blue" Width="4" Height="4" ResizeType="Stretch" ColorizerName="Blue"/>
  <Part Name="Gray" Width="4" Height="4" ResizeType="Stretch" ColorizerName="Gray"/>
  <Part Name="HalfRed" Width="4" Height="4" ResizeType="Stretch" ColorizerName="HalfRed"/>
  <Part Name="SmallRed" Width="4" Height="4" ResizeType="Center" ColorizerName="Red"/>
</Parts>
<Looks>
  <Look Name="Gray"><ClientPart Name="Gray" OffsetLeft="0" OffsetTop="0" OffsetRight="0" OffsetBottom="0"/></Look>
  <Look Name="Red"><ClientPart Name="Red" OffsetLeft="0" OffsetTop="0" OffsetRight="0" OffsetBottom="0"/></Look>
  <Look Name="Bordered">
    <ClientPart Name="Red" OffsetLeft="1" OffsetTop="1" OffsetRight="-1" OffsetBottom="-1"/>
    <NonClientParts>
      <NonClientPart Name="Blue" OffsetLeft="0" OffsetTop="0" OffsetRight="0" Height="1"/>
      <NonClientPart Name="Blue" OffsetLeft="0" OffsetRight="0" OffsetBottom="0" Height="1"/>
      <NonClientPart Name="Blue" OffsetLeft="0" OffsetTop="0" OffsetBottom="0" Width="1"/>
      <NonClientPart Name="Blue" OffsetTop="0" OffsetRight="0" OffsetBottom="0" Width="1"/>
    </NonClientParts>
  </Look>
  <Look Name="HalfRed"><ClientPart Name="HalfRed" OffsetLeft="0" OffsetTop="0" OffsetRight="0" OffsetBottom="0"/></Look>
  <Look Name="SmallRed"><ClientPart Name="SmallRed" OffsetLeft="0" OffsetTop="0" OffsetRight="0" OffsetBottom="0"/></Look>
</Looks>
<LookLists>
  <LookList Name="Gray" NumLooks="1"><Look Name="Gray" Index="0"/></LookList>
  <LookList Name="Red" NumLooks="1"><Look Name="Red" Index="0"/></LookList>
  <LookList Name="Bordered" NumLooks="1"><Look Name="Bordered" Index="0"/></LookList>
  <LookList Name="HalfRed" NumLooks="1"><Look Name="HalfRed" Index="0"/></LookList>
  <LookList Name="SmallRed" NumLooks="1"><Look Name="SmallRed" Index="0"/></LookList>
</LookLists>
<Skin Name="Default">
  <SubControl Class="Framework.Panel" Name="Main" XSizeAbs="100" YSizeAbs="60"><Skin Name="s" LookList="Gray"/>
    <SubControl Class="Test.Control" Name="Solid" XPositionAbs="0" YPositionAbs="0" XSizeAbs="20" YSizeAbs="20">
      <Skin Name="s" LookList="Red"/></SubControl>
    <SubControl Class="Test.Control" Name="Bordered" XPositionAbs="25" YPositionAbs="0" XSizeAbs="20" YSizeAbs="20">
      <Skin Name="s" LookList="Bordered"/></SubControl>
    <SubControl Class="Test.Control" Name="Translucent" XPositionAbs="50" YPositionAbs="0" XSizeAbs="20"
        YSizeAbs="20"><Skin Name="s" LookList="HalfRed"/></SubControl>
    <SubControl Class="Test.Control" Name="Centred" XPositionAbs="75" YPositionAbs="0" XSizeAbs="20" YSizeAbs="20">
      <Skin Name="s" LookList="SmallRed"/></SubControl>
    <SubControl Class="Test.Control" Name="Regioned" XPositionAbs="25" YPositionAbs="30" XSizeAbs="20"
        YSizeAbs="20"><Skin Name="s" LookList="Red"/></SubControl>
    <SubControl Class="Test.Control" Name="Hidden" XPositionAbs="50" YPositionAbs="30" XSizeAbs="20" YSizeAbs="20">
      <Skin Name="s" LookList="Red"/></SubControl>
    <SubControl Class="Test.Control" Name="Holder" XPositionAbs="0" YPositionAbs="30" XSizeAbs="20" YSizeAbs="20">
      <SubControl Class="Test.Control" Name="Inner" XPositionAbs="0" YPositionAbs="0" XSizeAbs="10" YSizeAbs="10">
        <Skin Name="s" LookList="Red"/></SubControl>
    </SubControl>
  </SubControl></Skin>)";

// Adds up, by colour, the pixels the fills reach (each fill's rectangle within the clip).
class FillCountingRenderer : public LGDIRenderer {
public:
    // Clips the fill to the current clip rectangle and adds the area left, if any, to that
    // colour's total, then draws as usual. A fill wholly outside the clip adds nothing.
    int32_t FillRect(const RectT<int32_t>& rect, const Color& color, bool blend) override {
        const RenderState& state = CurrentRenderState(*this);
        const double left = std::max<double>(rect.x, state.clip.x);
        const double top = std::max<double>(rect.y, state.clip.y);
        const double right = std::min<double>(rect.x + rect.width, state.clip.x + state.clip.width);
        const double bottom = std::min<double>(rect.y + rect.height, state.clip.y + state.clip.height);
        if (right > left && bottom > top) {
            filled[color.ToARGB()] += static_cast<int64_t>((right - left) * (bottom - top));
        }
        return LGDIRenderer::FillRect(rect, color, blend);
    }
    // Pixel totals keyed by ARGB colour. PaintAll clears it before each paint, so the white
    // background fill is counted too.
    std::map<uint32_t, int64_t> filled;
};

class OpaqueChildrenTest : public ControlTestFixture {
protected:
    void SetUp() override {
        ControlTestFixture::SetUp();
        // The window and Main are both 100 x 60, so Main covers the window exactly.
        mWindow->SetRect({0, 0, 100, 60});
        LoadSkin(kCoverSkin);
        main = CreateInWindow(u"Main");
        ASSERT_TRUE(main);
        renderer = RCPtr<FillCountingRenderer>(new FillCountingRenderer());
        RCPtr<LRenderContextInfo> info;
        ASSERT_EQ(renderer->InitRenderContextInfo({0, 0, 100, 60}, 0, true, info), S_OK);
        target = RCPtr<LGDIRenderContextInfo>(dynamic_cast<LGDIRenderContextInfo*>(info.Get()));
    }
    void TearDown() override {
        main = nullptr;
        target = nullptr;
        renderer = nullptr;
        ControlTestFixture::TearDown();
    }
    void PaintAll() {
        RectRegion region;
        region.AddRect(0, 0, 100, 60);
        target->GetUpdateRegion().Clear();
        target->GetUpdateRegion().AddRect(0, 0, 100, 60);
        renderer->filled.clear();
        renderer->RenderStart(target);
        renderer->FillRect({0, 0, 100, 60}, Color::FromARGB(kWhite), false);
        mWindow->Paint(renderer, region);
        renderer->RenderFinish(target);
    }
    uint32_t Pixel(int32_t x, int32_t y) {
        cairo_surface_t* surface = target->GetDrawingSurface()->GetBitmap();
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        return reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) *
                                                            cairo_image_surface_get_stride(surface))[x];
    }

    RCPtr<LControl> main;
    RCPtr<FillCountingRenderer> renderer;
    RCPtr<LGDIRenderContextInfo> target;
};

TEST_F(OpaqueChildrenTest, TheParentSkipsOnlyWhatChildrenPaintOpaquely) {
    RectRegion leftHalf;
    leftHalf.AddRect(0, 0, 10, 20);
    // Regioned's look is limited to its left 10 x 20, so its red covers only part of its frame.
    ASSERT_EQ(Find(main, u"Regioned")->SetLookRegion(0, leftHalf), S_OK);
    // A hidden child paints nothing, so the gray under it must still be filled.
    Find(main, u"Hidden")->SetVisible(false);
    PaintAll();
    // Under the solid child, the bordered one and the holder's solid child the gray is not
    // filled; everywhere else it is.
    EXPECT_EQ(renderer->filled[0xFF808080], 100 * 60 - 400 - 400 - 100);
    // Each probe gives a point, the colour expected there and a label for the failure message.
    const struct {
        int32_t x, y;
        uint32_t expected;
        const char* what;
    } probes[] = {
        {5, 5, kRed, "solid"},
        {25, 0, kBlue, "border"},
        {30, 5, kRed, "bordered face"},
        {76, 1, 0xFF808080, "beside the centred part"},
        {85, 10, kRed, "the centred part"},
        {40, 40, 0xFF808080, "outside the paint region"},
        {30, 40, kRed, "inside the paint region"},
        {55, 35, 0xFF808080, "under the hidden child"},
        {15, 45, 0xFF808080, "the holder beside its child"},
        {5, 35, kRed, "the holder's child"},
    };
    for (const auto& p : probes) {
        EXPECT_EQ(Pixel(p.x, p.y), p.expected) << p.what;
    }
    // The translucent child blends over the gray under it (over white its blue would be 0x7F).
    const uint32_t blended = Pixel(55, 5);
    // Blending over the opaque gray leaves the result fully opaque.
    EXPECT_EQ(blended >> 24, 0xFFu);
    // Half-alpha red keeps 127/255 of what lies below. For the blue channel, 0x80 x 127 / 255 is
    // about 0x40, and the margin of 2 allows for rounding.
    EXPECT_NEAR(static_cast<int>(blended & 0xFF), 0x40, 2);
}

}  // namespace
}  // namespace QV
