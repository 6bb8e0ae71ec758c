# bivista_library(<name> [DEPS libs...] [PRIVATE_DEPS libs...] [INCLUDE dirs...]
#                 [EXCLUDE regexes...] [EXACT_FLOAT])
#
# Builds one static library from every .c/.cpp file below the calling folder
# (found again at each build, so adding a file needs no CMake change). A folder
# with no code yet yields an interface library, so dependents still link.
# EXACT_FLOAT turns off floating-point contraction, so results are the same
# bytes on every machine.
# Warnings are errors in every build of ours (BIVISTA_WERROR, on by
# default); the libraries also take BIVISTA_LIBRARY_WARNINGS (set at the top).
function(bivista_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(BIVISTA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Tests and benchmarks: the same, except that g++ 12, when it optimises,
# reports its own inlined std::string and std::vector code in test
# fixtures (char_traits.h, stl_algobase.h, stl_vector.h) as overlapping,
# read or written out of bounds or uninitialised: the known false positives of GCC bugs
# 105329, 106199 and 105562, fixed in later releases. The libraries and
# the program keep these checks.
function(bivista_test_warnings target)
  bivista_warnings(${target})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13
     AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-array-bounds
                           -Wno-stringop-overflow -Wno-stringop-overread
                           -Wno-maybe-uninitialized)
  endif()
endfunction()

function(bivista_library name)
  cmake_parse_arguments(A "EXACT_FLOAT" "" "DEPS;PRIVATE_DEPS;EXCLUDE;INCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(x IN LISTS A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${x}")
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${A_INCLUDE})
    target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
    bivista_warnings(${name})
    target_compile_options(${name} PRIVATE ${BIVISTA_LIBRARY_WARNINGS})
    if(A_EXACT_FLOAT)
      target_compile_options(${name} PRIVATE -ffp-contract=off)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${A_INCLUDE})
    target_link_libraries(${name} INTERFACE ${A_DEPS} ${A_PRIVATE_DEPS})
  endif()
endfunction()
