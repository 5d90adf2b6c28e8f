# Fails when a source file includes a header it may not see.
#
#   cmake -DSOURCE_DIR=<src folder> [-DSTAMP=<file>] -P CheckLayers.cmake
#
# Two rules:
#
# 1. Window layer: a file outside a ui/ folder (the core, and quorvane-convert
#    in cli/, which must run without desktop libraries) never includes a
#    header of a ui/ folder. The window program's entry point (app/) may.
# 2. Folder order: the folders of src/ stand in the order below, lowest
#    first; folders on one line are peers. A file includes headers of its
#    own folder and of folders on lower lines only, never of a peer or of a
#    higher folder, so the subsystems cannot grow into a knot. A ui/ folder
#    is part of its folder for this rule. A folder missing from the order
#    fails the check, so a new one gets its place here.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: SOURCE_DIR is not set")
endif()

set(QUORVANE_FOLDER_ORDER
  "base"                          # settings store and file, stored files, paths, product profile, desktop services
  "engine"                        # media engine interface, formats table, FFmpeg engine, script reader
  "options|player|burner"         # options record, built-in player, disc burning
  "lists"                         # items lists, their files and grid
  "capture|effects|scenarios"     # recorder and camera, effects scripts, scenarios
  "run"                           # the engine-job driver and the conversion runs, end-of-job events
  "tools"                         # joiner, splitter and burner runs
  "core"                          # start-up and the main window
  "cli|app")                      # the two programs

set(level 0)
foreach(line ${QUORVANE_FOLDER_ORDER})
  string(REPLACE "|" ";" peers "${line}")
  foreach(folder ${peers})
    set(level_of_${folder} ${level})
  endforeach()
  math(EXPR level "${level} + 1")
endforeach()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
set(offenders "")
foreach(source ${sources})
  string(REGEX REPLACE "/.*" "" folder "${source}")
  if(NOT DEFINED level_of_${folder})
    list(APPEND offenders "${source} is in a folder the order does not name: ${folder}/ (add it in cmake/CheckLayers.cmake)")
    continue()
  endif()
  set(in_ui FALSE)
  if(source MATCHES "(^|/)ui/" OR folder STREQUAL "app")
    set(in_ui TRUE)
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line ${includes})
    string(STRIP "${line}" line)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*" "\\1" header "${line}")
    if(NOT in_ui AND header MATCHES "(^|/)ui/")
      list(APPEND offenders "${source} includes a window header: ${line}")
      continue()
    endif()
    string(REGEX REPLACE "/.*" "" target "${header}")
    if(target STREQUAL folder OR NOT header MATCHES "/" OR NOT DEFINED level_of_${target})
      continue()
    endif()
    if(NOT level_of_${target} LESS level_of_${folder})
      list(APPEND offenders "${source} includes a header of ${target}/, which is not below ${folder}/: ${line}")
    endif()
  endforeach()
endforeach()

if(offenders)
  list(JOIN offenders "\n  " report)
  message(FATAL_ERROR "Includes against the layers (ui/ headers only from ui/ folders; folders only from lower "
                      "folders, in the order of cmake/CheckLayers.cmake):\n  ${report}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
