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

function(rez_add_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  rez_expose_headers(${name} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()
