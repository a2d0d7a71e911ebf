/*
 * Keeps a label's text in step with a number box. Initialize finds both children, subscribes to
 * the box's value changes and sets the label once, and every later change reruns UpdateLabel.
 * UpdateLabel truncates the box's value and uses it as an index into the label's string table
 * sorted by id.
 */
#include "UI/PresetEditorCommon/NumberBoxTextSelector.h"

#include <cmath>

#include "RIZozivirod/Controls/Label.h"
#include "RIZozivirod/Controls/NumericUpDown.h"

LNumberBoxTextSelector::LNumberBoxTextSelector(const QV::RCPtr<QV::LControl>& parent, const QV::WString& name)
    : LHandledNotificationClient(parent, name) {}

LNumberBoxTextSelector::~LNumberBoxTextSelector() = default;

int32_t LNumberBoxTextSelector::Initialize() {
    const int32_t result = QV::LPanel::Initialize();
    if (result < 0) {
        return result;
    }
    mHandler = Handler::Create(this);
    mLabel = QV::RCPtr<QV::LLabel>(dynamic_cast<QV::LLabel*>(FindChild(u"label").Get()));
    mNumberBox =
        QV::RCPtr<QV::LNumericUpDown>(dynamic_cast<QV::LNumericUpDown*>(FindChild(u"numericUpDown").Get()));
    // Both parts are the control: a skin without either is refused here, not at the first value.
    QV_CHECK_NULL(mLabel.Get(), "Cannot find child label");
    QV_CHECK_RESULT(mHandler->AddHandler(&LNumberBoxTextSelector::OnValueChange,
                                         QV::RCPtr<QV::LNotificationDistributor>(mNumberBox),
                                         u"NID_VALUE_CHANGE", 0));
    // Sets the label for the initial value, before any change arrives.
    UpdateLabel();
    return result;
}

int32_t LNumberBoxTextSelector::OnValueChange(const QV::RCPtr<QV::LNotificationDistributor>&,
                                              const QV::RCPtr<QV::LNotification>&) {
    UpdateLabel();
    return 1;
}

void LNumberBoxTextSelector::UpdateLabel() {
    if (!mLabel || !mNumberBox) {
        return;
    }
    // Truncation toward zero: a value of 2.7 becomes 2 and picks the third sorted entry.
    const double value = std::trunc(mNumberBox->ValueFromNormalized(mNumberBox->GetNormalizedValue()));
    const QV::RCPtr<QV::LStringTable> table = mLabel->GetStringTable();
    // The negated comparison also rejects NaN, not only negatives.
    if (!table || !(value >= 0.0)) {
        return;
    }
    QV::Array<QV::LStringTable::Entry> entries;
    table->GetSortedEntries(entries);
    // A value at or past the count leaves the text alone; with three entries, value 3 changes
    // nothing.
    if (value < static_cast<double>(entries.GetCount())) {
        mLabel->SetText(entries.GetAt(static_cast<uint32_t>(value)).second);
    }
}
