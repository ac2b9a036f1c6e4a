# Include probes: an include that skips a layer does not compile. Each probe is one generated
# file built as an EXCLUDE_FROM_ALL object library linked like a system folder; its ctest test
# builds it and checks the outcome (includeProbe.sh). The positive controls prove that the probe
# targets compile at all, so a refused include cannot pass for the wrong reason.
set(qv_probe_dir ${CMAKE_BINARY_DIR}/include-probes)

# qv_include_probe(<name> LINK <lib> EXPECT <compiles|missing> INCLUDE <header>...)
# Headers are named as includers write them; for "missing", one header, by its path below the
# source root.
function(qv_include_probe name)
    cmake_parse_arguments(arg "" "LINK;EXPECT" "INCLUDE" ${ARGN})
    set(content "")
    foreach(header ${arg_INCLUDE})
        string(APPEND content "#include \"${header}\"\n")
    endforeach()
    file(CONFIGURE OUTPUT ${qv_probe_dir}/${name}.cpp CONTENT "${content}")
    add_library(qv_probe_${name} OBJECT EXCLUDE_FROM_ALL ${qv_probe_dir}/${name}.cpp)
    target_link_libraries(qv_probe_${name} PRIVATE ${arg_LINK} qv_warnings)
    add_test(NAME checks.layers.${name}
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/checks/includeProbe.sh ${CMAKE_BINARY_DIR}
                     qv_probe_${name} ${arg_EXPECT} ${arg_INCLUDE}
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(checks.layers.${name} PROPERTIES RESOURCE_LOCK qv_build_tree)
endfunction()

# The first header (by name) below a folder, as its path below the source root, so that no probe
# breaks when a file is renamed.
function(qv_first_header out glob)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${glob})
    list(SORT found)
    list(LENGTH found count)
    if(count EQUAL 0)
        message(FATAL_ERROR "include probes: no header matches ${glob}")
    endif()
    list(GET found 0 first)
    set(${out} ${first} PARENT_SCOPE)
endfunction()

# The host's composer, as system code might try to spell it.
set(host_private host/src/text/composer.h)
qv_first_header(host_sdk "host/include/host/*.h")
string(REGEX REPLACE "^host/include/" "" host_sdk ${host_sdk})
qv_first_header(merge_header "merge/*.h")
qv_first_header(document_header "document/*.h")
qv_first_header(pdf_header "pdf/*.h")
qv_first_header(foundation_header "foundation/*.h")
qv_first_header(platform_header "platform/core/*.h")

# merge/ may use document/ and the host's SDK, never the host's private sources.
qv_include_probe(mergeReachesItsLayers LINK qv_merge EXPECT compiles
                 INCLUDE ${merge_header} ${document_header} ${host_sdk} ${platform_header})
qv_include_probe(mergeIncludesHostSource LINK qv_merge EXPECT missing INCLUDE ${host_private})
# pdf/ may use foundation/, never merge/ above it.
qv_include_probe(pdfReachesItsLayers LINK qv_pdf EXPECT compiles
                 INCLUDE ${pdf_header} ${foundation_header} ${platform_header})
qv_include_probe(pdfIncludesMerge LINK qv_pdf EXPECT missing INCLUDE ${merge_header})

# The layer table itself: qv_system_library refuses what it does not allow.
add_test(NAME checks.layerTable
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/checks/layerTable.sh ${CMAKE_COMMAND}
                 ${CMAKE_CURRENT_SOURCE_DIR}/checks/layerTable ${CMAKE_SOURCE_DIR}/cmake
                 ${CMAKE_CURRENT_BINARY_DIR}/layer-table)
