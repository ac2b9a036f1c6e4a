# Shared compile settings and the helpers that make the project's targets.

include(QvLayers)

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
if(QV_FUZZ)
    # Every library carries libFuzzer's coverage; only the fuzz targets link its main. The
    # launcher works around qpdf's headers, which clang cannot compile in C++20.
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_SOURCE_DIR}/cmake/fuzzCompile.sh)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# The project's version, for every program that prints one (QV_VERSION, a string literal).
add_library(qv_version INTERFACE)
target_compile_definitions(qv_version INTERFACE QV_VERSION="${PROJECT_VERSION}")

# qv_expose_folder(<target> <PUBLIC|INTERFACE|PRIVATE> <folder> [AS <name>])
# Gives the target an include directory of its own, ${CMAKE_BINARY_DIR}/include/<target>/, that
# holds one symbolic link <name> (default: <folder>) -> ${CMAKE_SOURCE_DIR}/<folder>. Whoever gets
# that directory reaches the folder as "<name>/..." and nothing else of the tree, so an include
# that skips a layer fails to compile.
function(qv_expose_folder target scope folder)
    cmake_parse_arguments(arg "" "AS" "" ${ARGN})
    if(NOT arg_AS)
        set(arg_AS ${folder})
    endif()
    set(dir ${CMAKE_BINARY_DIR}/include/${target})
    get_filename_component(parent ${dir}/${arg_AS} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${dir}/${arg_AS} SYMBOLIC)
    target_include_directories(${target} ${scope} ${dir})
endfunction()

# Sources of a folder: its top level and detail/, found again whenever a file is added.
function(qv_glob_sources out dir)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/detail/*.cpp)
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# One flavour of a system folder's library: STATIC from its sources, else INTERFACE, so that
# dependants can name a folder before it has code.
function(qv_add_flavour target include_dir sources deps)
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${include_dir})
        target_link_libraries(${target} PUBLIC ${deps} PRIVATE qv_warnings)
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${include_dir})
        target_link_libraries(${target} INTERFACE ${deps})
    endif()
endfunction()

# qv_system_library(NAME [MODEL] [UI_ONLY file...] [DEPS target...])
# A system folder compiled as a static PIC library for the UI plug-in (qv_NAME) and, with MODEL,
# once more for the model plug-in (qv_NAME_model, QV_MODEL_PLUGIN defined, UI_ONLY files left out).
# Its public include path reaches its own folder only ("NAME/..."), plus what DEPS bring; DEPS
# must be targets that cmake/QvLayers.cmake allows for NAME.
function(qv_system_library name)
    cmake_parse_arguments(arg "MODEL" "" "UI_ONLY;DEPS" ${ARGN})
    qv_check_layer_deps(${name} ${arg_DEPS})
    qv_glob_sources(sources ${CMAKE_CURRENT_SOURCE_DIR})

    # Both flavours share one include folder (see qv_expose_folder).
    set(include_dir ${CMAKE_BINARY_DIR}/include/qv_${name})
    file(MAKE_DIRECTORY ${include_dir})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${name} ${include_dir}/${name} SYMBOLIC)

    qv_add_flavour(qv_${name} ${include_dir} "${sources}" "${arg_DEPS}")
    if(NOT arg_MODEL)
        return()
    endif()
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
    qv_add_flavour(qv_${name}_model ${include_dir} "${model_sources}" "${model_deps}")
    if(model_sources)
        target_compile_definitions(qv_${name}_model PUBLIC QV_MODEL_PLUGIN=1)
    else()
        target_compile_definitions(qv_${name}_model INTERFACE QV_MODEL_PLUGIN=1)
    endif()
endfunction()
