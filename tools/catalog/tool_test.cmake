# Runs the built vexaglyph-catalog as a user would:
#   --dump prints LINES lines "index<TAB>number<TAB>text", ascending by identifier, exit 0;
#   --check prints nothing and exits 0;
#   a wrong command line prints one line on stderr and exits 2.
#   cmake -DTOOL=<exe> -DLINES=<n> -P tool_test.cmake
function(run expected_rc)
    execute_process(COMMAND ${TOOL} ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL expected_rc)
        message(FATAL_ERROR "'${ARGN}' exited with ${rc}, expected ${expected_rc}: ${err}")
    endif()
    set(out "${out}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()

run(0 --dump)
string(REGEX MATCHALL "\n" newlines "${out}")
list(LENGTH newlines count)
if(NOT count EQUAL LINES)
    message(FATAL_ERROR "--dump printed ${count} lines, expected ${LINES}")
endif()
string(FIND "${out}" "1\t1\t" first_albanian)
string(FIND "${out}" "16\t24\tRunning\n" english_24)
string(FIND "${out}" "25\t166\t" last)
if(first_albanian EQUAL -1 OR english_24 LESS first_albanian OR last LESS english_24)
    message(FATAL_ERROR "--dump is not in identifier order")
endif()
if(NOT out MATCHES "^0\t1\t")
    message(FATAL_ERROR "--dump does not begin with Afrikaans message 1")
endif()

run(0 --check)
if(NOT out STREQUAL "" OR NOT err STREQUAL "")
    message(FATAL_ERROR "--check printed something: ${out}${err}")
endif()

foreach(args "" "--bogus" "--dump;--check")
    run(2 ${args})
    string(REGEX MATCHALL "\n" lines "${err}")
    list(LENGTH lines count)
    if(NOT count EQUAL 1 OR NOT out STREQUAL "")
        message(FATAL_ERROR "'${args}': expected one line on stderr, got: ${err}")
    endif()
endforeach()
