// The message files as built into the program: one entry per messages/<page code>.txt, holding
// the file's UTF-8 text verbatim (generated at build time by gen_messages.cmake).
#pragma once

#include <string_view>
#include <vector>

namespace vx::detail {

struct MessageFile {
    std::string_view pageCode;
    std::string_view text;
};

const std::vector<MessageFile>& MessageFiles();

}  // namespace vx::detail
