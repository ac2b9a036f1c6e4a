# qv_add_fuzz_target(NAME SOURCE file CORPUS folder [LIBS target...])
# Builds a libFuzzer-style target (LLVMFuzzerTestOneInput) with the standalone runner as
# fuzz_NAME, and lets ctest replay the seed corpus through it as fuzz.NAME.
function(qv_add_fuzz_target name)
    cmake_parse_arguments(arg "" "SOURCE;CORPUS" "LIBS" ${ARGN})
    add_executable(fuzz_${name} ${arg_SOURCE} ${CMAKE_SOURCE_DIR}/tests/fuzz/standaloneFuzzRunner.cpp)
    # Only the libraries it links, and its own folder.
    get_filename_component(source ${arg_SOURCE} ABSOLUTE)
    get_filename_component(dir ${source} DIRECTORY)
    target_include_directories(fuzz_${name} PRIVATE ${dir})
    target_link_libraries(fuzz_${name} PRIVATE qv_warnings ${arg_LIBS})
    add_test(NAME fuzz.${name} COMMAND fuzz_${name} ${arg_CORPUS})
endfunction()
