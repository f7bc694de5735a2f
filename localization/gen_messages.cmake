# Turns the message files (messages/<page code>.txt) into a C++ source holding each file's text
# verbatim as a raw string literal; the catalog parses them once at first use.
#   cmake -DOUT=<file.cpp> -DDIR=<messages folder> -P gen_messages.cmake
if(NOT OUT OR NOT DIR)
    message(FATAL_ERROR "gen_messages.cmake: OUT and DIR are required")
endif()
file(GLOB FILES "${DIR}/*.txt")
if(NOT FILES)
    message(FATAL_ERROR "gen_messages.cmake: no message files in ${DIR}")
endif()

set(body "// Generated from localization/messages/*.txt by gen_messages.cmake. Do not edit.\n")
string(APPEND body "#include \"message_data.h\"\n\nnamespace vx::detail {\n\n")
string(APPEND body "const std::vector<MessageFile>& MessageFiles() {\n")
string(APPEND body "    static const std::vector<MessageFile> files{\n")
list(SORT FILES)
foreach(file IN LISTS FILES)
    get_filename_component(code "${file}" NAME_WE)
    file(READ "${file}" text)
    string(FIND "${text}" ")vxmsg\"" clash)
    if(NOT clash EQUAL -1)
        message(FATAL_ERROR "${file}: contains the text )vxmsg\" which ends the generated literal")
    endif()
    string(APPEND body "        {\"${code}\", R\"vxmsg(${text})vxmsg\"},\n")
endforeach()
string(APPEND body "    };\n    return files;\n}\n\n}  // namespace vx::detail\n")

file(WRITE "${OUT}" "${body}")
