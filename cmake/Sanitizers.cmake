# Global instrumentation switches. Sanitizer options are global so that every
# library and test of one build is instrumented the same way. Instrumented
# builds carry line tables only (-g1): their reports need file and line, and
# full debug information makes every object and link a third slower.
if(BIVISTA_SANITIZE AND BIVISTA_TSAN)
  message(FATAL_ERROR "BIVISTA_SANITIZE and BIVISTA_TSAN cannot be combined")
endif()

if(BIVISTA_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "BIVISTA_FUZZ needs clang (CC=clang CXX=clang++)")
endif()

# With BIVISTA_FUZZ beside BIVISTA_SANITIZE, one clang build serves both: its
# code carries libFuzzer's coverage hooks as well (which the sanitizer
# runtime answers when libFuzzer is not linked), the tests link without
# libFuzzer and the fuzz targets with it, so the libraries are compiled once.
if(BIVISTA_SANITIZE)
  set(bivista_sanitizers address,undefined)
  if(BIVISTA_FUZZ)
    set(bivista_sanitizers fuzzer-no-link,address,undefined)
  endif()
  add_compile_options(-fsanitize=${bivista_sanitizers} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -O1 -g1)
  # clang's function-type check (gcc has none) cannot hold for the toolkit:
  # callbacks are registered by name and one name serves callbacks of
  # different kinds (the program's exit is a menu item's ACTION, called with
  # the item's check, and the main dialog's CLOSE_CB, called without).
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-fno-sanitize=function)
  endif()
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

if(BIVISTA_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1 -g1)
  add_link_options(-fsanitize=thread)
endif()

if(BIVISTA_FUZZ AND NOT BIVISTA_SANITIZE)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-sanitize-recover=all -fno-omit-frame-pointer -g1)
  add_link_options(-fsanitize=address,undefined)
endif()

# The instrumented builds link several hundred test programs: gold links
# them in a third of the time of the default linker, with the same archive
# rules (a test that stands in for a library function keeps its own; lld,
# which takes archive members in any order, would also take the library's).
if(BIVISTA_SANITIZE OR BIVISTA_TSAN)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=gold BIVISTA_HAVE_GOLD)
  if(BIVISTA_HAVE_GOLD)
    add_link_options(-fuse-ld=gold)
  endif()
endif()
