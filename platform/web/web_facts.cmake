# What the web page's build (cmake/web.cmake, page.cmake) and its modules'
# project (this folder) share, written once: the calls that wait.

# web_waiting_calls(VARIABLE): the page's calls that wait for the browser,
# as internal.h declares them with PAGE_WAITS, in its order: the one list,
# which the modules' asyncify step and the page's script both take.
function(web_waiting_calls variable)
  file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/internal.h lines REGEX "^PAGE_WAITS\\([a-z_]+\\)")
  set(calls "")
  foreach(line ${lines})
    string(REGEX REPLACE "^PAGE_WAITS\\(([a-z_]+)\\).*" "\\1" call "${line}")
    list(APPEND calls ${call})
  endforeach()
  if(NOT calls)
    message(FATAL_ERROR "internal.h declares no call with PAGE_WAITS")
  endif()
  set(${variable} ${calls} PARENT_SCOPE)
endfunction()
