# What the build makes and what it leaves out, and why: each part (a
# platform's programs, a kind of tests) is recorded as built or left out
# by patcher_part, and printed at the end of the configure, into
# parts.txt too, by patcher_parts_summary. With PATCHER_REQUIRE_ALL a part
# left out is an error, so that a green suite never hides a missing
# platform; the FreeDOS tests' boot floppy, which is no part of the
# project, is the one thing that may be missing even so.
include(FeatureSummary)
option(PATCHER_REQUIRE_ALL "Make a part of the build or the tests left out an error" OFF)

# patcher_missing(VARIABLE NAME...): the NAMEs (find_program results, or
# other variables) that are false, as a list in VARIABLE.
function(patcher_missing variable)
  set(missing "")
  foreach(name ${ARGN})
    if(NOT ${name})
      list(APPEND missing ${name})
    endif()
  endforeach()
  set(${variable} ${missing} PARENT_SCOPE)
endfunction()

# patcher_part(NAME DESCRIPTION ENABLED [WHY TEXT] [OPTIONAL]): the part
# NAME, built or left out (WHY says why); an OPTIONAL part left out is no
# error even with PATCHER_REQUIRE_ALL.
function(patcher_part name description enabled)
  cmake_parse_arguments(P "OPTIONAL" "WHY" "" ${ARGN})
  if(enabled)
    add_feature_info("${name}" ON "${description}")
    return()
  endif()
  add_feature_info("${name}" OFF "${description}; left out: ${P_WHY}")
  if(NOT P_OPTIONAL)
    set_property(GLOBAL APPEND PROPERTY PATCHER_LEFT_OUT "${name} (${P_WHY})")
  endif()
endfunction()

# patcher_needs(NAME DESCRIPTION VARIABLE NAME...): the part NAME, built
# when every NAME is true; VARIABLE says whether it is.
function(patcher_needs name description variable)
  patcher_missing(missing ${ARGN})
  if(missing)
    list(JOIN missing ", " missing)
    patcher_part("${name}" "${description}" OFF WHY "no ${missing}")
    set(${variable} OFF PARENT_SCOPE)
  else()
    patcher_part("${name}" "${description}" ON)
    set(${variable} ON PARENT_SCOPE)
  endif()
endfunction()

# patcher_option_where(OPTION TEXT VARIABLE...): OPTION, described by
# TEXT, on by default when every VARIABLE (a find_program result, or
# another condition) is true; the part it builds, recorded as built or
# left out.
function(patcher_option_where option text)
  patcher_missing(missing ${ARGN})
  set(default ON)
  if(missing)
    set(default OFF)
  endif()
  option(${option} "${text}" ${default})
  if(${option})
    patcher_part(${option} "${text}" ON)
  elseif(missing)
    list(JOIN missing ", " missing)
    patcher_part(${option} "${text}" OFF WHY "no ${missing}")
  else()
    patcher_part(${option} "${text}" OFF WHY "turned off")
  endif()
endfunction()

# patcher_parts_summary(): what is built and what is left out, printed and
# written to parts.txt; an error with PATCHER_REQUIRE_ALL when a part is
# left out.
function(patcher_parts_summary)
  feature_summary(WHAT ENABLED_FEATURES DISABLED_FEATURES FILENAME ${PROJECT_BINARY_DIR}/parts.txt)
  feature_summary(WHAT ENABLED_FEATURES DISABLED_FEATURES)
  get_property(left GLOBAL PROPERTY PATCHER_LEFT_OUT)
  if(left AND PATCHER_REQUIRE_ALL)
    list(JOIN left "\n  " left)
    message(FATAL_ERROR "PATCHER_REQUIRE_ALL is on, and these parts are left out:\n  ${left}")
  endif()
endfunction()
