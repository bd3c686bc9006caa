# cmake -DTEMPLATE=page.html -DSCRIPT=page.js -DSTYLE=page.css -DFACTS=FILE
#   -DMODULES=FOLDER -DPROGRAMS="keldra;vansor" -DVERSION=V -DOUTPUT=FILE
#   -P page.cmake
# Makes the one file of the web page: the page, its style and its script
# inline, each program's module inside the script (base64), the games'
# facts from the profiles (as profile-facts printed them into FACTS), and
# a content security policy that lets the page run its own script and
# style, by their hashes, and its modules, and fetch nothing at all.
cmake_policy(VERSION 3.20)
include(${FACTS})

# Base64 of bytes given as hexadecimal digits.
function(hex_to_base64 hex variable)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" digits)
  set(out "")
  set(at 0)
  while(at LESS digits)
    set(group "${hex}000000")
    string(SUBSTRING "${group}" ${at} 6 group)
    math(EXPR value "0x${group}")
    math(EXPR left "${digits} - ${at}")
    foreach(shift 18 12 6 0)
      math(EXPR index "(${value} >> ${shift}) & 63")
      string(SUBSTRING "${alphabet}" ${index} 1 char)
      string(APPEND out "${char}")
    endforeach()
    if(left EQUAL 2)
      string(REGEX REPLACE "..$" "==" out "${out}")
    elseif(left EQUAL 4)
      string(REGEX REPLACE ".$" "=" out "${out}")
    endif()
    math(EXPR at "${at} + 6")
  endwhile()
  set(${variable} "${out}" PARENT_SCOPE)
endfunction()

set(programs "")
set(games "")
set(checked " checked")
foreach(program ${PROGRAMS})
  string(TOUPPER ${program} title)
  execute_process(COMMAND base64 -w0 ${MODULES}/${program}.wasm OUTPUT_VARIABLE module COMMAND_ERROR_IS_FATAL ANY)
  set(game "${PROFILE_${program}_GAME}")
  set(target "${PROFILE_${program}_TARGET}")
  string(APPEND programs "{name: '${program}', title: '${title}', game: '${game}', target: '${target}', module: '${module}'},\n")
  string(APPEND games "<label><input type=\"radio\" name=\"game\" value=\"${program}\"${checked}> ${game}: ${title}, which patches ${target}</label>\n")
  set(checked "")
endforeach()

file(READ ${SCRIPT} script)
string(REPLACE "@PROGRAMS@" "[\n${programs}]" script "${script}")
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
