/*
 * Tests a status bar control that shows its text through a label child. Texts posted from any
 * thread wait until the window's idle pass, and only the newest one is shown. An immediate text
 * drops whatever is queued and is painted before the call returns. The fixture builds the "Main"
 * panel, which holds the "Status" bar. The last test creates the standalone "Loose" and "Bare"
 * bars itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "RIZozivirod/Controls/Label.h"
#include "RIZozivirod/Controls/StatusBar.h"
#include "UITestSupport/ControlTestFixture.h"
#include "UITestSupport/RecordingRenderer.h"
#include "UITestSupport/StandardSkin.h"

namespace QV {
namespace {

// SetUp registers the status bar class before the window is created from the skin, so the skin's
// "Framework.StatusBar" entries can be built.
class StatusBarTest : public ControlTestFixture {
protected:
    void SetUp() override {
        ControlTestFixture::SetUp();
        mFactory->RegisterControlClass(u"Framework.StatusBar", &CreateControlFunction<LStatusBar>);
        // The label markup is shared by "Status" and "Loose": 300 by 20, with the "Text" look list
        // defined just below it.
        const std::string label =
            R"(<SubControl Class="Framework.Label" Name="label1" XSizeAbs="300" YSizeAbs="20"><Skin Name="l" LookList="Text"/></SubControl>)";
        // The label's look shows its text.
        const std::string text = R"(<Looks><Look Name="Text">
            <ClientPart Name="Fill" OffsetLeft="0" OffsetTop="0" OffsetRight="0" OffsetBottom="0"/>
            <TextProperties TextLeftRel="0" TextLeftAbs="2" TextRightRel="1" TextRightAbs="-2" TextHAlign="0"
              TextTopRel="0" TextTopAbs="0" TextBottomRel="1" TextBottomAbs="0" TextVAlign="0.5" TextForegroundPart="Fill"/>
          </Look></Looks><LookLists><LookList Name="Text" NumLooks="1"><Look Name="Text" Index="0"/></LookList></LookLists>)";
        // "Status" sits at y 280 across the full 400 width of the 400 by 300 panel. "Bare" has no
        // label sub-control at all.
        LoadSkin(TestSupport::SolidLooks() + text + R"(<Skin Name="Default">
          <SubControl Class="Framework.Panel" Name="Main" XSizeAbs="400" YSizeAbs="300"><Skin Name="s" LookList="Solid"/>
            <SubControl Class="Framework.StatusBar" Name="Status" YPositionAbs="280" XSizeAbs="400" YSizeAbs="20">
              <Skin Name="b" LookList="Solid">)" +
                 label + R"(</Skin></SubControl></SubControl>
          <SubControl Class="Framework.StatusBar" Name="Loose" XSizeAbs="400" YSizeAbs="20"><Skin Name="b" LookList="Solid">)" +
                 label + R"(</Skin></SubControl>
          <SubControl Class="Framework.StatusBar" Name="Bare" XSizeAbs="400" YSizeAbs="20"/></Skin>)");
        mMain = CreateInWindow(u"Main");
        ASSERT_TRUE(mMain);
        // dynamic_cast yields null when "Status" is not an LStatusBar, so the assertion also
        // catches a wrong class in the skin.
        mBar = RCPtr<LStatusBar>(dynamic_cast<LStatusBar*>(Find(mMain, u"Status").Get()));
        ASSERT_TRUE(mBar);
    }
    // The bar and panel references are dropped before the base teardown runs.
    void TearDown() override {
        mBar = nullptr;
        mMain = nullptr;
        ControlTestFixture::TearDown();
    }
    std::u16string Shown() const { return mBar->GetLabel()->GetText().GetString(); }

    RCPtr<LControl> mMain;
    RCPtr<LStatusBar> mBar;
};

// Three posts made on another thread leave the label empty until one idle pass, which shows only
// "third" and empties the queue.
TEST_F(StatusBarTest, PostsFromAnotherThreadCoalesceToTheNewest) {
    EXPECT_TRUE(mBar->IsNotFocusable());
    EXPECT_EQ(mBar->GetDefaultStatusText().GetLength(), 0);  // the label has no "LABEL" string
    // The lambda captures its own copy of the reference, so the bar outlives the thread's use of
    // it.
    std::thread poster([bar = mBar] {
        for (const char16_t* text : {u"first", u"second", u"third"}) {
            EXPECT_EQ(bar->PostStatusText(WString(text)), S_OK);
        }
    });
    poster.join();
    EXPECT_EQ(Shown(), u"");  // nothing shows before the idle pass
    mWindow->SendIdle();
    EXPECT_EQ(Shown(), u"third");
    EXPECT_EQ(mBar->GetPendingCount(), 0u);

    // Posting while the user-interface thread drains: every text arrives whole, the last one last.
    std::thread busy([bar = mBar] {
        for (int i = 0; i < 200; ++i) {
            bar->PostStatusText(WString::Format(u"text %d", i));
        }
    });
    // Fifty idle passes run while the other thread is still posting. Posts made after the last of
    // them stay queued until the pass after the join.
    for (int i = 0; i < 50; ++i) {
        mWindow->SendIdle();
    }
    busy.join();
    mWindow->SendIdle();
    EXPECT_EQ(Shown(), u"text 199");
}

// The immediate text empties the queue, so a later idle pass does not bring "queued" back.
TEST_F(StatusBarTest, AnImmediateTextComesAfterWhatWasPosted) {
    mBar->PostStatusText(u"queued");
    EXPECT_EQ(mBar->SetStatusTextNow(u"now"), S_OK);
    EXPECT_EQ(Shown(), u"now");
    EXPECT_EQ(mBar->GetPendingCount(), 0u);
    mWindow->SendIdle();
    EXPECT_EQ(Shown(), u"now");
}

// The caller of an immediate text goes on with work that holds the loop: the window shows the text
// before the call returns, not at the loop's next paint.
TEST_F(StatusBarTest, AnImmediateTextIsPaintedBeforeTheCallReturns) {
    const RCPtr<RecordingRenderer> renderer = RecordingRenderer::Create();
    const RCPtr<LRenderContextInfo> target = renderer->MakeTarget({0, 0, 400, 300});
    std::vector<std::string> painted;
    // Each paint clears the recorded calls and keeps only "DrawText <text>". find(' ', 9) looks
    // past the nine characters of "DrawText ", so a recorded "DrawText Sending 2 2" is cut to
    // "DrawText Sending".
    mWindow->SetRedrawPainter([&](const RectRegion& region) {
        renderer->calls.clear();
        renderer->RenderStart(target);
        mWindow->Paint(RCPtr<LRenderer>(renderer.Get()), region);
        renderer->RenderFinish(target);
        for (const std::string& call : renderer->calls) {
            if (call.rfind("DrawText ", 0) == 0) {
                painted.push_back(call.substr(0, call.find(' ', 9)));
            }
        }
    });
    // Clearing the invalid region first means only what the immediate call invalidates gets
    // painted.
    mWindow->ClearInvalidated();
    mBar->PostStatusText(u"queued");
    EXPECT_EQ(mBar->SetStatusTextNow(u"Sending"), S_OK);
    // Exactly one DrawText shows that the queued text was never painted.
    EXPECT_EQ(painted, std::vector<std::string>{"DrawText Sending"});
    EXPECT_TRUE(mWindow->GetUpdateRegion().IsEmpty()) << "everything painted";
    // The painter captures locals by reference, so it is removed before they go out of scope.
    mWindow->SetRedrawPainter(nullptr);
}

// After ReleaseInternalReferences, a post returns E_FAIL and never reaches the label.
TEST_F(StatusBarTest, AReleasedBarTakesNoPostsAndALabelIsRequired) {
    RCPtr<LControl> loose = Create(u"Loose");
    RCPtr<LStatusBar> bar(dynamic_cast<LStatusBar*>(loose.Get()));
    ASSERT_TRUE(bar);
    bar->ReleaseInternalReferences();
    EXPECT_EQ(bar->PostStatusText(u"late"), E_FAIL);
    EXPECT_EQ(bar->GetLabel()->GetText().GetLength(), 0);
    // Both references are dropped before "Bare" is created.
    bar = nullptr;
    loose = nullptr;
    // A bar without a label throws a runtime_error whose message contains "Null Pointer : ".
    try {
        Create(u"Bare");
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("Null Pointer : "), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace QV
