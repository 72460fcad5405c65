# Helpers shared by every folder's CMakeLists.txt.

# kv_library(NAME folder-target SOURCES ... DEPS ... [PCH])
# One static library per source folder; Qt headers come through a precompiled header.
function(kv_library name)
  cmake_parse_arguments(KV "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${KV_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${KV_DEPS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_compile_definitions(${name} PUBLIC
    KV_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    KV_VERSION="${PROJECT_VERSION}"
    QT_NO_KEYWORDS_FOR_SIGNALS_ONLY)
endfunction()

# kv_test(NAME SOURCES ... DEPS ... [LABELS ...] [FIXTURES ...])
# One GoogleTest executable per source folder; CTest runs its cases in one process.
function(kv_test name)
  cmake_parse_arguments(KV "" "" "SOURCES;DEPS;LABELS;FIXTURES" ${ARGN})
  add_executable(${name} ${KV_SOURCES})
  target_link_libraries(${name} PRIVATE ${KV_DEPS} kv_testsupport GTest::gtest GTest::gmock)
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KV_TEST_BINARY_DIR=${PROJECT_BINARY_DIR};KV_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    TIMEOUT 900)
  if(KV_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${KV_LABELS}")
  endif()
  if(KV_FIXTURES)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${KV_FIXTURES}")
  endif()
endfunction()

# Adds every folder below the current one that has a CMakeLists.txt; names listed in
# KV_SKIP are left out (a developer's partial build).
function(kv_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    get_filename_component(child_name ${child} NAME)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt AND NOT child_name IN_LIST KV_SKIP)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# kv_subsystem(TARGET HEADER path/Register.h CALL namespace::Register)
# Makes a folder's library a subsystem: the program, kordavent-batch and the window tests link
# it and run its registration call (windows, Zeige_Fenster kinds, services, batch commands).
# Nothing central is edited to add one; the list is generated in src/app.
function(kv_subsystem target)
  cmake_parse_arguments(KV "" "HEADER;CALL" "" ${ARGN})
  if(NOT KV_HEADER OR NOT KV_CALL)
    message(FATAL_ERROR "kv_subsystem(${target}) needs HEADER and CALL")
  endif()
  set_property(GLOBAL APPEND PROPERTY KV_SUBSYSTEM_TARGETS ${target})
  set_property(GLOBAL APPEND PROPERTY KV_SUBSYSTEM_HEADERS ${KV_HEADER})
  set_property(GLOBAL APPEND PROPERTY KV_SUBSYSTEM_CALLS ${KV_CALL})
endfunction()
