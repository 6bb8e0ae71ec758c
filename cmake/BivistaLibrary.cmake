# bivista_library(<name> [DEPS libs...] [PRIVATE_DEPS libs...] [INCLUDE dirs...]
#                 [ONLY regexes...] [EXCLUDE regexes...] [EXACT_FLOAT] [STATIC]
#                 [DEFAULT_VISIBILITY] [DESCRIPTION text]
#                 [INTERNAL | INSTALL_HEADERS headers... | INSTALL_INCLUDED | NO_HEADERS])
#
# Builds one library from every .c/.cpp file below the calling folder (found
# again at each build, so adding a file needs no CMake change): static unless
# BUILD_SHARED_LIBS is on (or STATIC is given). ONLY keeps the files matching
# one of its regexes, EXCLUDE drops those matching one of its: one folder
# can so be two link units. A folder with no code yet yields an interface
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
# What a shared library exports: only what its public headers mark
# BIVISTA_API (bivista/export.h); everything else is compiled with hidden
# visibility. DEFAULT_VISIBILITY is for the platform layer alone, which is
# the libraries' own layer below them: in a shared build it is a library of
# its own that they all call, so its calls are exported to them (nothing of
# it is a caller's). A shared library is named with the project's version,
# lib<name>.so.<major> (its SONAME) linked to lib<name>.so.<version>, and
# exports none of the static archives linked into it (GLU above all, whose
# names would shadow the system's own GLU in a program that uses both).
#
# Installing: the library goes to the package (exported as Bivista::<name
# without "bivista_">, DESCRIPTION for its pkg-config file) with its face,
# under <includedir>/bivista, spelled as in the tree. A library below the
# public ones installs only the headers the public ones include (listed by
# INSTALL_HEADERS, spelled from its include folder, or found by
# INSTALL_INCLUDED in the installed faces once every library is defined),
# or none (NO_HEADERS); an INTERNAL one (the program's own code) is always
# static and not installed at all.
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
  cmake_parse_arguments(A
    "EXACT_FLOAT;INTERNAL;NO_HEADERS;STATIC;DEFAULT_VISIBILITY;INSTALL_INCLUDED" "DESCRIPTION"
    "DEPS;PRIVATE_DEPS;ONLY;EXCLUDE;INCLUDE;INSTALL_HEADERS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(A_ONLY)
    set(kept)
    foreach(src IN LISTS srcs)
      foreach(x IN LISTS A_ONLY)
        if(src MATCHES "${x}")
          list(APPEND kept ${src})
          break()
        endif()
      endforeach()
    endforeach()
    set(srcs ${kept})
  endif()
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
  if(A_INTERNAL OR A_STATIC)
    set(kind STATIC)
  endif()
  set_property(GLOBAL PROPERTY BIVISTA_STATIC_${name} "${kind}")
  # Every library's face may use the export mark and the version of base/,
  # and its code the failure records there: base's headers go to the
  # library's dependents in the build tree (installed, they lie in the one
  # include folder of the package), its code into the library itself.
  set(base)
  if(NOT name STREQUAL "bivista_base")
    set(base bivista_base)
    list(APPEND includes $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/base/include>
         $<BUILD_INTERFACE:${CMAKE_BINARY_DIR}/generated>)
  endif()
  set_property(GLOBAL APPEND PROPERTY BIVISTA_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY BIVISTA_WHERE_${name}
               "${CMAKE_CURRENT_SOURCE_DIR}|${A_ONLY}|${A_EXCLUDE}")
  if(srcs)
    add_library(${name} ${kind} ${srcs})
    target_include_directories(${name} PUBLIC ${includes} PRIVATE ${view})
    target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${base} ${A_PRIVATE_DEPS})
    bivista_warnings(${name})
    target_compile_options(${name} PRIVATE ${BIVISTA_LIBRARY_WARNINGS})
    if(A_EXACT_FLOAT)
      target_compile_options(${name} PRIVATE -ffp-contract=off)
    endif()
    if(NOT A_DEFAULT_VISIBILITY)
      set_target_properties(${name} PROPERTIES C_VISIBILITY_PRESET hidden
                            CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    endif()
    get_target_property(type ${name} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      set_target_properties(${name} PROPERTIES VERSION ${PROJECT_VERSION}
                            SOVERSION ${PROJECT_VERSION_MAJOR})
      target_link_options(${name} PRIVATE "LINKER:--exclude-libs,ALL")
      if(NOT A_DEFAULT_VISIBILITY)
        set(map ${PROJECT_SOURCE_DIR}/cmake/bivista.map)
        target_link_options(${name} PRIVATE "LINKER:--version-script=${map}")
        set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})
      endif()
      # The version call is each shared library's own (an archive's
      # members are neither exported nor taken in unless called inside).
      if(base)
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/base/version.cpp)
      endif()
    else()
      # Linked into shared libraries.
      if(BUILD_SHARED_LIBS)
        set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
      endif()
      # The C++ runtime (and the maths library it leans on) of the code inside,
      # for a C program linked by the C compiler (a shared library names them
      # itself).
      target_link_libraries(${name} INTERFACE $<$<LINK_LANGUAGE:C>:stdc++> $<$<LINK_LANGUAGE:C>:m>)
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
  if(A_INSTALL_INCLUDED)
    set_property(GLOBAL APPEND PROPERTY BIVISTA_INCLUDED_FACES ${face})
  elseif(A_INSTALL_HEADERS)
    foreach(h IN LISTS A_INSTALL_HEADERS)
      get_filename_component(sub ${h} DIRECTORY)
      install(FILES ${face}/${h} DESTINATION ${BIVISTA_INSTALL_INCLUDEDIR}/${sub}
              COMPONENT devel)
    endforeach()
  else()
    install(DIRECTORY ${face}/${folder} DESTINATION ${BIVISTA_INSTALL_INCLUDEDIR}
            COMPONENT devel)
    set_property(GLOBAL APPEND PROPERTY BIVISTA_WHOLE_FACES ${face}/${folder})
  endif()
endfunction()

# The headers of the INSTALL_INCLUDED libraries that the installed faces
# include, directly or through one another: installed, and no other.
function(bivista_install_included)
  get_property(whole GLOBAL PROPERTY BIVISTA_WHOLE_FACES)
  get_property(partial GLOBAL PROPERTY BIVISTA_INCLUDED_FACES)
  if(NOT partial)
    return()
  endif()
  set(queue)
  foreach(dir IN LISTS whole)
    file(GLOB_RECURSE headers ${dir}/*.h)
    list(APPEND queue ${headers})
  endforeach()
  set(done)
  while(queue)
    list(POP_FRONT queue header)
    file(STRINGS ${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included
             "${line}")
      if(included IN_LIST done)
        continue()
      endif()
      foreach(dir IN LISTS partial)
        if(EXISTS ${dir}/${included})
          list(APPEND done ${included})
          list(APPEND queue ${dir}/${included})
          get_filename_component(sub ${included} DIRECTORY)
          install(FILES ${dir}/${included} DESTINATION ${BIVISTA_INSTALL_INCLUDEDIR}/${sub}
                  COMPONENT devel)
          break()
        endif()
      endforeach()
    endforeach()
  endwhile()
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
# bivista_link_lists(<target> <public var> <link var>): the target's link
# lists as the build has them: what its callers link with it (its interface,
# the link-only items of a static archive left out) and what it links itself
# (nothing for an interface library).
function(bivista_link_lists name public_var link_var)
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
  set(${public_var} "${public}" PARENT_SCOPE)
  set(${link_var} "${link}" PARENT_SCOPE)
endfunction()

function(bivista_pc_file name)
  get_target_property(short ${name} BIVISTA_EXPORT)
  get_target_property(description ${name} BIVISTA_DESCRIPTION)
  get_target_property(type ${name} TYPE)
  bivista_link_lists(${name} public link)
  set(requires)
  set(requires_private)
  set(libs)
  set(libs_private)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    set(libs "-L\${libdir}" -l${name})
  endif()
  # A static archive of C++ code: a C program's link line needs the C++
  # runtime and the maths library too.
  if(type STREQUAL "STATIC_LIBRARY")
    list(APPEND libs -lstdc++ -lm)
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

# bivista_outside_links(<target> <seen var> <out var>): the outside targets
# (PNG::PNG, X11::X11, ...) that linking <target> brings, through every
# library between; <seen var> holds the targets walked already.
function(bivista_outside_links target seen_var out_var)
  set(seen ${${seen_var}})
  set(out)
  list(APPEND seen ${target})
  get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  if(NOT links)
    set(links)
  endif()
  # A shared library's private links to our own libraries come along at
  # run time, and the package names them: their own interfaces count too.
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    get_target_property(private ${target} LINK_LIBRARIES)
    foreach(item IN LISTS private)
      if(TARGET ${item})
        get_target_property(ours ${item} BIVISTA_EXPORT)
        if(ours)
          list(APPEND links ${item})
        endif()
      endif()
    endforeach()
  endif()
  foreach(item IN LISTS links)
    # A static library's own links ride as $<LINK_ONLY:...>; other
    # expressions (the C++ runtime for a C linker) name no package.
    if(item MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
      set(item ${CMAKE_MATCH_1})
    elseif(item MATCHES "^\\$<")
      continue()
    endif()
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    if(item MATCHES "::")
      list(APPEND out ${item})
    endif()
    bivista_outside_links(${item} seen more)
    list(APPEND out ${more})
  endforeach()
  list(REMOVE_DUPLICATES out)
  set(${seen_var} ${seen} PARENT_SCOPE)
  set(${out_var} ${out} PARENT_SCOPE)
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
  bivista_install_included()
  bivista_link_map()

  set(dest ${CMAKE_INSTALL_LIBDIR}/cmake/Bivista)
  # What each component's link reaches outside, for the package to find
  # only those.
  set(BIVISTA_COMPONENT_NEEDS "")
  foreach(component IN LISTS A_COMPONENTS)
    set(seen)
    bivista_outside_links(bivista_${component} seen outside)
    list(JOIN outside " " outside)
    string(APPEND BIVISTA_COMPONENT_NEEDS "set(_Bivista_needs_${component} ${outside})\n")
  endforeach()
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

# The libraries and what each links, as the build itself has them, for
# scripts/check_architecture (which keeps ARCHITECTURE.md's table true).
# One line a library: name|folder|ONLY|EXCLUDE|static|public links|private
# links, the lists separated by blanks; base/, which every library links,
# is left out of the lists.
function(bivista_link_map)
  get_property(libraries GLOBAL PROPERTY BIVISTA_LIBRARIES)
  set(text "")
  foreach(name IN LISTS libraries)
    get_target_property(type ${name} TYPE)
    get_property(where GLOBAL PROPERTY BIVISTA_WHERE_${name})
    string(REGEX REPLACE "\\|.*" "" folder "${where}")
    string(REGEX REPLACE "^[^|]+" "" files "${where}")
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} "${folder}")
    set(where "${folder}${files}")
    bivista_link_lists(${name} interface all)
    set(public)
    foreach(item IN LISTS interface)
      if(NOT item MATCHES "^\\$<" AND NOT item STREQUAL "bivista_base")
        list(APPEND public ${item})
      endif()
    endforeach()
    set(private)
    foreach(item IN LISTS all)
      if(NOT item MATCHES "^\\$<" AND NOT item STREQUAL "bivista_base"
         AND NOT item IN_LIST public)
        list(APPEND private ${item})
      endif()
    endforeach()
    set(always "")
    get_property(static GLOBAL PROPERTY BIVISTA_STATIC_${name})
    if(static)
      set(always static)
    endif()
    list(JOIN public " " public)
    list(JOIN private " " private)
    string(APPEND text "${name}|${where}|${always}|${public}|${private}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/architecture/links.txt "${text}")
endfunction()
