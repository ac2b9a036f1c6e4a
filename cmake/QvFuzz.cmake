# qv_add_fuzz_target(NAME SOURCE file CORPUS folder [LIBS target...])
# Builds a libFuzzer-style target (LLVMFuzzerTestOneInput) with the standalone runner as
# fuzz_NAME, and lets ctest replay the seed corpus through it as fuzz.NAME.
function(qv_add_fuzz_target name)
    cmake_parse_arguments(arg "" "SOURCE;CORPUS" "LIBS" ${ARGN})
    add_executable(fuzz_${name} ${arg_SOURCE} ${CMAKE_SOURCE_DIR}/tests/fuzz/standaloneFuzzRunner.cpp)
    target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(fuzz_${name} PRIVATE qv_warnings ${arg_LIBS})
    add_test(NAME fuzz.${name} COMMAND fuzz_${name} ${arg_CORPUS})
endfunction()
