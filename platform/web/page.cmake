# cmake -DTEMPLATE=page.html -DSCRIPTS="facts.mjs;files.mjs;..." -DSTYLE=page.css
#   -DFACTS=FILE -DCODES=failure_codes.h -DPROGRAMS="keldra;vansor" -DMODULES="FILE;FILE"
#   -DVERSION=V -DOUTPUT=FILE -DFACTS_OUTPUT=FILE -P page.cmake
# Makes the one file of the web page: the page and its style inline, its
# script modules (SCRIPTS, each after those it imports) joined into one
# script, and the build's facts in a block of JSON: each program's game
# and file (from the profiles, as profile-facts printed them into FACTS)
# and its module (base64), the failure codes by name from CODES, and the
# calls that wait from internal.h. FACTS_OUTPUT gets the same JSON, for
# the script's tests in Node. A content security policy lets the page run
# its own script and style, by their hashes, and its modules, and fetch
# nothing at all.
cmake_policy(VERSION 3.20)
include(${FACTS})
include(${CMAKE_CURRENT_LIST_DIR}/web_facts.cmake)

# text as HTML text (or an attribute's value in double quotes).
function(html_text text variable)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# text as a JSON string, quotes included.
function(json_string text variable)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${variable} "\"${text}\"" PARENT_SCOPE)
endfunction()

# Base64 of bytes given as hexadecimal digits, by coreutils, as the
# modules are.
function(hex_to_base64 hex variable)
  string(TOUPPER "${hex}" hex)
  execute_process(COMMAND sh -c "printf %s \"$1\" | basenc --base16 -d | base64 -w0" sh "${hex}"
    OUTPUT_VARIABLE out COMMAND_ERROR_IS_FATAL ANY)
  set(${variable} "${out}" PARENT_SCOPE)
endfunction()

# The facts, as JSON.
set(facts "{}")
set(programs "[]")
set(games "")
set(checked " checked")
set(index 0)
foreach(program file IN ZIP_LISTS PROGRAMS MODULES)
  string(TOUPPER ${program} title)
  execute_process(COMMAND base64 -w0 ${file} OUTPUT_VARIABLE module COMMAND_ERROR_IS_FATAL ANY)
  set(entry "{}")
  foreach(field name title game target module)
    set(value ${program})
    if(field STREQUAL "title")
      set(value ${title})
    elseif(field STREQUAL "game")
      set(value "${PROFILE_${program}_GAME}")
    elseif(field STREQUAL "target")
      set(value "${PROFILE_${program}_TARGET}")
    elseif(field STREQUAL "module")
      set(value "${module}")
    endif()
    json_string("${value}" value)
    string(JSON entry SET "${entry}" ${field} "${value}")
  endforeach()
  string(JSON programs SET "${programs}" ${index} "${entry}")
  math(EXPR index "${index} + 1")
  html_text("${PROFILE_${program}_GAME}" game)
  html_text("${PROFILE_${program}_TARGET}" target)
  string(APPEND games "<label><input type=\"radio\" name=\"game\" value=\"${program}\"${checked}> ${game}: ${title}, which patches ${target}</label>\n")
  set(checked "")
endforeach()
string(JSON facts SET "${facts}" programs "${programs}")

# The failure codes, by the names failure_codes.h gives them.
file(STRINGS ${CODES} code_lines REGEX "^  [A-Za-z]+ = [0-9]+,")
set(codes "{}")
foreach(line ${code_lines})
  string(REGEX REPLACE "^  ([A-Za-z]+) = ([0-9]+),.*" "\\1" name "${line}")
  string(REGEX REPLACE "^  ([A-Za-z]+) = ([0-9]+),.*" "\\2" code "${line}")
  string(JSON codes SET "${codes}" ${name} ${code})
endforeach()
file(STRINGS ${CODES} interrupted REGEX "^const uint8_t InterruptedStatus = [0-9]+;")
string(REGEX REPLACE ".* = ([0-9]+).*" "\\1" interrupted "${interrupted}")
if(codes STREQUAL "{}" OR interrupted STREQUAL "")
  message(FATAL_ERROR "no failure codes in ${CODES}")
endif()
string(JSON facts SET "${facts}" failureCodes "${codes}")
string(JSON facts SET "${facts}" interruptedStatus ${interrupted})
web_waiting_calls(waiting)
set(calls "[]")
set(index 0)
foreach(call ${waiting})
  string(JSON calls SET "${calls}" ${index} "\"${call}\"")
  math(EXPR index "${index} + 1")
endforeach()
string(JSON facts SET "${facts}" waitingCalls "${calls}")
# Inside the page's script element, no "</" may end it early.
string(REPLACE "<" "\\u003c" facts "${facts}")
file(WRITE ${FACTS_OUTPUT} "${facts}\n")

# The modules joined: each in a function of its own, which gives its
# exports as the fields of one object, module_NAME; an import of a module
# given earlier takes its names from that object. The modules hold only
# the forms of import and export this takes; any other is refused.
set(script "'use strict';\n")
set(joined "")
foreach(part ${SCRIPTS})
  get_filename_component(name ${part} NAME_WE)
  file(READ ${part} text)
  set(text "\n${text}")
  string(REGEX MATCHALL "\nimport \\{[^}\n]*\\} from '\\./[a-z_]+\\.mjs'" imports "${text}")
  foreach(import ${imports})
    string(REGEX REPLACE ".*'\\./([a-z_]+)\\.mjs'" "\\1" from "${import}")
    if(NOT from IN_LIST joined)
      message(FATAL_ERROR "${part} imports ${from}.mjs, which SCRIPTS does not give before it")
    endif()
  endforeach()
  string(REGEX REPLACE "\nimport \\{ ([^}\n]*) \\} from '\\./([a-z_]+)\\.mjs';" "\nconst { \\1 } = module_\\2;"
    text "${text}")
  string(REGEX MATCHALL "\nexport (async function|function|class|const|let) [A-Za-z_$][A-Za-z0-9_$]*" exports
    "${text}")
  set(names "")
  foreach(export ${exports})
    string(REGEX REPLACE ".* " "" export "${export}")
    list(APPEND names ${export})
  endforeach()
  string(REGEX REPLACE "\nexport (async function|function|class|const|let) " "\n\\1 " text "${text}")
  # What only a reader of the source needs stays there: the lines that are
  # comments alone, and each line's indent. (The modules have no string
  # that goes on over a line.)
  string(REGEX REPLACE "\n[ ]*//[^\n]*" "" text "${text}")
  string(REGEX REPLACE "\n[ ]+" "\n" text "${text}")
  string(REGEX MATCH "\n(import|export)[^\n]*" left "${text}")
  if(left)
    message(FATAL_ERROR "${part}: the page's build does not take this form:${left}")
  endif()
  list(JOIN names ", " names)
  string(APPEND script "const module_${name} = (() => {${text}\nreturn { ${names} };\n})();\n")
  list(APPEND joined ${name})
endforeach()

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
string(REPLACE "@FACTS@" "${facts}" page "${page}")
string(REPLACE "@SCRIPT@" "${script}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
