# Checks the direction of every #include "..." in the layer folders of a
# source tree: a file may include its own layer and the layers below it, and
# inside the geometry kernel its own folder and the folders below it.
#
#   layers:          platform < geometry < exchange < rolldesign < appshell
#                    < designapp, viewer
#   The two programs (designapp/, viewer/) share a rank but not their code:
#   neither includes the other; what both use lives in the shell (appshell/).
#   geometry folders: core < primitives < containers < algorithms
#                     < curves < surfaces < mesh < display
#
#   design program folders: document < the rest of designapp/
#                           (views, dialogs, the program's shell; tests)
#   designapp/document/ holds the design's model: no toolkit header there
#   (#include <wx/...>).
#
# Files at the top of geometry/ (an umbrella header) and the tests stand above
# every kernel folder: tests may build their fixtures from any folder of
# their layer, but not from a layer above it. An include that names no layer
# ("CBem.h") is the file beside the including one, or else the one file of
# that name in the scanned layers (the area folders are on the include path).
#
#   cmake -DROOT=<source tree> -P check-includes.cmake
#
# Prints one line per upward include and fails when there is any.

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P check-includes.cmake")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

set(_layers platform geometry exchange rolldesign appshell designapp viewer)
set(_layer_rank_platform 0)
set(_layer_rank_geometry 1)
set(_layer_rank_exchange 2)
set(_layer_rank_rolldesign 3)
set(_layer_rank_appshell 4)
set(_layer_rank_designapp 5)
set(_layer_rank_viewer 5)

set(_kernel_folders core primitives containers algorithms curves surfaces mesh display)
# The rank that the top of geometry/ and every tests/ folder hold.
list(LENGTH _kernel_folders _kernel_top)
# The design program's inner order; every other folder of designapp/ holds
# the top rank.
set(_designapp_folders document)
list(LENGTH _designapp_folders _designapp_top)

# Layer and kernel rank and the layer's folder of a path relative to ROOT; an
# empty layer rank for a path outside the layers.
function(rank_of rel out_layer out_kernel out_name)
  set(${out_layer} "" PARENT_SCOPE)
  set(${out_kernel} ${_kernel_top} PARENT_SCOPE)
  string(REPLACE "/" ";" _parts "${rel}")
  list(GET _parts 0 _layer)
  set(${out_name} "${_layer}" PARENT_SCOPE)
  if(NOT DEFINED _layer_rank_${_layer})
    return()
  endif()
  set(${out_layer} ${_layer_rank_${_layer}} PARENT_SCOPE)
  list(LENGTH _parts _n)
  if(_layer STREQUAL "geometry" AND _n GREATER 2 AND NOT rel MATCHES "(^|/)tests/")
    list(GET _parts 1 _folder)
    list(FIND _kernel_folders ${_folder} _k)
    if(_k GREATER_EQUAL 0)
      set(${out_kernel} ${_k} PARENT_SCOPE)
    endif()
  elseif(_layer STREQUAL "designapp")
    set(${out_kernel} ${_designapp_top} PARENT_SCOPE)
    if(_n GREATER 2 AND NOT rel MATCHES "(^|/)tests/")
      list(GET _parts 1 _folder)
      list(FIND _designapp_folders ${_folder} _k)
      if(_k GREATER_EQUAL 0)
        set(${out_kernel} ${_k} PARENT_SCOPE)
      endif()
    endif()
  endif()
endfunction()

set(_files "")
foreach(_layer IN LISTS _layers)
  if(IS_DIRECTORY "${ROOT}/${_layer}")
    file(GLOB_RECURSE _found RELATIVE "${ROOT}" "${ROOT}/${_layer}/*.h" "${ROOT}/${_layer}/*.hpp"
         "${ROOT}/${_layer}/*.cpp" "${ROOT}/${_layer}/*.inc")
    list(APPEND _files ${_found})
  endif()
endforeach()
list(SORT _files)

# Where each file name lives, for includes written without a folder.
foreach(_f IN LISTS _files)
  get_filename_component(_name "${_f}" NAME)
  string(MAKE_C_IDENTIFIER "${_name}" _key)
  list(APPEND _where_${_key} "${_f}")
endforeach()

set(_faults 0)
foreach(_f IN LISTS _files)
  rank_of("${_f}" _from_layer _from_kernel _from_name)
  get_filename_component(_dir "${_f}" DIRECTORY)
  if(_f MATCHES "^designapp/document/")
    file(STRINGS "${ROOT}/${_f}" _toolkit REGEX "^[ \t]*#[ \t]*include[ \t]*<wx/")
    foreach(_line IN LISTS _toolkit)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>.*" "\\1" _inc "${_line}")
      message("${_f}: includes <${_inc}> in the design's model, which has no toolkit")
      math(EXPR _faults "${_faults} + 1")
    endforeach()
  endif()
  file(STRINGS "${ROOT}/${_f}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(_line IN LISTS _lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" _inc "${_line}")
    set(_target "")
    if(EXISTS "${ROOT}/${_dir}/${_inc}")
      file(RELATIVE_PATH _target "${ROOT}" "${ROOT}/${_dir}/${_inc}")
    elseif(_inc MATCHES "/")
      set(_target "${_inc}")
    else()
      string(MAKE_C_IDENTIFIER "${_inc}" _key)
      list(LENGTH _where_${_key} _count)
      if(_count EQUAL 1)
        set(_target "${_where_${_key}}")
      elseif(_count GREATER 1)
        message("${_f}: \"${_inc}\" names no folder and several files have that name")
        math(EXPR _faults "${_faults} + 1")
        continue()
      endif()
    endif()
    if(NOT _target)
      continue()
    endif()
    rank_of("${_target}" _to_layer _to_kernel _to_name)
    if(_to_layer STREQUAL "")
      continue()
    endif()
    if(_to_layer GREATER _from_layer)
      message("${_f}: includes \"${_inc}\" from a layer above its own")
      math(EXPR _faults "${_faults} + 1")
    elseif(_to_layer EQUAL _from_layer AND NOT _to_name STREQUAL _from_name)
      message("${_f}: includes \"${_inc}\" from the other program")
      math(EXPR _faults "${_faults} + 1")
    elseif(_to_layer EQUAL _from_layer AND _to_kernel GREATER _from_kernel)
      message("${_f}: includes \"${_inc}\" from a folder above its own")
      math(EXPR _faults "${_faults} + 1")
    endif()
  endforeach()
endforeach()

list(LENGTH _files _scanned)
if(_faults GREATER 0)
  message(FATAL_ERROR "${_faults} upward include(s) in ${_scanned} files")
endif()
message("${_scanned} files include only their own folder and the ones below it")
