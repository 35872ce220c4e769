# Instrumentation of all of our code for the fuzz targets: coverage feedback for libFuzzer and
# the sanitizers that turn a silent overrun or undefined step into a crash it can report.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "ZELVON_FUZZ needs clang++ (configure with CC=clang CXX=clang++)")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
