# Each header of every folder (top level and detail/) compiled on its own, twice over so that a
# missing #pragma once shows too: a header that leans on what its includer happened to include
# first fails here rather than in the next file that uses it. Each is compiled with its own
# folder's library's include path only, so a header that reaches past its layer fails as well.
set(qv_header_check_dir ${CMAKE_BINARY_DIR}/header-check)

# folder (below the source root) -> the library whose include path its headers get
set(qv_header_check_folders
    platform/core qvplatform
    platform/ui qvplatform
    platform/pdf qvplatform
    platform/script qvplatform
    host/include/host qvhost
    host/testing/include/host/testing qvhost_testing
    host/src qvhost_private
    host/src/model qvhost_private
    host/src/text qvhost_private
    host/src/commands qvhost_private
    host/src/files qvhost_private
    host/src/export qvhost_private
    host/src/place qvhost_private
    host/src/plugin qvhost_private
    foundation qv_foundation
    datasource qv_datasource
    pdf qv_pdf
    document qv_document
    merge qv_merge
    palette qv_palette
    exporthook qv_exporthook)

set(qv_header_check_targets)
while(qv_header_check_folders)
    list(POP_FRONT qv_header_check_folders folder lib)
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
         ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/detail/*.h)
    if(NOT headers)
        continue()
    endif()
    set(sources)
    foreach(header ${headers})
        # As includers write them: the host's SDK and test-support headers as "host/...", its
        # private ones relative to host/src, the rest by their path.
        string(REGEX REPLACE "^host/(testing/)?include/|^host/src/" "" spelled ${header})
        string(REGEX REPLACE "[/.]" "_" stem ${header})
        set(source ${qv_header_check_dir}/${stem}.cpp)
        file(CONFIGURE OUTPUT ${source}
             CONTENT "#include \"${spelled}\"\n#include \"${spelled}\"\n")
        list(APPEND sources ${source})
    endforeach()
    string(REGEX REPLACE "/" "_" name ${folder})
    add_library(qv_header_check_${name} OBJECT ${sources})
    target_link_libraries(qv_header_check_${name} PRIVATE ${lib} qv_warnings)
    list(APPEND qv_header_check_targets qv_header_check_${name})
endwhile()

# The objects are built with everything else; the test proves they are up to date.
add_custom_target(qv_header_check)
add_dependencies(qv_header_check ${qv_header_check_targets})
add_test(NAME checks.headers
         COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target qv_header_check)
set_tests_properties(checks.headers PROPERTIES RESOURCE_LOCK qv_build_tree)
