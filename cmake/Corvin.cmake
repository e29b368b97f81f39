# Helpers shared by the project's CMakeLists files.

# add_subdirectory() for every direct subfolder of DIR holding a CMakeLists.txt.
function(corvin_add_subdirectories dir)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    set(path ${dir}/${child})
    # CORVIN_SKIP_DIRS: folders (as source paths) left out of this build.
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${path})
    if(rel IN_LIST CORVIN_SKIP_DIRS)
      continue()
    endif()
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${path}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${path}/CMakeLists.txt)
      add_subdirectory(${path})
    endif()
  endforeach()
endfunction()

# corvin_library(NAME SOURCES...): one of the project's libraries. plktool
# links every one of them.
function(corvin_library name)
  add_library(${name} ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set_property(GLOBAL APPEND PROPERTY CORVIN_LIBRARIES ${name})
  # The installed program finds them in its own folder (see CMAKE_INSTALL_RPATH).
  install(TARGETS ${name} LIBRARY DESTINATION lib/corvintab)
  # At the end of the folder, once the library's links are known.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL corvin_outside_links [[${name}]])")
endfunction()

# NAME_outside: what library NAME links from outside the project, for a
# program linked from the library's objects instead of the library (plktool).
function(corvin_outside_links name)
  get_target_property(deps ${name} LINK_LIBRARIES)
  set(outside)
  foreach(dep IN LISTS deps)
    if(NOT dep MATCHES "^(corvin_|::@)")
      list(APPEND outside ${dep})
    endif()
  endforeach()
  add_library(${name}_outside INTERFACE)
  target_link_libraries(${name}_outside INTERFACE ${outside})
endfunction()

# corvin_load_on_demand(TARGET PKG_MODULE DEFINE): TARGET opens the library
# of the pkg-config module when it first needs it (framework/core/LoadedLibrary.h)
# instead of linking it: it compiles against the module's headers and gets
# DEFINE, the library's name as the linker would have recorded it.
function(corvin_load_on_demand target module define)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(${define}_PKG REQUIRED ${module})
  find_library(${define}_LIBRARY NAMES ${${define}_PKG_LIBRARIES} HINTS ${${define}_PKG_LIBRARY_DIRS} REQUIRED)
  file(REAL_PATH ${${define}_LIBRARY} file)
  get_filename_component(soname ${file} NAME)
  string(REGEX REPLACE "^(lib[^.]+\\.so\\.[0-9]+).*$" "\\1" soname ${soname})
  target_compile_definitions(${target} PRIVATE ${define}="${soname}")
  target_include_directories(${target} PRIVATE ${${define}_PKG_INCLUDE_DIRS})
  target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
endfunction()

# corvin_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l] [FILTER gtest-filter])
# One GoogleTest executable registered with CTest. Tests find the shared
# corpus through CORVIN_CORPUS_DIR and their own fixtures through
# CORVIN_TEST_DATA_DIR (the test's source folder).
function(corvin_test name)
  cmake_parse_arguments(T "" "FILTER" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # GoogleTest's assertion macros inside an unbraced if read as a dangling else.
  target_compile_options(${name} PRIVATE -Wno-dangling-else)
  target_compile_definitions(${name} PRIVATE
    CORVIN_CORPUS_DIR="${CORVIN_CORPUS_DIR}"
    CORVIN_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    CORVIN_BUILD_DIR="${CMAKE_BINARY_DIR}"
    CORVIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # A skip shows as skipped, not passed; a listed test that runs nothing (a
  # list found before the corpus appeared names cases that are gone) fails.
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
      FAIL_REGULAR_EXPRESSION "\\[==========\\] 0 tests from 0 test suites ran")
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  # FILTER leaves out of CTest the cases that another test runs (those that
  # need a real X server, say): a gtest filter such as "-Screens.*".
  if(T_FILTER)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "${T_FILTER}" PROPERTIES ${props})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
  endif()
endfunction()

# corvin_bench(NAME SOURCES ... LIBS ...): a Google Benchmark executable.
function(corvin_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE
    CORVIN_CORPUS_DIR="${CORVIN_CORPUS_DIR}" CORVIN_BUILD_DIR="${CMAKE_BINARY_DIR}")
  set_property(GLOBAL APPEND PROPERTY CORVIN_BENCHMARKS ${name})
endfunction()

# corvin_fuzz(NAME SOURCES ... LIBS ... [SEEDS dir-or-file ...] [CORPUS dir ...])
# With CORVIN_FUZZ a libFuzzer target fuzz_NAME, its seeds listed in
# fuzz-seeds/fuzz_NAME of the build folder for scripts/fuzz; otherwise the
# same entry point linked with a replay driver, run by CTest over its seeds
# so that every target keeps building and its seeds keep passing. CORPUS
# names folders of the shared corpus, read in place and left out when absent.
function(corvin_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;SEEDS;CORPUS" ${ARGN})
  set(corpus)
  foreach(dir IN LISTS F_CORPUS)
    list(APPEND corpus ${CORVIN_CORPUS_DIR}/${dir})
  endforeach()
  if(CORVIN_FUZZ)
    add_executable(fuzz_${name} ${F_SOURCES})
    target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    # The runner checks at each run which corpus folders are there.
    list(JOIN F_SEEDS "\n" seeds)
    list(JOIN corpus "\n" corpusLines)
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz-seeds/fuzz_${name} "${seeds}\n${corpusLines}\n")
  else()
    add_executable(fuzz_${name} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
    set(replay ${F_SEEDS})
    foreach(dir IN LISTS corpus)
      if(EXISTS ${dir})
        list(APPEND replay ${dir})
      endif()
    endforeach()
    if(replay)
      add_test(NAME fuzz_replay_${name} COMMAND fuzz_${name} ${replay})
    endif()
  endif()
endfunction()
