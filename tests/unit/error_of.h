// Runs `body` and returns the number of the AppError it throws, or nullopt when it throws none.
#pragma once

#include <optional>

#include "app_error.h"

namespace vx::test {

template <typename F>
std::optional<int> ErrorOf(F&& body) {
    try {
        body();
    } catch (const AppError& e) {
        return e.number();
    }
    return std::nullopt;
}

}  // namespace vx::test
