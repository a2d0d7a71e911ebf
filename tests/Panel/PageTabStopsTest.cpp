#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Panel/ProductTreeFixture.h"
#include "RIZozivirod/ControlBase/KeyCode.h"
#include "RIZozivirod/ControlBase/KeyParam.h"
#include "RIZozivirod/Controls/Panel.h"
#include "RIZozivirod/Controls/Slider.h"
#include "RIZozivirod/Controls/TabControl.h"

namespace {

using QV::RCPtr;

// Containers hold the focus only when nothing inside them can: Tab through every page (and every
// pad's two tabs) of the editor stops only at controls that edit or choose something, never at a
// section, a row or a page that shows nothing to focus.
using PageTabStopsTest = EditorTestSupport::ProductTreeFixture;

TEST_F(PageTabStopsTest, TabStopsOnlyAtEditingControlsOnEveryPage) {
    Attach();
    auto* tabs = dynamic_cast<QV::LTabControl*>(At(u"tabControl").Get());
    ASSERT_NE(tabs, nullptr);
    const auto pathOf = [](QV::LControl* control) {
        std::string path;
        for (; control != nullptr; control = control->GetParent()) {
            path = Narrow(control->GetName()) + (path.empty() ? "" : "/") + path;
        }
        return path;
    };
    const auto visit = [&](const std::string& view) {
        const RCPtr<QV::LControl> first = tabs->GetTabButtonAt(0);
        ASSERT_EQ(first->SetFocus(true), QV::S_OK);
        std::set<QV::LControl*> seen;
        for (int i = 0; i < 300; ++i) {
            const RCPtr<QV::LControl> focus = mWindow->GetFocusControl();
            ASSERT_TRUE(focus) << view;
            focus->OnKey(QV::LKeyParam::Create(QV::KeyCode::Parse(u"VKEY_TAB"), true));
            QV::LControl* now = mWindow->GetFocusControl().Get();
            ASSERT_NE(now, nullptr) << view;
            if (now == first.Get() || !seen.insert(now).second) {
                break;
            }
            EXPECT_TRUE(dynamic_cast<QV::LPanel*>(now) == nullptr ||
                        dynamic_cast<QV::LSlider*>(now) != nullptr)
                << view << ": a container holds the focus: " << pathOf(now);
        }
        EXPECT_GT(seen.size(), tabs->GetTabCount()) << view << ": the page has stops of its own";
    };
    for (uint32_t page = 0; page < tabs->GetTabCount(); ++page) {
        tabs->SelectTabAt(static_cast<int32_t>(page));
        const std::string name = "page " + std::to_string(page);
        visit(name);
        // Each pad's second tab (its colours) as well.
        for (int32_t pad = 1; pad <= 4; ++pad) {
            auto* padTabs = dynamic_cast<QV::LTabControl*>(
                Page(u"pads/pad" + std::u16string(1, static_cast<char16_t>(u'0' + pad)) + u"/tabControl")
                    .Get());
            if (padTabs != nullptr && padTabs->IsVisible(true) && padTabs->GetTabCount() > 1) {
                padTabs->SelectTabAt(1);
                visit(name + ", pad " + std::to_string(pad) + " colours");
                padTabs->SelectTabAt(0);
            }
        }
    }
}

}  // namespace
