# Build helpers. Every folder under src/ is one engine library built from the
# .cpp files directly in it; dialogs and panels live in src/<folder>/ui and build
# as <folder>_ui. Sources are globbed so that adding a file needs no CMake edit.

set(ZIN_ENGINE_TARGETS "")
set(ZIN_UI_TARGETS "")

function(zin_engine_folder name)
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${name}/*.cpp")
  file(GLOB hdrs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${name}/*.h")
  if(srcs)
    add_library(${name} STATIC ${srcs} ${hdrs})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC Qt5::Core Qt5::Gui Eigen3::Eigen)
    set(ZIN_ENGINE_TARGETS ${ZIN_ENGINE_TARGETS} ${name} PARENT_SCOPE)
  endif()
endfunction()

# The engine libraries call each other in cycles (the store owns its typer, the
# typer reads the store), so everything that links the engine links the group.
macro(zin_engine_group)
  add_library(zin_engine INTERFACE)
  target_include_directories(zin_engine INTERFACE "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(zin_engine INTERFACE
    "$<LINK_GROUP:RESCAN,${ZIN_ENGINE_TARGETS}>" Qt5::Core Qt5::Gui Eigen3::Eigen)
endmacro()

function(zin_ui_folder name)
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${name}/ui/*.cpp")
  file(GLOB hdrs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${name}/ui/*.h")
  if(srcs)
    add_library(${name}_ui STATIC ${srcs} ${hdrs})
    target_include_directories(${name}_ui PUBLIC "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name}_ui PUBLIC zin_engine Qt5::Widgets Qt5::OpenGL
      Qt5::PrintSupport OpenGL::GL OpenGL::GLU)
    set_property(GLOBAL APPEND PROPERTY ZIN_UI_TARGETS ${name}_ui)
  endif()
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
    get_property(ui GLOBAL PROPERTY ZIN_UI_TARGETS)
    target_link_libraries(test_${name}_ui PRIVATE "$<LINK_GROUP:RESCAN,${ui}>" Qt5::Test)
  endif()
endfunction()
