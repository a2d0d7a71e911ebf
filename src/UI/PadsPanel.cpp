/*
 * Shows eight pads through four pad panels, one page of four pads at a time. AttachToRootWindow
 * shows page 0 once the children are attached, and each arrow click calls ShowPage. ShowPage
 * commits any pending edit and rebinds each of "pad1".."pad4" that implements IPad to a pad index
 * and its id range. It then retitles each panel's header and refreshes the stored values of all
 * sixteen ids. GetPad reaches a pad only through the panel currently bound to it, so pads on the
 * other page have none.
 */
#include "UI/PadsPanel.h"

#include <new>

#include "RIZozivirod/Controls/Button.h"
#include "RIZozivirod/Utilities/Storage/Exception.h"
#include "UI/EditPanel.h"

namespace EditPanel = QV::EditPanel;

namespace {

constexpr const char16_t* kPadsPanelChildren[] = {u"pad1", u"pad2", u"pad3", u"pad4"};
// Indexed by pad index 0..7, while only four panels exist; ShowPage picks the header by index, not
// by panel.
constexpr const char16_t* kPadsPanelHeaders[] = {u"PAD 1", u"PAD 2", u"PAD 3", u"PAD 4",
                                                 u"PAD 5", u"PAD 6", u"PAD 7", u"PAD 8"};

}  // namespace

LPadsPanel::LPadsPanel(const QV::RCPtr<QV::LControl>& parent, const QV::WString& name)
    : LHandledNotificationClient(parent, name) {}

LPadsPanel::~LPadsPanel() = default;

int32_t LPadsPanel::Initialize() {
    const int32_t result = QV::LPanel::Initialize();
    if (result < 0) {
        return result;
    }
    try {
        mHandler = Handler::Create(this);
    } catch (const std::bad_alloc&) {
        return result;
    }
    mLeftArrow = EditPanel::FindChildAs<QV::LButton>(this, u"leftArrowButton");
    QV_CHECK_NULL(mLeftArrow.Get(), "Cannot find child leftArrowButton");
    // Both arrows feed the same handler; OnArrowClicked tells them apart by comparing the source
    // pointer.
    QV_CHECK_RESULT(mHandler->AddHandler(&LPadsPanel::OnArrowClicked,
                                         QV::RCPtr<QV::LNotificationDistributor>(mLeftArrow),
                                         u"NID_LEFT_CLICK", 0));
    mRightArrow = EditPanel::FindChildAs<QV::LButton>(this, u"rightArrowButton");
    QV_CHECK_NULL(mRightArrow.Get(), "Cannot find child rightArrowButton");
    QV_CHECK_RESULT(mHandler->AddHandler(&LPadsPanel::OnArrowClicked,
                                         QV::RCPtr<QV::LNotificationDistributor>(mRightArrow),
                                         u"NID_LEFT_CLICK", 0));
    return 0;
}

int32_t LPadsPanel::OnArrowClicked(const QV::RCPtr<QV::LNotificationDistributor>& source,
                                   const QV::RCPtr<QV::LNotification>&) {
    // A source that is not a button, or is neither arrow, changes no page but is still reported as
    // handled.
    const auto* button = dynamic_cast<const QV::LButton*>(source.Get());
    if (button == nullptr) {
        return 1;
    }
    if (button == mLeftArrow.Get()) {
        ShowPage(0);
    } else if (button == mRightArrow.Get()) {
        ShowPage(1);
    }
    return 1;
}

int32_t LPadsPanel::AttachToRootWindow() {
    // The children first: the text boxes of the pads find their window (and their context menu).
    const int32_t result = QV::LPanel::AttachToRootWindow();
    ShowPage(0);
    return result;
}

void LPadsPanel::ShowPage(int32_t page) {
    const QV::RCPtr<LPadsPanel> hold(this);
    // A number typed and not yet entered belongs to the pad shown now: it is sent under that pad's
    // id before the panels change pads.
    EditPanel::CommitPendingEdit(*this);
    if (page == 0 || page == 1) {
        const int32_t first = GetFirstParamID();
        for (int32_t k = 0; k < kPadsShown; ++k) {
            const QV::RCPtr<QV::LControl> pad =
                EditPanel::FindChildAs<QV::LControl>(this, kPadsPanelChildren[k]);
            // A panel without IPad is skipped and keeps whatever binding it had.
            auto* module = dynamic_cast<IPad*>(pad.Get());
            if (module == nullptr) {
                continue;
            }
            // Example: page 1, k = 2 gives index 6, so that panel's ids start at first + 12 and
            // its header reads "PAD 7".
            const int32_t index = page * kPadsShown + k;
            module->SetFirstParamID(this, first + kIdsPerPad * index, index);
            EditPanel::SetChildText(pad.Get(), u"headerLabel", kPadsPanelHeaders[index]);
        }
    }
    // The panels show their new pads' values now, not when the engine's next notice comes.
    EditPanel::ShowStoredValues(*this, GetFirstParamID(), kPadCount * kIdsPerPad);
}

QV::RCPtr<IPad> LPadsPanel::GetPad(int32_t padIndex) {
    if (padIndex < 0 || padIndex >= kPadCount) {
        return nullptr;
    }
    // The modulo picks the panel, so index 5 looks in "pad2". If "pad2" is bound to index 1 (page
    // 0), the index check returns null.
    const QV::RCPtr<IPad> pad = EditPanel::FindChildAs<IPad>(this, kPadsPanelChildren[padIndex % kPadsShown]);
    return pad && pad->GetIndex() == padIndex ? pad : nullptr;
}
