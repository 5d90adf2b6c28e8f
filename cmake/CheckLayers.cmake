# Fails when a file of the core layer includes a header of the window layer.
#
#   cmake -DSOURCE_DIR=<src folder> [-DSTAMP=<file>] -P CheckLayers.cmake
#
# The core layer is every .cpp and .h below SOURCE_DIR outside a ui/ folder,
# except the window program's entry point (app/). quorvane-convert (cli/)
# belongs to the core side: it must run without desktop libraries.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: SOURCE_DIR is not set")
endif()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
set(offenders "")
foreach(source ${sources})
  if(source MATCHES "(^|/)ui/" OR source MATCHES "^app/")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*/)?ui/")
  foreach(line ${includes})
    string(STRIP "${line}" line)
    list(APPEND offenders "${source} includes a window header: ${line}")
  endforeach()
endforeach()

if(offenders)
  list(JOIN offenders "\n  " report)
  message(FATAL_ERROR "Core files may not include ui/ headers (the window layer builds on the core, "
                      "never the other way round):\n  ${report}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
