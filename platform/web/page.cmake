# cmake -DTEMPLATE=page.html -DSCRIPTS="facts.js;files.js;..." -DSTYLE=page.css
#   -DFACTS=FILE -DCODES=failure_codes.h -DPROGRAMS="keldra;vansor" -DMODULES="FILE;FILE"
#   -DVERSION=V -DOUTPUT=FILE -P page.cmake
# Makes the one file of the web page: the page, its style and its script
# (the SCRIPTS joined in their order) inline, each program's module inside
# the script (base64), the games' facts from the profiles (as
# profile-facts printed them into FACTS), the failure codes by name from
# CODES, the calls that wait from internal.h, and a content security policy
# that lets the page run its own script and style, by their hashes, and
# its modules, and fetch nothing at all.
cmake_policy(VERSION 3.20)
include(${FACTS})
include(${CMAKE_CURRENT_LIST_DIR}/web_facts.cmake)

# text as a string in the script's single quotes.
function(js_string text variable)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "'" "\\'" text "${text}")
  set(${variable} "'${text}'" PARENT_SCOPE)
endfunction()

# text as HTML text (or an attribute's value in double quotes).
function(html_text text variable)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# Base64 of bytes given as hexadecimal digits, by coreutils, as the
# modules are.
function(hex_to_base64 hex variable)
  string(TOUPPER "${hex}" hex)
  execute_process(COMMAND sh -c "printf %s \"$1\" | basenc --base16 -d | base64 -w0" sh "${hex}"
    OUTPUT_VARIABLE out COMMAND_ERROR_IS_FATAL ANY)
  set(${variable} "${out}" PARENT_SCOPE)
endfunction()

set(programs "")
set(games "")
set(checked " checked")
foreach(program file IN ZIP_LISTS PROGRAMS MODULES)
  string(TOUPPER ${program} title)
  execute_process(COMMAND base64 -w0 ${file} OUTPUT_VARIABLE module COMMAND_ERROR_IS_FATAL ANY)
  js_string("${PROFILE_${program}_GAME}" game)
  js_string("${PROFILE_${program}_TARGET}" target)
  string(APPEND programs "{name: '${program}', title: '${title}', game: ${game}, target: ${target}, module: '${module}'},\n")
  html_text("${PROFILE_${program}_GAME}" game)
  html_text("${PROFILE_${program}_TARGET}" target)
  string(APPEND games "<label><input type=\"radio\" name=\"game\" value=\"${program}\"${checked}> ${game}: ${title}, which patches ${target}</label>\n")
  set(checked "")
endforeach()

# The failure codes, by the names failure_codes.h gives them.
file(STRINGS ${CODES} code_lines REGEX "^  [A-Za-z]+ = [0-9]+,")
set(codes "")
foreach(line ${code_lines})
  string(REGEX REPLACE "^  ([A-Za-z]+) = ([0-9]+),.*" "\\1: \\2" code "${line}")
  string(APPEND codes "  ${code},\n")
endforeach()
file(STRINGS ${CODES} interrupted REGEX "^const uint8_t InterruptedStatus = [0-9]+;")
string(REGEX REPLACE ".* = ([0-9]+).*" "\\1" interrupted "${interrupted}")
if(codes STREQUAL "" OR interrupted STREQUAL "")
  message(FATAL_ERROR "no failure codes in ${CODES}")
endif()
web_waiting_calls(waiting)
list(JOIN waiting "', '" waiting)

set(script "")
foreach(part ${SCRIPTS})
  file(READ ${part} text)
  string(APPEND script "${text}\n")
endforeach()
string(REPLACE "@PROGRAMS@" "[\n${programs}]" script "${script}")
string(REPLACE "@FAILURE_CODES@" "{\n${codes}}" script "${script}")
string(REPLACE "@INTERRUPTED_STATUS@" "${interrupted}" script "${script}")
string(REPLACE "@WAITING_CALLS@" "['${waiting}']" script "${script}")
file(READ ${STYLE} style)
string(SHA256 script_hash "${script}")
string(SHA256 style_hash "${style}")
hex_to_base64(${script_hash} script_hash)
hex_to_base64(${style_hash} style_hash)
set(POLICY "default-src 'none'; script-src 'sha256-${script_hash}' 'wasm-unsafe-eval'; style-src 'sha256-${style_hash}'; base-uri 'none'; form-action 'none'")

file(READ ${TEMPLATE} page)
string(REPLACE "@POLICY@" "${POLICY}" page "${page}")
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
string(REPLACE "@GAMES@" "${games}" page "${page}")
string(REPLACE "@STYLE@" "${style}" page "${page}")
string(REPLACE "@SCRIPT@" "${script}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
