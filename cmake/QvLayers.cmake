# The order among the system folders: which system folders each one may depend on. Every system
# folder may also use host/ (qvhost), platform/ (qvplatform) and outside libraries (Name::Name);
# qv_system_library refuses anything else. palette/ is in the UI plug-in only and exporthook/ in
# the model plug-in only, so neither may use the other.
#
#   folder                    may depend on
set(QV_LAYER_foundation       "")
set(QV_LAYER_datasource       foundation)
set(QV_LAYER_pdf              foundation)
# document/ may use pdf/: its document operations place the barcode pages that pdf/ makes.
set(QV_LAYER_document         foundation pdf)
set(QV_LAYER_merge            foundation datasource pdf document)
set(QV_LAYER_palette          foundation datasource pdf document merge)
set(QV_LAYER_exporthook       foundation datasource pdf document merge)

# The layers below all system folders.
set(QV_LAYER_BELOW qvhost qvplatform)

# qv_check_layer_deps(<folder> <dep>...)
# Fails the configuration when a dependency of the system folder is not a target, or is one the
# table above does not allow (either flavour of a system folder's library counts as that folder).
function(qv_check_layer_deps folder)
    if(NOT DEFINED QV_LAYER_${folder})
        message(FATAL_ERROR "qv_system_library(${folder}): ${folder}/ is not in the layer table "
                            "(cmake/QvLayers.cmake)")
    endif()
    foreach(dep ${ARGN})
        if(NOT TARGET ${dep})
            message(FATAL_ERROR "qv_system_library(${folder}): DEPS names ${dep}, which is not a "
                                "target (misspelt, or its folder is configured later)")
        endif()
        if(dep MATCHES "::" OR dep IN_LIST QV_LAYER_BELOW)
            continue()
        endif()
        string(REGEX REPLACE "^qv_" "" used ${dep})
        string(REGEX REPLACE "_model$" "" used ${used})
        if(NOT dep MATCHES "^qv_" OR NOT DEFINED QV_LAYER_${used})
            message(FATAL_ERROR "qv_system_library(${folder}): DEPS names ${dep}, which is no "
                                "layer's library")
        endif()
        if(NOT used IN_LIST QV_LAYER_${folder})
            list(JOIN QV_LAYER_${folder} ", " allowed)
            if(NOT allowed)
                set(allowed "no other system folder")
            endif()
            message(FATAL_ERROR "qv_system_library(${folder}): ${folder}/ may not depend on "
                                "${used}/ (${dep}); it may use ${allowed}, host/ and platform/ "
                                "(cmake/QvLayers.cmake)")
        endif()
    endforeach()
endfunction()
