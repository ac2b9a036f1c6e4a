# Shared compile settings and the helpers that make the project's targets.

add_library(qv_warnings INTERFACE)
target_compile_options(qv_warnings INTERFACE
    -Wall -Wextra -Wconversion -Wsign-conversion -Wshadow -Wold-style-cast -Wnon-virtual-dtor)
if(QV_WERROR)
    # GCC 12's maybe-uninitialized and restrict misfire on std::string code in optimised builds:
    # they stay visible, but do not fail the build.
    target_compile_options(qv_warnings INTERFACE -Werror -Wno-error=maybe-uninitialized -Wno-error=restrict)
endif()
# qpdf's headers stay on the old pointer holder unless told otherwise.
target_compile_definitions(qv_warnings INTERFACE POINTERHOLDER_TRANSITION=4)

if(QV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Sources of a folder: its top level and detail/, found again whenever a file is added.
function(qv_glob_sources out dir)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/detail/*.cpp)
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# qv_system_library(NAME [MODEL] [UI_ONLY file...] [DEPS target...])
# A system folder compiled as a static PIC library for the UI plug-in (qv_NAME) and, with MODEL,
# once more for the model plug-in (qv_NAME_model, QV_MODEL_PLUGIN defined, UI_ONLY files left out).
function(qv_system_library name)
    cmake_parse_arguments(arg "MODEL" "" "UI_ONLY;DEPS" ${ARGN})
    qv_glob_sources(sources ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT sources)
        return()
    endif()
    # Folders without sources make no library yet: depend only on what exists.
    set(deps)
    foreach(d ${arg_DEPS})
        if(d MATCHES "::" OR TARGET ${d})
            list(APPEND deps ${d})
        endif()
    endforeach()
    set(arg_DEPS ${deps})
    add_library(qv_${name} STATIC ${sources})
    target_include_directories(qv_${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(qv_${name} PUBLIC ${arg_DEPS} PRIVATE qv_warnings)
    if(arg_MODEL)
        set(model_sources ${sources})
        foreach(f ${arg_UI_ONLY})
            list(REMOVE_ITEM model_sources ${CMAKE_CURRENT_SOURCE_DIR}/${f})
        endforeach()
        set(model_deps)
        foreach(d ${arg_DEPS})
            if(d MATCHES "^qv_" AND TARGET ${d}_model)
                list(APPEND model_deps ${d}_model)
            else()
                list(APPEND model_deps ${d})
            endif()
        endforeach()
        add_library(qv_${name}_model STATIC ${model_sources})
        target_include_directories(qv_${name}_model PUBLIC ${CMAKE_SOURCE_DIR})
        target_compile_definitions(qv_${name}_model PUBLIC QV_MODEL_PLUGIN=1)
        target_link_libraries(qv_${name}_model PUBLIC ${model_deps} PRIVATE qv_warnings)
    endif()
endfunction()

# Links the named targets that exist (folders without sources make no library yet).
function(qv_link_existing target)
    foreach(lib ${ARGN})
        if(TARGET ${lib})
            target_link_libraries(${target} PRIVATE ${lib})
        endif()
    endforeach()
endfunction()
