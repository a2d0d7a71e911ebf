#pragma once

#include <string>
#include <vector>

namespace QVTest {

// The notifications the tests post and the order their receivers saw them in.
using Log = std::vector<std::string>;

inline constexpr const char16_t* kValue = u"NID_VALUE_CHANGE";
inline constexpr const char16_t* kOther = u"NID_SELECTION_CHANGE";
inline constexpr const char16_t* kIdle = u"NID_IDLE";
inline constexpr const char16_t* kStatus = u"NID_SET_STATUS_TEXT";

}  // namespace QVTest
