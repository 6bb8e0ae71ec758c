# bivista_library(<name> [DEPS libs...] [PRIVATE_DEPS libs...] [INCLUDE dirs...]
#                 [EXCLUDE regexes...] [EXACT_FLOAT] [DESCRIPTION text]
#                 [INTERNAL | INSTALL_HEADERS headers... | NO_HEADERS])
#
# Builds one library from every .c/.cpp file below the calling folder (found
# again at each build, so adding a file needs no CMake change): static unless
# BUILD_SHARED_LIBS is on. A folder with no code yet yields an interface
# library, so dependents still link.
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
#
# Installing: the library goes to the package (exported as Bivista::<name
# without "bivista_">, DESCRIPTION for its pkg-config file) with its face,
# under <includedir>/bivista, spelled as in the tree. A library below the
# public ones installs only the headers the public ones include
# (INSTALL_HEADERS, spelled from its include folder), or none (NO_HEADERS);
# an INTERNAL one (the program's own code) is always static and not
# installed at all.
#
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
  cmake_parse_arguments(A "EXACT_FLOAT;INTERNAL;NO_HEADERS" "DESCRIPTION"
                        "DEPS;PRIVATE_DEPS;EXCLUDE;INCLUDE;INSTALL_HEADERS" ${ARGN})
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
  set(includes)
  foreach(dir IN LISTS face A_INCLUDE)
    list(APPEND includes $<BUILD_INTERFACE:${dir}>)
  endforeach()
  if(face AND NOT A_INTERNAL AND NOT A_NO_HEADERS)
    list(APPEND includes $<INSTALL_INTERFACE:${BIVISTA_INSTALL_INCLUDEDIR}>)
  endif()
  # The program's own code goes into the program whatever the libraries
  # are, so that nothing of it needs installing.
  set(kind)
  if(A_INTERNAL)
    set(kind STATIC)
  endif()
  # Every library's face may use the export mark of base/.
  if(NOT name STREQUAL "bivista_base")
    list(APPEND A_DEPS bivista_base)
  endif()
  if(srcs)
    add_library(${name} ${kind} ${srcs})
    target_include_directories(${name} PUBLIC ${includes} PRIVATE ${view})
    target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
    bivista_warnings(${name})
    target_compile_options(${name} PRIVATE ${BIVISTA_LIBRARY_WARNINGS})
    if(A_EXACT_FLOAT)
      target_compile_options(${name} PRIVATE -ffp-contract=off)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${includes})
    target_link_libraries(${name} INTERFACE ${A_DEPS} ${A_PRIVATE_DEPS})
  endif()
  if(A_INTERNAL)
    return()
  endif()
  bivista_install(${name} DESCRIPTION "${A_DESCRIPTION}")
  if(NOT face OR A_NO_HEADERS)
    return()
  endif()
  if(A_INSTALL_HEADERS)
    foreach(h IN LISTS A_INSTALL_HEADERS)
      get_filename_component(sub ${h} DIRECTORY)
      install(FILES ${face}/${h} DESTINATION ${BIVISTA_INSTALL_INCLUDEDIR}/${sub}
              COMPONENT devel)
    endforeach()
  else()
    install(DIRECTORY ${face}/${folder} DESTINATION ${BIVISTA_INSTALL_INCLUDEDIR}
            COMPONENT devel)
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

# bivista_install(<target> DESCRIPTION <text>): the target goes to the
# package's export set as Bivista::<name without "bivista_">, and gets a
# pkg-config file bivista-<that name>.pc (written by bivista_package).
function(bivista_install name)
  cmake_parse_arguments(A "" "DESCRIPTION" "" ${ARGN})
  string(REGEX REPLACE "^bivista_" "" short ${name})
  set_target_properties(${name} PROPERTIES EXPORT_NAME ${short} BIVISTA_EXPORT ${short}
                        BIVISTA_DESCRIPTION "${A_DESCRIPTION}")
  # A shared library finds the others it needs beside it, wherever the
  # prefix is.
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
  install(TARGETS ${name} EXPORT BivistaTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT devel
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
          NAMELINK_COMPONENT devel
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  set_property(GLOBAL APPEND PROPERTY BIVISTA_INSTALLED ${name})
endfunction()

# The pkg-config words of one link item of an installed target: our own
# libraries are modules bivista-<name>; an outside target is what
# BivistaDependencies.cmake recorded for it.
function(bivista_pc_item item requires_var libs_var)
  if(TARGET ${item})
    get_target_property(short ${item} BIVISTA_EXPORT)
    if(short)
      set(${requires_var} bivista-${short} PARENT_SCOPE)
      set(${libs_var} "" PARENT_SCOPE)
      return()
    endif()
  endif()
  get_property(known GLOBAL PROPERTY BIVISTA_PC_KNOWN_${item})
  if(NOT known)
    message(FATAL_ERROR "${item} is linked by an installed library but has no pkg-config "
                        "entry: add it to cmake/BivistaDependencies.cmake")
  endif()
  get_property(requires GLOBAL PROPERTY BIVISTA_PC_REQUIRES_${item})
  get_property(libs GLOBAL PROPERTY BIVISTA_PC_LIBS_${item})
  set(${requires_var} "${requires}" PARENT_SCOPE)
  set(${libs_var} "${libs}" PARENT_SCOPE)
endfunction()

# One pkg-config file per installed target, from the link lists the build
# itself uses. A static archive's private dependencies are the caller's
# link line too, so they are public in a static build.
function(bivista_pc_file name)
  get_target_property(short ${name} BIVISTA_EXPORT)
  get_target_property(description ${name} BIVISTA_DESCRIPTION)
  get_target_property(type ${name} TYPE)
  get_target_property(interface ${name} INTERFACE_LINK_LIBRARIES)
  set(link)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(link ${name} LINK_LIBRARIES)
  endif()
  foreach(v interface link)
    if(NOT ${v})
      set(${v})
    endif()
  endforeach()
  set(public)
  foreach(item IN LISTS interface)
    if(NOT item MATCHES "^\\$<LINK_ONLY:")
      list(APPEND public ${item})
    endif()
  endforeach()
  set(requires)
  set(requires_private)
  set(libs)
  set(libs_private)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    set(libs "-L\${libdir}" -l${name})
  endif()
  foreach(item IN LISTS public link)
    if(item STREQUAL "" OR item MATCHES "^\\$<")
      continue()
    endif()
    bivista_pc_item(${item} r l)
    if(item IN_LIST public OR NOT type STREQUAL "SHARED_LIBRARY")
      list(APPEND requires ${r})
      list(APPEND libs ${l})
    else()
      list(APPEND requires_private ${r})
      list(APPEND libs_private ${l})
    endif()
  endforeach()
  foreach(v requires requires_private libs libs_private)
    list(REMOVE_DUPLICATES ${v})
  endforeach()
  list(JOIN requires ", " BIVISTA_PC_REQUIRES)
  list(JOIN requires_private ", " BIVISTA_PC_REQUIRES_PRIVATE)
  list(JOIN libs " " BIVISTA_PC_LIBS)
  list(JOIN libs_private " " BIVISTA_PC_LIBS_PRIVATE)
  set(BIVISTA_PC_NAME bivista-${short})
  set(BIVISTA_PC_DESCRIPTION "${description}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/bivista.pc.in
                 ${PROJECT_BINARY_DIR}/pkgconfig/bivista-${short}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/bivista-${short}.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT devel)
endfunction()

# bivista_package(COMPONENTS names...): once every library is defined, the
# CMake package (targets, configuration, version) and the pkg-config files.
# Both are relocatable: paths are taken from where the files lie.
function(bivista_package)
  cmake_parse_arguments(A "" "" "COMPONENTS" ${ARGN})
  foreach(dir LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
      message(FATAL_ERROR "CMAKE_INSTALL_${dir} must be relative to the prefix, "
                          "so that the installed package can be moved")
    endif()
  endforeach()
  file(RELATIVE_PATH up /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
  string(REGEX REPLACE "/$" "" up "${up}")
  set(BIVISTA_PC_PREFIX "\${pcfiledir}/${up}")
  get_property(installed GLOBAL PROPERTY BIVISTA_INSTALLED)
  foreach(name IN LISTS installed)
    bivista_pc_file(${name})
  endforeach()

  set(dest ${CMAKE_INSTALL_LIBDIR}/cmake/Bivista)
  set(BIVISTA_COMPONENTS ${A_COMPONENTS})
  list(JOIN A_COMPONENTS ", " BIVISTA_COMPONENT_NAMES)
  install(EXPORT BivistaTargets NAMESPACE Bivista:: DESTINATION ${dest} COMPONENT devel)
  include(CMakePackageConfigHelpers)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/BivistaConfig.cmake.in
                                ${PROJECT_BINARY_DIR}/package/BivistaConfig.cmake
                                INSTALL_DESTINATION ${dest} NO_SET_AND_CHECK_MACRO)
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/BivistaConfigVersion.cmake
                                   COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/package/BivistaConfig.cmake
                ${PROJECT_BINARY_DIR}/package/BivistaConfigVersion.cmake
                ${PROJECT_SOURCE_DIR}/cmake/BivistaDependencies.cmake
          DESTINATION ${dest} COMPONENT devel)
endfunction()
