#pragma once

#include <string>

#include "RIZozivirod/Utilities/Storage/StringT.h"

namespace TestSupport {

// A wide text as UTF-8, for test messages and comparisons with narrow literals.
inline std::string Utf8(const QV::WString& text) {
    return QV::NString(text).GetString();
}

}  // namespace TestSupport
