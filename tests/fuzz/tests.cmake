# Fuzz targets, built by their own project (fuzz/) with clang; a
# one-minute run of each is a test.
# The clang++ that cmake/web.cmake looked up.
patcher_needs(fuzz_tests "The fuzz targets, by libFuzzer with clang" fuzz_tests CLANG_CXX)
if(fuzz_tests)
  set(FUZZ_SECONDS 60 CACHE STRING "How long each fuzz test runs")
  patcher_project_build(fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR} TYPE Debug KINDS fuzz
    ARGS -DCMAKE_CXX_COMPILER=${CLANG_CXX})
  foreach(name ${PATCHER_FUZZ_TARGETS})
    patcher_built(fuzz fuzz target NAMES ${name})
    add_test(NAME ${name}_fuzz COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_fuzz.sh
      ${target} ${FUZZ_SECONDS} ${CMAKE_CURRENT_LIST_DIR}/corpus/${name})
    set_tests_properties(${name}_fuzz PROPERTIES LABELS fuzz TIMEOUT 600)
  endforeach()
endif()
