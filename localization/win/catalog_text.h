// A message of the string catalog in the current language, as the Windows API takes it.
#pragma once

#include <string>

#include "string_catalog.h"
#include "win_util.h"

namespace vx::win {

inline std::wstring CatalogText(int number) {
    return Widen(StringCatalog::LoadMessage(number));
}

}  // namespace vx::win
