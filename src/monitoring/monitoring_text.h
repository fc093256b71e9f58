// The monitors' messages: a marked text in the current language with its %1, %2, ... filled
// in one pass (an argument's own "%2" stays as it is).
#pragma once

#include <QString>

#include "common/tr.h"

namespace qor::monitoring {

template <typename... Args>
QString Say(TrText text, const Args&... args) {
    if constexpr (sizeof...(Args) == 0)
        return common::Tr(text);
    else
        return common::Tr(text).arg(args...);
}

}  // namespace qor::monitoring
