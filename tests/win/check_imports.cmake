# Checks that an executable imports only DLLs that ship with Windows: no libstdc++, libgcc or
# winpthread DLL may be needed beside it.
#   cmake -DEXE=Vexaglyph.exe -DOBJDUMP=x86_64-w64-mingw32-objdump -P check_imports.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS "${EXE}")
    message(FATAL_ERROR "no executable at '${EXE}'")
endif()
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p failed on ${EXE}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
if(NOT lines)
    message(FATAL_ERROR "${EXE} imports no DLL at all: not a Windows program?")
endif()

# DLLs of Windows itself that a program of this kind may use. Extend the list when a new
# system DLL is really needed.
set(system_dlls
    kernel32 user32 gdi32 comctl32 comdlg32 shell32 shlwapi advapi32 ole32 oleaut32 uxtheme
    winmm msvcrt ucrtbase version shcore dwmapi imm32 ntdll psapi powrprof wbemuuid setupapi
    crypt32 bcrypt ws2_32 wininet urlmon wtsapi32)
set(bad "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^DLL Name: *" "" dll "${line}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" lower)
    string(REGEX REPLACE "\\.dll$" "" stem "${lower}")
    message(STATUS "imports ${dll}")
    if(stem MATCHES "^api-ms-win-")
        continue()  # the system's API sets
    endif()
    if(NOT stem IN_LIST system_dlls)
        list(APPEND bad "${dll}")
    endif()
endforeach()
if(bad)
    message(FATAL_ERROR "${EXE} imports DLLs that do not ship with Windows: ${bad}")
endif()
