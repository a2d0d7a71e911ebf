#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Panel/ProductTreeFixture.h"
#include "RIZozivirod/Controls/ComboBox.h"
#include "RIZozivirod/Controls/ListBox.h"
#include "RIZozivirod/Controls/Scrollbar.h"
#include "RIZozivirod/Controls/TabControl.h"

namespace {

using QV::RCPtr;

// Every combo box of the editor, opened by a click as a user opens it in the product's window:
// its list shows all its items, or, when the window has no room for them all, as many whole rows
// as fit, with its scroll bar.
class ComboListsTest : public EditorTestSupport::ProductTreeFixture {
protected:
    struct Opened {
        int32_t items = 0;
        int32_t rowsShown = 0;
        bool scrollBar = false;
        bool insideWindow = false;
        // The room left between the open list and the window's edge on its side, and its row height.
        double spare = 0;
        double rowHeight = 0;
    };

    static void CollectCombos(const RCPtr<QV::LControl>& control, std::vector<RCPtr<QV::LComboBox>>& out) {
        if (auto* combo = dynamic_cast<QV::LComboBox*>(control.Get())) {
            out.emplace_back(combo);
            return;
        }
        for (uint32_t i = 0; i < control->GetChildren().GetCount(); ++i) {
            CollectCombos(control->GetChildren().GetAt(i, 0), out);
        }
    }
    static void CollectTabControls(const RCPtr<QV::LControl>& control, std::vector<QV::LTabControl*>& out) {
        if (auto* tabs = dynamic_cast<QV::LTabControl*>(control.Get())) {
            out.push_back(tabs);
        }
        for (uint32_t i = 0; i < control->GetChildren().GetCount(); ++i) {
            CollectTabControls(control->GetChildren().GetAt(i, 0), out);
        }
    }

    // Clicks the box, measures its open list and closes it again.
    Opened Open(const RCPtr<QV::LComboBox>& combo) {
        Opened result;
        Click(RCPtr<QV::LControl>(combo.Get()));
        EXPECT_TRUE(combo->IsDroppedDown()) << Narrow(combo->GetParent()->GetName());
        const RCPtr<QV::LListBox> list = combo->GetList();
        result.items = list->GetItemCount();
        const QV::RectT<double> client = list->GetClientRect(-1);
        for (int32_t i = 0; i < result.items; ++i) {
            const QV::RectT<double> row = list->GetItemRect(i);
            // A row counts when the whole of it lies inside the list's client area (rows are placed
            // in the client area's coordinates).
            if (row.height > 0 && row.y >= 0 && row.y + row.height <= client.height) {
                ++result.rowsShown;
            }
        }
        const RCPtr<QV::LScrollbar>& bar = list->GetVerticalBar();
        result.scrollBar = bar && bar->IsVisible(true);
        const QV::PointT<double> at = list->GetRectInWindow();
        const double bottom = at.y + list->GetFrame().height;
        const double windowHeight = mWindow->GetRect().height;
        result.insideWindow = at.y >= 0 && bottom <= windowHeight;
        // The list keeps 5 pixels from the window's edge.
        result.spare = at.y >= combo->GetRectInWindow().y ? windowHeight - 5 - bottom : at.y - 5;
        result.rowHeight = list->GetItemHeight();
        combo->ShowDropDown(false);
        return result;
    }
};

TEST_F(ComboListsTest, EveryComboBoxOpenedShowsEveryItemOrScrolls) {
    Attach();
    // By the name of the row that holds the box and its item count: the rows its open list shows,
    // or kHeld for a list that does not fit the window wherever its box sits, which shows as many
    // whole rows as fit and its scroll bar.
    constexpr int32_t kHeld = -1;
    const std::map<std::pair<std::string, int32_t>, int32_t> expected = {
        {{"type", 5}, 5},               // a pad's type
        {{"type", 2}, 2},               // a fader's type
        {{"padCurve", 8}, 8},           //
        {{"keybedCurve", 9}, 9},        //
        {{"returnMode", 2}, 2},         // RELEASE MODE
        {{"defaultController", 3}, 3},  // DEFAULT BANK
        {{"directionComboBox", 2}, 2},  //
        {{"midiToDin", 2}, 2},          //
        {{"sendOnLoad", 2}, 2},         //
        {{"splitMode", 2}, 2},          //
        {{"padColor4", 14}, 14},        // the lowest colour box opens upwards with room for all
        {{"padColor1", 14}, kHeld},     //
        {{"padColor2", 14}, kHeld},     //
        {{"padColor3", 14}, kHeld},     //
        {{"midiChannel", 16}, kHeld},   // shown whole where its box sits high or low enough
    };
    std::map<std::pair<std::string, int32_t>, int32_t> met;
    std::set<QV::LComboBox*> opened;
    auto* tabs = dynamic_cast<QV::LTabControl*>(At(u"tabControl").Get());
    ASSERT_NE(tabs, nullptr);
    for (uint32_t page = 0; page < tabs->GetTabCount(); ++page) {
        tabs->SelectTabAt(static_cast<int32_t>(page));
        std::vector<QV::LTabControl*> inner;
        CollectTabControls(At(u"tabControl/pageHolder"), inner);
        std::vector<std::pair<QV::LTabControl*, uint32_t>> views{{nullptr, 0}};
        for (QV::LTabControl* tabControl : inner) {
            for (uint32_t tab = 0; tab < tabControl->GetTabCount(); ++tab) {
                views.emplace_back(tabControl, tab);
            }
        }
        for (const auto& [tabControl, tab] : views) {
            if (tabControl != nullptr) {
                tabControl->SelectTabAt(static_cast<int32_t>(tab));
            }
            std::vector<RCPtr<QV::LComboBox>> combos;
            CollectCombos(At(u"tabControl/pageHolder"), combos);
            for (const RCPtr<QV::LComboBox>& combo : combos) {
                if (!combo->IsVisible(true) || !combo->IsEnabled(true) ||
                    !opened.insert(combo.Get()).second) {
                    continue;
                }
                const std::string name = Narrow(combo->GetParent()->GetName());
                const Opened shown = Open(combo);
                const auto row = expected.find({name, shown.items});
                if (row == expected.end()) {
                    ADD_FAILURE() << "a combo box the table does not name: " << name << " with "
                                  << shown.items << " items, " << shown.rowsShown << " shown";
                    continue;
                }
                ++met[row->first];
                EXPECT_TRUE(shown.insideWindow) << name;
                if (row->second != kHeld) {
                    EXPECT_EQ(shown.rowsShown, row->second) << name;
                    EXPECT_FALSE(shown.scrollBar) << name;
                } else if (shown.rowsShown < shown.items) {
                    EXPECT_TRUE(shown.scrollBar) << name << " shows " << shown.rowsShown;
                    EXPECT_LT(shown.spare, shown.rowHeight) << name << ": room for another row";
                } else {
                    EXPECT_FALSE(shown.scrollBar) << name;
                }
            }
        }
    }
    for (const auto& [key, rows] : expected) {
        EXPECT_GT(met[key], 0) << key.first << " with " << key.second << " items was not found";
    }
    // Every box the pages show; the type boxes of the faders and of the volume slider stay hidden.
    EXPECT_EQ(opened.size(), 53u);
}

}  // namespace
