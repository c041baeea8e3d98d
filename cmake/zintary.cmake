# Build helpers. Every folder under src/ is one engine library built from the
# .cpp files directly in it; dialogs and panels live in src/<folder>/ui and build
# as <folder>_ui. Sources are globbed so that adding a file needs no CMake edit.

set(ZIN_ENGINE_TARGETS "")

# zin_engine_folder(name [dep ...]): the engine library of src/<name>, linked
# to exactly the engine folders its code includes. Those must stand on lower
# layers (docs/ARCHITECTURE.md; tools/layers/check_layers.py compares these
# lists with the includes), so code that reaches up does not link.
function(zin_engine_folder name)
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${name}/*.cpp")
  file(GLOB hdrs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${name}/*.h")
  add_library(${name} STATIC ${srcs} ${hdrs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARGN} Qt5::Core Eigen3::Eigen)
  set_property(GLOBAL APPEND PROPERTY ZIN_ENGINE_TARGETS ${name})
endfunction()

# The whole engine, for the programs that use all of it (tests, benchmarks,
# tools, fuzz targets).
macro(zin_engine_group)
  get_property(_zin_engine GLOBAL PROPERTY ZIN_ENGINE_TARGETS)
  add_library(zin_engine INTERFACE)
  target_include_directories(zin_engine INTERFACE "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(zin_engine INTERFACE ${_zin_engine} Qt5::Core Eigen3::Eigen)
endmacro()

# zin_ui_folder(name [dep ...]): the dialogs and panels of src/<name>/ui as
# <name>_ui, linked to its engine folder and to the engine and UI targets
# named (other <folder>_ui targets as e.g. view_ui).
function(zin_ui_folder name)
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${name}/ui/*.cpp")
  file(GLOB hdrs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${name}/ui/*.h")
  add_library(${name}_ui STATIC ${srcs} ${hdrs})
  target_include_directories(${name}_ui PUBLIC "${CMAKE_SOURCE_DIR}/src")
  if(TARGET ${name})
    target_link_libraries(${name}_ui PUBLIC ${name})
  endif()
  target_link_libraries(${name}_ui PUBLIC ${ARGN} Qt5::Widgets Qt5::OpenGL
    Qt5::PrintSupport OpenGL::GL OpenGL::GLU)
  set_property(GLOBAL APPEND PROPERTY ZIN_UI_TARGETS ${name}_ui)
endfunction()

# Runtime data: the parameter files flat beside the executables, the data
# files and doc/ as they stand in data/.
function(zin_copy_runtime_data)
  file(GLOB prm CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/data/params/*.prm")
  file(GLOB znt CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/data/*.znt")
  file(GLOB_RECURSE docs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/data/doc/*")
  set(outs "")
  foreach(f IN LISTS prm znt)
    get_filename_component(n "${f}" NAME)
    add_custom_command(OUTPUT "${ZIN_BIN_DIR}/${n}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${f}" "${ZIN_BIN_DIR}/${n}"
      DEPENDS "${f}" VERBATIM)
    list(APPEND outs "${ZIN_BIN_DIR}/${n}")
  endforeach()
  foreach(f IN LISTS docs)
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/data" "${f}")
    add_custom_command(OUTPUT "${ZIN_BIN_DIR}/${rel}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${f}" "${ZIN_BIN_DIR}/${rel}"
      DEPENDS "${f}" VERBATIM)
    list(APPEND outs "${ZIN_BIN_DIR}/${rel}")
  endforeach()
  add_custom_target(runtime_data ALL DEPENDS ${outs})
endfunction()

# One test binary per folder under tests/, from every *_test.cpp in it, linked
# against the engine only; tests/<folder>/ui/*_test.cpp build test_<folder>_ui,
# which links the UI targets too and runs on the offscreen platform.
function(zin_add_test_binary target srcs)
  file(GLOB support CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/support/*.cpp")
  add_executable(${target} ${srcs} ${support})
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
  target_compile_definitions(${target} PRIVATE
    ZIN_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
  target_link_libraries(${target} PRIVATE zin_engine GTest::gtest GTest::gmock GTest::gtest_main)
  add_dependencies(${target} runtime_data)
  gtest_discover_tests(${target} WORKING_DIRECTORY "${ZIN_BIN_DIR}"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" DISCOVERY_TIMEOUT 60)
endfunction()

function(zin_test_folder name)
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${name}/*_test.cpp")
  if(srcs)
    zin_add_test_binary(test_${name} "${srcs}")
  endif()
  file(GLOB uisrcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${name}/ui/*_test.cpp")
  if(uisrcs)
    zin_add_test_binary(test_${name}_ui "${uisrcs}")
    target_link_libraries(test_${name}_ui PRIVATE app Qt5::Test)
  endif()
endfunction()
