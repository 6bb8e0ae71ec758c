# Every outside package the libraries link, written once: how CMake finds it
# and what the pkg-config files say for it. The build includes this file
# with bivista_find meaning find_package(... REQUIRED); the installed
# BivistaConfig.cmake includes it with bivista_find meaning find_dependency,
# so a program that uses the libraries finds the same packages again.
#
# The includer defines:
#   bivista_find(<package> [args...])        find one CMake package
#   bivista_find_module(<prefix> <module>)   find one pkg-config module as
#                                            the target PkgConfig::<prefix>
#   bivista_missing(<text>)                  report what was not found
# and BIVISTA_WANTED, the outside targets to find: "ALL" in the build, in
# the installed package those the asked components link (a program of
# image files finds no X11 and no OpenGL).
# In the installed package, the first package not found ends the reading
# of this file (find_dependency returns), and the package is not found.
# This file records, for the pkg-config files, what each outside target is
# there: a module (REQUIRES) or a link flag (LIBS).

# bivista_wanted(<var> <targets...>): whether one of the targets is wanted.
macro(bivista_wanted var)
  set(${var} FALSE)
  foreach(_bivista_target ${ARGN})
    if("ALL" IN_LIST BIVISTA_WANTED OR _bivista_target IN_LIST BIVISTA_WANTED)
      set(${var} TRUE)
    endif()
  endforeach()
endmacro()

function(bivista_pc target)
  cmake_parse_arguments(A "" "" "REQUIRES;LIBS" ${ARGN})
  set_property(GLOBAL PROPERTY BIVISTA_PC_KNOWN_${target} TRUE)
  set_property(GLOBAL PROPERTY BIVISTA_PC_REQUIRES_${target} ${A_REQUIRES})
  set_property(GLOBAL PROPERTY BIVISTA_PC_LIBS_${target} ${A_LIBS})
endfunction()

bivista_wanted(want Threads::Threads)
if(want)
  bivista_find(Threads)
endif()
bivista_pc(Threads::Threads LIBS ${CMAKE_THREAD_LIBS_INIT})
bivista_wanted(want PNG::PNG)
if(want)
  bivista_find(PNG)
endif()
bivista_pc(PNG::PNG REQUIRES libpng)
bivista_wanted(want JPEG::JPEG)
if(want)
  bivista_find(JPEG)
endif()
bivista_pc(JPEG::JPEG REQUIRES libjpeg)
bivista_wanted(want TIFF::TIFF)
if(want)
  bivista_find(TIFF)
endif()
bivista_pc(TIFF::TIFF REQUIRES libtiff-4)
bivista_wanted(want ZLIB::ZLIB)
if(want)
  bivista_find(ZLIB)
endif()
bivista_pc(ZLIB::ZLIB REQUIRES zlib)
bivista_wanted(want Freetype::Freetype)
if(want)
  bivista_find(Freetype)
endif()
bivista_pc(Freetype::Freetype REQUIRES freetype2)
bivista_wanted(want X11::X11 X11::Xext)
if(want)
  bivista_find(X11)
endif()
bivista_pc(X11::X11 REQUIRES x11)
bivista_pc(X11::Xext REQUIRES xext)
bivista_wanted(want PkgConfig::BIVISTA_LIBEXIF)
if(want)
  bivista_find_module(BIVISTA_LIBEXIF libexif)
endif()
bivista_pc(PkgConfig::BIVISTA_LIBEXIF REQUIRES libexif)
bivista_wanted(want PkgConfig::BIVISTA_OSMESA Bivista::glu)
if(want)
  bivista_find_module(BIVISTA_OSMESA osmesa)
endif()
bivista_pc(PkgConfig::BIVISTA_OSMESA REQUIRES osmesa)

# OpenGL for the whole program: OSMesa provides the gl* entry points; GLU is
# linked statically so that it binds to them and never pulls in libOpenGL,
# whose dispatch stubs would silently turn every call into a no-op.
# GLU's archive is an imported library that names OSMesa as its own
# dependency, so CMake places OSMesa after it on every link line (with
# --as-needed, a shared library placed before the archive that uses it is
# dropped). pkg-config names the archive by file for the same reason.
bivista_wanted(want Bivista::glu)
if(want AND NOT TARGET Bivista::glu)
  find_library(BIVISTA_GLU_STATIC NAMES libGLU.a)
  if(NOT BIVISTA_GLU_STATIC)
    bivista_missing("libGLU.a, the static GLU library, was not found")
    return()
  endif()
  add_library(Bivista::glu STATIC IMPORTED)
  set_target_properties(Bivista::glu PROPERTIES IMPORTED_LOCATION ${BIVISTA_GLU_STATIC}
                        INTERFACE_LINK_LIBRARIES PkgConfig::BIVISTA_OSMESA)
endif()
bivista_pc(Bivista::glu LIBS -l:libGLU.a)
