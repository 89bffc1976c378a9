# Checks that every number with a name is written by its name: a command,
# control, text, dialog, bitmap or menu number is named once in a header (an
# id table: ID_..., IDC_..., IDS_..., IDD_..., IDB_..., IDR_..., CMD_...),
# and a four- or five-digit literal equal to such a number anywhere else in
# the layers' sources is reported, when the file could include the header
# that names it (its own layer or one below it; in the design program its
# own folder or one below it: document < the rest; both programs see the
# shell, appshell/).
#
# An id defined in a source file (a local enum or constant) is a second name
# of a number and is reported too. Tests are not scanned: they pin the
# numbers that the programs' files and packs rely on. Comments, string
# literals and the rows of the resource registries ({K::String, 12010,
# "..."}: the tables of the numbers a language pack must hold) are skipped.
#
#   cmake -DROOT=<source tree> -P check-id-literals.cmake
#
# Prints one line per literal and fails when there is any.

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P check-id-literals.cmake")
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
# The design program's inner order; its other folders hold the top rank.
set(_designapp_folders document)
list(LENGTH _designapp_folders _designapp_top)

# A name that is an id, and its definition with its number.
set(_id_name "(ID[A-Z]*|CMD)_[A-Za-z0-9_]+")
set(_id_definition "(^|[^A-Za-z0-9_])(${_id_name})[ \t]*=[ \t]*([0-9]+)([^A-Za-z0-9_.]|$)")
# Any name given a number (the numbers of other constants are no uses).
set(_definition "[A-Za-z_][A-Za-z0-9_]*[ \t]*=[ \t]*[0-9]+")

# Layer, layer rank and folder rank of a path relative to ROOT.
function(place_of rel out_layer out_rank out_folder)
  string(REPLACE "/" ";" _parts "${rel}")
  list(GET _parts 0 _layer)
  set(${out_layer} "${_layer}" PARENT_SCOPE)
  set(${out_rank} "${_layer_rank_${_layer}}" PARENT_SCOPE)
  set(_folder ${_designapp_top})
  list(LENGTH _parts _n)
  if(_layer STREQUAL "designapp" AND _n GREATER 2)
    list(GET _parts 1 _sub)
    list(FIND _designapp_folders ${_sub} _k)
    if(_k GREATER_EQUAL 0)
      set(_folder ${_k})
    endif()
  endif()
  set(${out_folder} ${_folder} PARENT_SCOPE)
endfunction()

# Whether a file at (layer, rank, folder) may include a header at (hlayer,
# hrank, hfolder).
function(sees layer rank folder hlayer hrank hfolder out)
  set(_yes FALSE)
  if(hlayer STREQUAL layer)
    if(NOT layer STREQUAL "designapp" OR NOT hfolder GREATER folder)
      set(_yes TRUE)
    endif()
  elseif(hrank LESS rank)
    set(_yes TRUE)
  endif()
  set(${out} ${_yes} PARENT_SCOPE)
endfunction()

# A line without its comment and the contents of its string literals.
function(code_of line out)
  string(REPLACE ";" " " _code "${line}")
  string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"" "\"\"" _code "${_code}")
  string(REGEX REPLACE "//.*$" "" _code "${_code}")
  string(REGEX REPLACE "/\\*.*\\*/" "" _code "${_code}")
  if(_code MATCHES "^[ \t]*(\\*|/\\*)")
    set(_code "")
  endif()
  string(REGEX REPLACE "{[ \t]*K::[A-Za-z]+[ \t]*,[ \t]*[0-9]+[ \t]*," "{" _code "${_code}")
  set(${out} "${_code}" PARENT_SCOPE)
endfunction()

set(_files "")
foreach(_layer IN LISTS _layers)
  if(IS_DIRECTORY "${ROOT}/${_layer}")
    file(GLOB_RECURSE _found RELATIVE "${ROOT}" "${ROOT}/${_layer}/*.h" "${ROOT}/${_layer}/*.hpp"
         "${ROOT}/${_layer}/*.cpp" "${ROOT}/${_layer}/*.inc")
    list(APPEND _files ${_found})
  endif()
endforeach()
list(FILTER _files EXCLUDE REGEX "(^|/)tests/")
list(SORT _files)

# The id tables: every id that a header names, by number.
set(_numbers "")
foreach(_f IN LISTS _files)
  if(NOT _f MATCHES "\\.(h|hpp)$")
    continue()
  endif()
  place_of("${_f}" _hlayer _hrank _hfolder)
  file(STRINGS "${ROOT}/${_f}" _lines REGEX "(ID[A-Z]*|CMD)_[A-Za-z0-9_]+[ \t]*=[ \t]*[0-9][0-9][0-9][0-9]")
  foreach(_line IN LISTS _lines)
    code_of("${_line}" _code)
    string(REGEX MATCHALL "${_id_definition}" _defs "${_code}")
    foreach(_def IN LISTS _defs)
      string(REGEX REPLACE "${_id_definition}" "\\2" _name "${_def}")
      string(REGEX REPLACE "${_id_definition}" "\\4" _value "${_def}")
      if(_value GREATER_EQUAL 1000 AND _value LESS 100000)
        math(EXPR _value "${_value}") # no leading zeros
        list(APPEND _ids_${_value} "${_name}|${_hlayer}|${_hrank}|${_hfolder}|${_f}")
        list(APPEND _numbers ${_value})
      endif()
    endforeach()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES _numbers)

set(_faults 0)
foreach(_f IN LISTS _files)
  place_of("${_f}" _layer _rank _folder)
  set(_header FALSE)
  if(_f MATCHES "\\.(h|hpp)$")
    set(_header TRUE)
  endif()
  file(STRINGS "${ROOT}/${_f}" _lines REGEX "[0-9][0-9][0-9][0-9]")
  foreach(_line IN LISTS _lines)
    code_of("${_line}" _code)
    if(_code STREQUAL "")
      continue()
    endif()
    # A header's ids are the tables; an id defined in a source file is a
    # second name of its number and stays to be found. Other constants'
    # numbers are no uses of an id.
    if(_header)
      string(REGEX REPLACE "${_definition}" "" _code "${_code}")
    else()
      string(REGEX REPLACE "(^|[^A-Za-z0-9_])(${_id_name})[ \t]*=" "\\1 (" _code "${_code}")
      string(REGEX REPLACE "${_definition}" "" _code "${_code}")
    endif()
    # Each number stands between two characters that are no part of a name
    # or a number.
    string(REGEX REPLACE "([^A-Za-z0-9_.])" "\\1 " _code " ${_code} ")
    string(REGEX MATCHALL "[^A-Za-z0-9_.][0-9][0-9][0-9][0-9][0-9]?[^A-Za-z0-9_.]" _found "${_code}")
    foreach(_m IN LISTS _found)
      string(REGEX REPLACE "[^0-9]" "" _value "${_m}")
      math(EXPR _value "${_value}")
      if(NOT DEFINED _ids_${_value})
        continue()
      endif()
      set(_names "")
      foreach(_id IN LISTS _ids_${_value})
        string(REPLACE "|" ";" _parts "${_id}")
        list(GET _parts 0 _name)
        list(GET _parts 1 _hlayer)
        list(GET _parts 2 _hrank)
        list(GET _parts 3 _hfolder)
        list(GET _parts 4 _hfile)
        sees("${_layer}" "${_rank}" "${_folder}" "${_hlayer}" "${_hrank}" "${_hfolder}" _visible)
        if(_visible)
          list(APPEND _names "${_name} (${_hfile})")
        endif()
      endforeach()
      if(_names)
        list(JOIN _names ", " _names)
        string(STRIP "${_line}" _shown)
        message("${_f}: ${_value} is ${_names}: ${_shown}")
        math(EXPR _faults "${_faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

list(LENGTH _files _scanned)
list(LENGTH _numbers _named)
if(_faults GREATER 0)
  message(FATAL_ERROR "${_faults} literal(s) of a named id in ${_scanned} files")
endif()
message("${_scanned} files write the ${_named} named ids by their names")
