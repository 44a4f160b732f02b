# Each subsystem is one static library made of the sources in its folder
# (not recursive: sub-folders hold other targets).
#
# A library shows its users its own headers only: they are linked one by
# one into an include folder of the target's own in the build tree
# (include/<target>/<folder as in the source tree>/<header>), and that
# folder is the only include path it hands on. A file that includes a
# header of a library its target does not link does not compile, so the
# build, not habit, keeps the dependencies pointing one way.

# Makes the headers of `folder` (*.h, *.def) visible to `target` and its
# users as "<folder relative to src/ or to the project>/<header>".
function(rez_expose_headers target folder)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/src ${folder})
  if(relative MATCHES "^\\.\\.")
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${folder})
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h ${folder}/*.def)
  file(REMOVE_RECURSE ${root}/${relative})
  file(MAKE_DIRECTORY ${root}/${relative})
  foreach(header IN LISTS headers)
    get_filename_component(header_name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${relative}/${header_name} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# rez_add_library(name PUBLIC <what its headers need> PRIVATE <what only
# its sources use>). A library hands on to its users only what its public
# headers include; everything else is linked PRIVATE, so a user cannot
# include it by accident (a static library still links it in).
function(rez_add_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  rez_expose_headers(${name} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# The build refuses a widget in a library that must work without a window
# (the logger's core runs on a device thread, the chart renderer draws for
# files and printers too, the chart's model loads on a worker thread): a
# source compiled with the library's own usage requirements fails when they
# make a QtWidgets header reachable. The check
# asks for <QWidget> as the code writes it: the prefixed form
# <QtWidgets/QWidget> is reachable through the Qt folder that QtCore itself
# brings, so the compile definition QT_WIDGETS_LIB is checked as well.
function(rez_forbid_widgets target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/NoWidgets.cpp)
endfunction()

# The side-bar panels show the logger session and post its commands; they
# never talk to a device. The build refuses them the device layer's headers.
function(rez_forbid_device_layer target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/NoDeviceLayer.cpp)
endfunction()
