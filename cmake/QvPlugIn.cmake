# Plug-in bundles: <OUTPUT_DIR>/<Name>.bundle/{lib<Name>.so, host-resources.json, Resources/}.
#
# qv_plugin_bundle(<Name>
#     [SOURCES file...]            sources of the plug-in itself
#     [WHOLE_ARCHIVE target...]    static system libraries, linked whole so that the static
#                                  registrars of their factories survive
#     [LINK target...]             further libraries
#     HOST_RESOURCES file          the plug-in's host-resources.json
#     [RESOURCES path...]          files and folders copied into Resources/
#     [OUTPUT_DIR dir])            default ${QV_PLUGIN_DIR}
#
# Only GetPlugIn is exported (hidden visibility and a version script), and the library binds its
# own symbols to itself (-Bsymbolic), so every plug-in keeps its own globals even when two of
# them hold the same code. The host opens it with dlopen(RTLD_NOW | RTLD_LOCAL).

set(QV_PLUGIN_ENTRY_SOURCE ${CMAKE_SOURCE_DIR}/host/plugin/PlugInMain.cpp)
set(QV_PLUGIN_VERSION_SCRIPT ${CMAKE_BINARY_DIR}/qv-plugin-exports.map)
file(WRITE ${QV_PLUGIN_VERSION_SCRIPT} "{\n  global: GetPlugIn;\n  local: *;\n};\n")

function(qv_plugin_bundle name)
    cmake_parse_arguments(arg "" "HOST_RESOURCES;OUTPUT_DIR" "SOURCES;WHOLE_ARCHIVE;LINK;RESOURCES"
                          ${ARGN})
    if(NOT arg_HOST_RESOURCES)
        message(FATAL_ERROR "qv_plugin_bundle(${name}): HOST_RESOURCES is required")
    endif()
    if(NOT arg_OUTPUT_DIR)
        set(arg_OUTPUT_DIR ${QV_PLUGIN_DIR})
    endif()
    set(bundle ${arg_OUTPUT_DIR}/${name}.bundle)

    add_library(${name} MODULE ${QV_PLUGIN_ENTRY_SOURCE} ${arg_SOURCES})
    set_target_properties(${name} PROPERTIES
        OUTPUT_NAME ${name}
        PREFIX lib
        SUFFIX .so
        LIBRARY_OUTPUT_DIRECTORY ${bundle}
        CXX_VISIBILITY_PRESET hidden
        C_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_link_options(${name} PRIVATE -Wl,-Bsymbolic
                        -Wl,--version-script=${QV_PLUGIN_VERSION_SCRIPT})
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${QV_PLUGIN_VERSION_SCRIPT})
    foreach(lib ${arg_WHOLE_ARCHIVE})
        target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
        # The same library also arrives plainly as another one's dependency: whole wins.
        set_property(TARGET ${name} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
    endforeach()
    target_link_libraries(${name} PRIVATE qvhost qv_warnings ${arg_LINK})

    # The resource definitions are copied at configure time (configure_file tracks changes);
    # Resources/ is refreshed on every build.
    configure_file(${arg_HOST_RESOURCES} ${bundle}/host-resources.json COPYONLY)
    set(copy_commands ${CMAKE_COMMAND} -E make_directory ${bundle}/Resources)
    foreach(res ${arg_RESOURCES})
        if(IS_DIRECTORY ${res})
            list(APPEND copy_commands COMMAND ${CMAKE_COMMAND} -E copy_directory ${res}
                 ${bundle}/Resources)
        else()
            list(APPEND copy_commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${res}
                 ${bundle}/Resources)
        endif()
    endforeach()
    add_custom_target(${name}_resources ALL ${copy_commands} VERBATIM)
    add_dependencies(${name} ${name}_resources)
endfunction()
