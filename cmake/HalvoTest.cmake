# halvo_add_test(NAME SOURCES ... LIBS ... [LABELS ...] [WIDGETS])
# One test executable per unit, discovered by CTest. Widget tests run on the
# offscreen platform so they need no display.
function(halvo_add_test name)
  cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Qt6::Core)
  set(labels ${ARG_LABELS})
  set(platform)
  if(ARG_WIDGETS)
    list(APPEND labels widgets)
    set(platform ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen")
  endif()
  # The ThreadSanitizer run builds only the tests labelled tsan.
  if("tsan" IN_LIST labels)
    if(NOT TARGET halvo_tsan_tests)
      add_custom_target(halvo_tsan_tests)
    endif()
    add_dependencies(halvo_tsan_tests ${name})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "HALVO_LOCALEDIR=${HALVO_BUILD_LOCALEDIR}" ${platform}
    TIMEOUT 300)
  # gtest_discover_tests flattens list values of PROPERTIES, so the labels
  # (core and tsan, say) are set once the tests are known.
  set(labels_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
  file(WRITE "${labels_file}"
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_file}")
endfunction()
