# qv_add_fuzz_target(NAME SOURCE file CORPUS folder [LIBS target...])
# Builds a libFuzzer-style target (LLVMFuzzerTestOneInput) as fuzz_NAME and lets ctest replay
# the seed corpus through it as fuzz.NAME. Ordinarily the standalone runner drives it; with
# QV_FUZZ (the "fuzz" preset, clang) libFuzzer does, which scripts/fuzz runs for real and
# ctest still only replays (-runs=0).
function(qv_add_fuzz_target name)
    cmake_parse_arguments(arg "" "SOURCE;CORPUS" "LIBS" ${ARGN})
    if(QV_FUZZ)
        add_executable(fuzz_${name} ${arg_SOURCE})
        target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    else()
        add_executable(fuzz_${name} ${arg_SOURCE}
                       ${CMAKE_SOURCE_DIR}/tests/fuzz/standaloneFuzzRunner.cpp)
    endif()
    # Only the libraries it links, and its own folder.
    get_filename_component(source ${arg_SOURCE} ABSOLUTE)
    get_filename_component(dir ${source} DIRECTORY)
    target_include_directories(fuzz_${name} PRIVATE ${dir})
    target_link_libraries(fuzz_${name} PRIVATE qv_warnings ${arg_LIBS})
    if(QV_FUZZ)
        add_test(NAME fuzz.${name} COMMAND fuzz_${name} -runs=0 ${arg_CORPUS})
    else()
        add_test(NAME fuzz.${name} COMMAND fuzz_${name} ${arg_CORPUS})
    endif()
    set_property(GLOBAL APPEND PROPERTY QV_FUZZ_TARGETS fuzz_${name})
endfunction()
