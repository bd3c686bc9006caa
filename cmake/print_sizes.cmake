# cmake -P print_sizes.cmake FILE...: prints each file's name and size,
# "NAME: N bytes", as a build step.
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 3 ${last})
  set(file "${CMAKE_ARGV${i}}")
  file(SIZE "${file}" size)
  get_filename_component(name "${file}" NAME)
  message("${name}: ${size} bytes")
endforeach()
