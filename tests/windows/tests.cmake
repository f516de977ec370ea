# The tests of the Windows build: the split's and the start-up's tests that
# need no window, built as a Windows program and run under Wine (or natively
# on Windows), with the Windows-only ones (Unicode names, share modes, the
# options stored in the registry).

# GoogleTest from its source (Debian's libgtest-dev installs the source only):
# a cross build compiles it with the cross compiler. No download.
find_package(GTest QUIET)
if(NOT GTest_FOUND)
  set(DORTELGPX_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source folder")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # It names its targets GTest::gtest and GTest::gtest_main itself.
  add_subdirectory(${DORTELGPX_GTEST_SOURCE} googletest EXCLUDE_FROM_ALL)
endif()

add_library(testsupport STATIC
  support/EngineTest.cpp support/EngineTest.h
  support/RecordingReport.h
  support/SplitRules.cpp support/SplitRules.h
  support/TestSupport.cpp support/TestSupport.h
)
target_include_directories(testsupport PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(testsupport PUBLIC dortelengine GTest::gtest)
target_compile_definitions(testsupport PUBLIC
  TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")

# Those of the Linux build's tests that run no process and need neither a
# window nor libxml2, and the Windows ones.
add_executable(windows_tests
  engine/CutRulesTest.cpp
  engine/FuzzRegressionTest.cpp
  engine/HeaderRefreshTest.cpp
  engine/LimitsTest.cpp
  engine/LineCopyTest.cpp
  engine/PieceNameTest.cpp
  engine/SplitRunTest.cpp
  runtime/CommandLineTest.cpp
  runtime/JoinPathTest.cpp
  window/CommandOptionsTest.cpp
  window/ConsoleLogTest.cpp
  window/FormFixture.cpp window/FormFixture.h
  window/OptionsTest.cpp
  window/StartActionTest.cpp
  window/WorkersTest.cpp
  windows/ReplaceTest.cpp
  windows/StoredOptionsTest.cpp
  windows/UnicodeTest.cpp windows/WideFiles.h
)
target_link_libraries(windows_tests PRIVATE testsupport dortelcore GTest::gtest_main)
# One process for all of them: Wine starts slowly.
add_test(NAME windows_tests COMMAND windows_tests)
set_tests_properties(windows_tests PROPERTIES TIMEOUT 900)

# For tests/windows/options.sh: prints the window's log, which a person reads
# on the screen and the tests cannot otherwise see.
add_executable(window_log windows/WindowLog.cpp)

# For tests/windows/window.sh: runs the program's window and its options
# dialog and measures every text against its control. It carries the
# program's resources: the manifest (the common controls' version, DPI
# awareness) and the button's pictures, as the program does.
add_executable(window_fit windows/WindowFit.cpp windows/WindowSearch.h)
target_include_directories(window_fit PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(window_fit PRIVATE dortelcore)
dortelgpx_resources(window_fit)

# For tests/windows/window.sh: runs the program's window and drives from
# inside its process what Wine cannot send from another one (files dropped
# from Explorer, a move to a screen of another density), and takes the
# window's screenshots. With the program's resources, as window_fit.
add_executable(window_events windows/WindowEvents.cpp windows/WindowSearch.h)
target_include_directories(window_events PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(window_events PRIVATE dortelcore)
dortelgpx_resources(window_events)
