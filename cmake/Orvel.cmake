# Helpers that keep each subsystem's CMakeLists.txt to a line or two. Sources are globbed per
# folder, so adding a file needs no CMake edit.

set(ORVEL_SRC_ROOT ${CMAKE_SOURCE_DIR}/src)

# The libraries compile in unity batches: parsing the same headers once per batch instead of once
# per file is most of their build time. A dozen files a batch still keeps two cores busy, and a
# change to one file recompiles only its batch. File-local names must therefore be unique
# within a library (an anonymous namespace is shared by a batch).
set(ORVEL_UNITY_BATCH 12 CACHE STRING "Source files per unity batch of the libraries (0: one per library)")
function(orvel_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORVEL_UNITY_BATCH})
endfunction()

# orvel_library(NAME DEPS a b ... [SUBDIRS x y ...]): core library orvel_NAME from
# src/NAME/*.cpp and the named sub-folders' *.cpp (no Qt).
function(orvel_library name)
  cmake_parse_arguments(A "" "" "DEPS;SUBDIRS" ${ARGN})
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub IN LISTS A_SUBDIRS)
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${globs})
  if(srcs)
    add_library(orvel_${name} STATIC ${srcs})
    orvel_unity(orvel_${name})
    target_include_directories(orvel_${name} PUBLIC ${ORVEL_SRC_ROOT})
    set(deps)
    foreach(d IN LISTS A_DEPS)
      if(TARGET orvel_${d})
        list(APPEND deps orvel_${d})
      else()
        list(APPEND deps ${d})
      endif()
    endforeach()
    target_link_libraries(orvel_${name} PUBLIC ${deps})
  else()
    add_library(orvel_${name} INTERFACE)
    target_include_directories(orvel_${name} INTERFACE ${ORVEL_SRC_ROOT})
  endif()
endfunction()

# orvel_qt_library(NAME DEPS ...): Qt library orvel_NAME_qt from src/NAME/qt/*.cpp.
function(orvel_qt_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/qt/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/qt/*.h)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(NOT srcs)
    return()
  endif()
  add_library(orvel_${name}_qt STATIC ${srcs})
  set_target_properties(orvel_${name}_qt PROPERTIES AUTOMOC ON)
  orvel_unity(orvel_${name}_qt)
  target_include_directories(orvel_${name}_qt PUBLIC ${ORVEL_SRC_ROOT})
  set(deps)
  foreach(d IN LISTS A_DEPS)
    if(TARGET orvel_${d})
      list(APPEND deps orvel_${d})
    else()
      list(APPEND deps ${d})
    endif()
  endforeach()
  target_link_libraries(orvel_${name}_qt PUBLIC orvel_${name} ${deps}
    Qt6::Widgets Qt6::Gui Qt6::Core)
endfunction()

# Linked into every test program: the fonts they see are the ones the install script installs
# (tests/fixtures/fonts/fonts.conf), whatever else the machine has.
add_library(orvel_test_fonts OBJECT ${CMAKE_SOURCE_DIR}/tests/support/TestFonts.cpp)
target_compile_definitions(orvel_test_fonts PRIVATE
  ORVEL_TEST_FONTS_CONF="${CMAKE_SOURCE_DIR}/tests/fixtures/fonts/fonts.conf")

# orvel_test(NAME DEPS ...): GoogleTest executable test_NAME from tests/NAME/*.cpp, its cases
# registered with CTest under the label gtest:NAME (test.sh runs the programs whole and
# shuffled instead, scripts/run-gtests-shuffled.sh, and CTest for the rest). Qt parts run
# offscreen; real outside files come from ORVEL_TESTDATA.
# orvel_test(NAME DEPS ... [LABELS ...] [TIMEOUT seconds]): TIMEOUT (300 s unless given) bounds
# each test case, so that a case that would hang (a reader blocked on a FIFO, a loop that never
# ends) fails rather than holding the run; the longest case takes well under a minute.
# JAPANESE_LOCALE: the program also runs whole under ja_JP.UTF-8, the locale the program's users
# run it under (fontconfig names the IPA faces in Japanese first there), as the CTest test
# test_NAME_ja_JP (label locale_ja); it fails where the locale is not generated.
function(orvel_test name)
  cmake_parse_arguments(A "JAPANESE_LOCALE" "TIMEOUT" "DEPS;LABELS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "fuzz_[^/]*\\.cpp$")
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  # Most of a test file's compile is parsing the same Qt, GoogleTest and project headers, so
  # the files are compiled eight to a unit. Each file keeps its helpers in a namespace named
  # after the file (not an anonymous one), so that files of one unit do not clash.
  set_target_properties(test_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  set(deps)
  foreach(d IN LISTS A_DEPS)
    if(TARGET orvel_${d})
      list(APPEND deps orvel_${d})
    else()
      list(APPEND deps ${d})
    endif()
  endforeach()
  target_link_libraries(test_${name} PRIVATE ${deps} GTest::gtest GTest::gtest_main GTest::gmock
                        orvel_test_fonts)
  # The code under test keeps -O2; the test cases themselves are compiled at -O1 (without
  # optimisation in the sanitized build), which costs them little run time and saves a fifth of
  # their compile time, the largest part of the build.
  if(ORVEL_SANITIZE)
    target_compile_options(test_${name} PRIVATE -O0)
  else()
    target_compile_options(test_${name} PRIVATE -O1)
  endif()
  target_compile_definitions(test_${name} PRIVATE
    ORVEL_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    ORVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  include(GoogleTest)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(timeout TIMEOUT ${A_TIMEOUT})
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "gtest:${name};${A_LABELS}" ${timeout})
  if(A_JAPANESE_LOCALE)
    add_test(NAME test_${name}_ja_JP
      COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/run-under-locale.sh ja_JP.UTF-8
              $<TARGET_FILE:test_${name}> --gtest_shuffle --gtest_color=no)
    set_tests_properties(test_${name}_ja_JP PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      LABELS "locale_ja;${A_LABELS}" TIMEOUT 1200)
  endif()
endfunction()

