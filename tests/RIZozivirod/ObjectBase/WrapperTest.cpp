/*
 * Tests two wrappers: a parameter value list wrapped as a reference-counted object, and a string
 * wrapped as a taggable object. The first test builds a one-entry list, wraps it, passes it
 * through a base-class pointer as a notification parameter would be, and reads the entry back. The
 * others check that the string wrapper shows the wrapped text and that a tag set on it goes away
 * with the wrapper.
 */
#include "RIZozivirod/ObjectBase/Wrapper.h"

#include <gtest/gtest.h>

#include "RIZozivirod/ObjectBase/TaggableObject.h"
#include "RIZozivirod/Utilities/Storage/ParamTypes.h"
#include "RIZozivirod/Utilities/Storage/StringT.h"

namespace QV {
namespace {

using ValuesWrapper = LWrapper<ParamValues, LRefCountedObject>;
using StringWrapper = LWrapperStringable<WString, StringToString, LTaggableObject>;

TEST(WrapperTest, AValueListWrapperIsTheListAndASharedObject) {
    EXPECT_EQ(Variant::Empty, ValuesWrapper::Create()->kind);

    ParamValues values;
    ParamDescriptor descriptor(5);
    const uint8_t byte = 7;
    Variant blob;
    blob.SetBlob(&byte, 1);
    values.SetFromValue(descriptor, blob);

    RCPtr<ValuesWrapper> wrapper = ValuesWrapper::Create(values);
    EXPECT_EQ(1, wrapper->GetRefCount());
    // The test expects the wrapper to hold the list in its own storage: its pointer differs from
    // the source's, yet the contents compare equal on the next line.
    EXPECT_NE(values.value.pointer, wrapper->value.pointer);
    EXPECT_TRUE(static_cast<const Variant&>(*wrapper) == values);

    // Received as a notification parameter and cast back.
    const ConstRCPtr<LRefCountedObject> parameter(wrapper);
    // Converting the base pointer back to the wrapper type must give a non-null pointer, which the
    // ASSERT checks before anything reads through it.
    const ConstRCPtr<ValuesWrapper> received(parameter);
    ASSERT_TRUE(received);
    Variant found;
    // FindValue returns 0 when the descriptor is present and fills found with the stored blob.
    EXPECT_EQ(0, received->FindValue(descriptor, found));
    EXPECT_TRUE(found == blob);
    // The list wrapper's text is its class name, not the list's contents.
    EXPECT_TRUE(wrapper->ToString() == u"class QV::LWrapper<QV::ParamValues, QV::LRefCountedObject>");
}

TEST(WrapperTest, AStringWrapperSharesTheTextAndStartsWithoutATag) {
    const WString text(u"label");
    RCPtr<StringWrapper> wrapper = StringWrapper::Create(text);
    EXPECT_TRUE(wrapper->ToString() == u"label");
    EXPECT_EQ(text.GetString(), wrapper->GetString());
    // A new wrapper starts with no tag, so GetTag tests false.
    EXPECT_FALSE(wrapper->GetTag());

    EXPECT_TRUE(StringWrapper::Create(WString())->ToString().IsEmpty());
}

// Counts its destructions.
struct CountedTag : LRefCountedObject {
    explicit CountedTag(int* destroyed) : mDestroyed(destroyed) {}
    ~CountedTag() override { ++*mDestroyed; }
    int* mDestroyed;
};

TEST(WrapperTest, TheTagIsReleasedWithTheObject) {
    int destroyed = 0;
    {
        RCPtr<StringWrapper> wrapper = StringWrapper::Create(WString(u"x"));
        // The wrapper holds the only reference, so the count is 1 after SetTag; releasing the
        // wrapper at the closing brace must then destroy the tag exactly once.
        wrapper->SetTag(RCPtr<LRefCountedObject>(new CountedTag(&destroyed)));
        EXPECT_EQ(1, wrapper->GetTag()->GetRefCount());
    }
    EXPECT_EQ(1, destroyed);
}

}  // namespace
}  // namespace QV
