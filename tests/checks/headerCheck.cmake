# Each public header of platform/, foundation/ and the host SDK compiled on its own (twice over,
# so a missing #pragma once shows too): a header that leans on what its includer happened to
# include first fails here rather than in the next file that uses it.
set(qv_header_check_dir ${CMAKE_BINARY_DIR}/header-check)
file(GLOB qv_checked_headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
     ${CMAKE_SOURCE_DIR}/platform/core/*.h ${CMAKE_SOURCE_DIR}/platform/ui/*.h
     ${CMAKE_SOURCE_DIR}/platform/pdf/*.h ${CMAKE_SOURCE_DIR}/foundation/*.h
     ${CMAKE_SOURCE_DIR}/host/include/host/*.h)
set(qv_header_check_sources)
foreach(header ${qv_checked_headers})
    string(REGEX REPLACE "[/.]" "_" stem ${header})
    set(source ${qv_header_check_dir}/${stem}.cpp)
    file(CONFIGURE OUTPUT ${source}
         CONTENT "#include \"${header}\"\n#include \"${header}\"\n")
    list(APPEND qv_header_check_sources ${source})
endforeach()
add_library(qv_header_check OBJECT ${qv_header_check_sources})
target_include_directories(qv_header_check PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(qv_header_check PRIVATE qvplatform qvhost qv_warnings)
# The objects are built with everything else; the test proves they are up to date.
add_test(NAME checks.headers
         COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target qv_header_check)
