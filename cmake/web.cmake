# The web page, where Debian's clang, wasm-ld and binaryen's wasm-opt are
# found: each program's WebAssembly module, by the project in
# platform/web with the wasm32 toolchain file, and the page's one file from
# them, beside the packages in the build folder, by platform/web/page.cmake.
# The tools are looked up here alone: the modules' project and its
# toolchain file take them from here (LLVM's archiver among them), and
# the fuzz targets' build takes this clang++.
find_program(CLANG_CXX NAMES clang++ clang++-14)
find_program(WASM_LD NAMES wasm-ld wasm-ld-14)
find_program(WASM_OPT wasm-opt)
# LLVM's archiver, which indexes WebAssembly objects (GNU ar does not).
find_program(LLVM_AR NAMES llvm-ar llvm-ar-14)
find_program(LLVM_RANLIB NAMES llvm-ranlib llvm-ranlib-14)
patcher_option_where(PATCHER_WEB "Build the web page" CLANG_CXX WASM_LD WASM_OPT LLVM_AR LLVM_RANLIB)
if(PATCHER_WEB)
  patcher_project_build(web SOURCE ${PROJECT_SOURCE_DIR}/platform/web
    TOOLCHAIN ${PROJECT_SOURCE_DIR}/cmake/wasm32.cmake TYPE MinSizeRel KINDS web
    ARGS -DCMAKE_CXX_COMPILER=${CLANG_CXX} -DCMAKE_LINKER=${WASM_LD} -DWASM_OPT=${WASM_OPT}
      -DCMAKE_AR=${LLVM_AR} -DCMAKE_RANLIB=${LLVM_RANLIB})
  patcher_built(web web modules)
  set(WEB_PAGE ${PROJECT_BINARY_DIR}/keldra-vansor-${PROJECT_VERSION}-web.html)
  set(web ${PROJECT_SOURCE_DIR}/platform/web)
  # The page's script modules, each after those it imports, as the page's
  # build joins them; and the build's facts as the page holds them, for
  # the modules' tests in Node.
  set(PAGE_MODULES facts files zip keys console process run page)
  list(TRANSFORM PAGE_MODULES PREPEND ${web}/)
  list(TRANSFORM PAGE_MODULES APPEND .mjs)
  set(scripts ${PAGE_MODULES})
  set(PAGE_FACTS ${PROJECT_BINARY_DIR}/web/facts.json)
  set(codes ${PROJECT_SOURCE_DIR}/platform/failure_codes.h)
  add_custom_command(OUTPUT ${WEB_PAGE} ${PAGE_FACTS}
    COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${web}/page.html "-DSCRIPTS=${scripts}" -DSTYLE=${web}/page.css
      -DFACTS=${PROJECT_BINARY_DIR}/docs/profile_facts.cmake -DCODES=${codes}
      "-DPROGRAMS=${PATCHER_PROGRAMS}" "-DMODULES=${modules}" -DVERSION=${PROJECT_VERSION} -DOUTPUT=${WEB_PAGE}
      -DFACTS_OUTPUT=${PAGE_FACTS} -P ${web}/page.cmake
    COMMAND ${PATCHER_PRINT_SIZES} ${WEB_PAGE}
    DEPENDS ${modules} ${web}/page.html ${scripts} ${web}/page.css ${web}/page.cmake ${web}/web_facts.cmake
      ${web}/internal.h ${codes} ${PROJECT_BINARY_DIR}/docs/profile_facts.cmake
    VERBATIM)
  add_custom_target(web_page ALL DEPENDS ${WEB_PAGE})
  add_dependencies(web_page web_project_build documents)
endif()
