# cmake -DFACTS=FILE -DTEMPLATE=FILE -DOUTPUT=FOLDER -DVERSION=V
#   -DPROGRAMS="keldra;vansor" -P documents.cmake
# Writes the documents a player gets, all from one text with the
# differences as parameters: KELDRA.DOC and VANSOR.DOC for the DOS
# programs, KELDRA.TXT and VANSOR.TXT for the Windows ones (both CR LF,
# printable ASCII). The text is TEMPLATE; where the DOS and the Windows
# texts differ, their parts are in PROGRAM.DOC.dos.in and
# PROGRAM.DOC.windows.in beside it, and what 0 gives back in
# PROGRAM.DOC.zero.in. Each game's facts come from its profile, as
# profile-facts printed them into FACTS; the folder the documents'
# examples use is the documents' own.
cmake_policy(VERSION 3.20)
include(${FACTS})
if(NOT PROFILE_PROGRAMS STREQUAL PROGRAMS)
  message(FATAL_ERROR "the profiles are for ${PROFILE_PROGRAMS}, the build's programs are ${PROGRAMS}")
endif()
set(DOC_keldra_FOLDER REDBARON)
set(DOC_vansor_FOLDER ACES)
# The parts of a text from a template file beside the main one: each part
# begins on a line @@NAME and runs to the next such line; a part's values
# (@TARGET@ and the like) are filled in when it is used. Sets PREFIX_NAME
# for each part.
function(read_parts file prefix)
  file(READ ${file} rest)
  while(NOT rest STREQUAL "")
    string(REGEX MATCH "^@@([A-Z0-9_]+)\n" marker "${rest}")
    if(marker STREQUAL "")
      message(FATAL_ERROR "${file}: a part does not begin with @@NAME")
    endif()
    set(name ${CMAKE_MATCH_1})
    string(LENGTH "${marker}" skip)
    string(SUBSTRING "${rest}" ${skip} -1 rest)
    string(FIND "${rest}" "\n@@" next)
    if(rest MATCHES "^@@")
      set(part "")
    elseif(next EQUAL -1)
      string(REGEX REPLACE "\n$" "" part "${rest}")
      set(rest "")
    else()
      string(SUBSTRING "${rest}" 0 ${next} part)
      math(EXPR next "${next} + 1")
      string(SUBSTRING "${rest}" ${next} -1 rest)
    endif()
    set(${prefix}_${name} "${part}" PARENT_SCOPE)
  endwhile()
endfunction()

get_filename_component(template_dir ${TEMPLATE} DIRECTORY)
read_parts(${template_dir}/PROGRAM.DOC.zero.in ZERO)
foreach(program ${PROGRAMS})
  set(TARGET ${PROFILE_${program}_TARGET})
  set(GUARD_LIMIT ${PROFILE_GUARD_LIMIT})
  set(GUARD_BYTE ${PROFILE_GUARD_BYTE})
  string(REGEX REPLACE "\\.EXE$" ".BAK" DOC_${program}_BACKUP "${TARGET}")
  if(PROFILE_${program}_GUARDED)
    string(CONFIGURE "${ZERO_GUARDED}" DOC_${program}_ZERO_NOTE @ONLY)
  else()
    string(CONFIGURE "${ZERO_EXACT}" DOC_${program}_ZERO_NOTE @ONLY)
  endif()
endforeach()

# What the DOS text and the Windows text say where they differ.
set(DOC_dos_SUFFIX DOC)
set(DOC_windows_SUFFIX TXT)
foreach(platform dos windows)
  read_parts(${template_dir}/PROGRAM.DOC.${platform}.in DOC_${platform})
endforeach()

foreach(platform dos windows)
  foreach(program ${PROGRAMS})
    string(TOUPPER ${program} PROGRAM)
    set(GAME ${PROFILE_${program}_GAME})
    set(TARGET ${PROFILE_${program}_TARGET})
    set(BACKUP ${DOC_${program}_BACKUP})
    set(FOLDER ${DOC_${program}_FOLDER})
    set(DOCNAME ${PROGRAM}.${DOC_${platform}_SUFFIX})
    # The line ends inside a part become CR LF here: configure_file turns
    # only the template's own line ends.
    string(REPLACE "\n" "\r\n" ZERO_NOTE "${DOC_${program}_ZERO_NOTE}")
    foreach(part TITLE_PLATFORM WHERE SCREEN_WIDTH READ_ONLY_FIX EXIT_TEST CODES_AFTER_5
                 CODES_AFTER_162 CODES_AFTER_203 CODE_255 CODES_NOTE)
      string(CONFIGURE "${DOC_${platform}_${part}}" text @ONLY)
      string(REPLACE "\n" "\r\n" ${part} "${text}")
    endforeach()
    configure_file(${TEMPLATE} ${OUTPUT}/${DOCNAME} @ONLY NEWLINE_STYLE CRLF)
  endforeach()
endforeach()
