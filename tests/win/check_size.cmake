# Checks that the shipped executable, everything inside it, is at most LIMIT bytes.
#   cmake -DEXE=Vexaglyph.exe -DLIMIT=921600 -P check_size.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS "${EXE}")
    message(FATAL_ERROR "no executable at '${EXE}'")
endif()
file(SIZE "${EXE}" size)
math(EXPR room "${LIMIT} - ${size}")
if(room LESS 0)
    math(EXPR over "-${room}")
    message(FATAL_ERROR "${EXE} is ${size} bytes: ${over} bytes over the ${LIMIT}-byte limit")
endif()
message(STATUS "${EXE}: ${size} bytes, ${room} bytes below the ${LIMIT}-byte limit")
