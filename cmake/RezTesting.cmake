find_package(GTest REQUIRED)

# Every *_test.cpp in a test folder becomes one executable. Its kind label
# comes from the file name: *_gui_test.cpp (offscreen Qt), *_pty_test.cpp
# (pseudo-terminal simulator), *_e2e_test.cpp, *_hardware_test.cpp (needs a
# real logger, skipped unless REZ_HARDWARE=1); anything else is "unit".
# A program whose tests all skip (hardware tests without a logger) ends with
# status 77, which CTest shows as skipped (tests/support/TestRun.h).
# GUI tests get a main() that creates a QApplication; a GUI test that also
# drives the simulator is named *_gui_pty_test.cpp and carries both labels.
function(rez_add_tests subsystem)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_support.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/*_support.h)
  foreach(test_source IN LISTS tests)
    get_filename_component(stem ${test_source} NAME_WE)
    set(kind unit)
    foreach(k gui pty e2e hardware)
      if(stem MATCHES "_${k}_test$")
        set(kind ${k})
      endif()
    endforeach()
    set(labels ${subsystem} ${kind})
    set(needs_qt_main FALSE)
    if(stem MATCHES "_gui(_[a-z]+)?_test$")
      set(needs_qt_main TRUE)
      list(APPEND labels gui)
      list(REMOVE_DUPLICATES labels)
    endif()
    set(target ${subsystem}_${stem})
    add_executable(${target} ${test_source} ${helpers})
    target_link_libraries(${target} PRIVATE ${ARG_LINKS} test_support GTest::gmock)
    # The Excel import starts the program the build made as its workbook
    # reader (tests/data/xls_reader_support.cpp).
    add_dependencies(${target} varomet)
    target_compile_definitions(${target} PRIVATE REZ_PROGRAM_PATH="$<TARGET_FILE:varomet>")
    if(needs_qt_main)
      target_link_libraries(${target} PRIVATE test_support_qt_main)
    else()
      target_link_libraries(${target} PRIVATE test_support_main)
    endif()
    # One CTest test per program: list properties such as LABELS and
    # ENVIRONMENT pass through add_test intact (gtest_discover_tests splits them).
    add_test(NAME ${target} COMMAND ${target} --gtest_color=no)
    set_tests_properties(${target} PROPERTIES
      LABELS "${labels}"
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;REZ_SOURCE_DIR=${PROJECT_SOURCE_DIR};REZ_BINARY_DIR=${PROJECT_BINARY_DIR}"
      SKIP_RETURN_CODE 77)
    # Simulator tests run the logger's clock faster than real time, so a busy
    # machine shows up as simulated seconds; they get the machine to themselves.
    if(kind STREQUAL "pty" OR kind STREQUAL "e2e")
      set_tests_properties(${target} PROPERTIES RUN_SERIAL TRUE)
    endif()
  endforeach()
endfunction()
