#pragma once

#include <cstdint>
#include <vector>

#include "RIZozivirod/Utilities/Storage/Array.h"

namespace TestSupport {

// An array's elements in order, for comparing with a list of expected values.
template <class T>
std::vector<T> Contents(const QV::IArray<T>& array) {
    std::vector<T> values;
    for (uint32_t i = 0; i < array.GetCount(); ++i) {
        values.push_back(array.GetAt(i));
    }
    return values;
}

}  // namespace TestSupport
