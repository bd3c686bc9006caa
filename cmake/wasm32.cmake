# Cross build of the web page's programs: Debian's clang for 32-bit
# WebAssembly, linked by wasm-ld (lld) itself, with no C library. The
# Emscripten flavour of the target only changes how a return address is
# asked for: through a call of the page's, emscripten_return_address,
# which Debian's clang has no other way to give; nothing of Emscripten
# itself is used. (clang's own link step would also run wasm-opt without
# the modules' features; the build runs it with them afterwards.)
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# clang++ (CMAKE_CXX_COMPILER) and wasm-ld (CMAKE_LINKER) come from the
# host's build, cmake/web.cmake, which looks them up.
set(CMAKE_CXX_COMPILER_TARGET wasm32-unknown-emscripten)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set(CMAKE_CXX_LINK_EXECUTABLE "<CMAKE_LINKER> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
