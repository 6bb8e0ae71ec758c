# bivista_library(<name> [DEPS libs...] [PRIVATE_DEPS libs...] [INCLUDE dirs...]
#                 [EXCLUDE regexes...] [EXACT_FLOAT])
#
# Builds one static library from every .c/.cpp file below the calling folder
# (found again at each build, so adding a file needs no CMake change). A folder
# with no code yet yields an interface library, so dependents still link.
#
# A library's face is its folder include/<folder>/ ("graphics/rz.h" is
# graphics/include/graphics/rz.h): that folder alone goes to its dependents.
# Its own sources also reach its internal headers under the same spelling
# ("graphics/core/core_internal.h") through a view of the build tree that
# holds only this library's folder, so no other library's inside can be
# included. White-box code (tests, benchmarks, fuzz targets) calls
# bivista_whitebox to see every library's inside from the root.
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
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(face)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    set(face ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  set(view ${CMAKE_BINARY_DIR}/views/${folder})
  file(MAKE_DIRECTORY ${view})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${view}/${folder} SYMBOLIC)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${face} ${A_INCLUDE} PRIVATE ${view})
    target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
    bivista_warnings(${name})
    target_compile_options(${name} PRIVATE ${BIVISTA_LIBRARY_WARNINGS})
    if(A_EXACT_FLOAT)
      target_compile_options(${name} PRIVATE -ffp-contract=off)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${face} ${A_INCLUDE})
    target_link_libraries(${name} INTERFACE ${A_DEPS} ${A_PRIVATE_DEPS})
  endif()
endfunction()

# bivista_whitebox(<target>): the target sees every library's internal
# headers, spelled from the repository root, beside their public faces.
function(bivista_whitebox target)
  file(GLOB faces LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/*/include)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${faces})
endfunction()

# bivista_own_view(<target> <folder>): a program built beside a library (its
# main(), say) reaches that library's internal headers as the library does.
function(bivista_own_view target folder)
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/views/${folder})
endfunction()
