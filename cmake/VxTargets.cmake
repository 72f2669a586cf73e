# Helpers shared by every subsystem's CMakeLists.txt.

set(VX_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian's googletest package)")

# Tests find the source tree's fixtures through the environment, not through a path
# compiled in, so that their objects are the same in every clone and the compiler cache
# serves them to each. Windows programs under Wine read the tree through drive Z:.
if(WIN32)
  set(VX_TESTDATA_ENV "VX_TESTDATA_DIR=Z:${PROJECT_SOURCE_DIR}/testdata")
else()
  # Native tests keep their files in the tree's own folder: the trees of several clones on
  # one machine run the same test programs, and a shared /tmp would let one overwrite the
  # file another is reading. Both the test framework's folder and the system's (which the
  # file system library and the platform layer ask for) point there. (Under Wine each tree
  # has its own prefix and TEMP already.)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/tmp)
  set(VX_TESTDATA_ENV
      "VX_TESTDATA_DIR=${PROJECT_SOURCE_DIR}/testdata;TEST_TMPDIR=${CMAKE_BINARY_DIR}/tmp;TMPDIR=${CMAKE_BINARY_DIR}/tmp")
endif()

function(vx_setup_testing)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  add_subdirectory(${VX_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # GoogleTest itself is not under test: compiled without sanitizers and debug info it
  # costs a sixth of the CPU time, and our test code that calls it stays instrumented.
  foreach(lib gtest gtest_main gmock gmock_main)
    target_compile_options(${lib} PRIVATE -fno-sanitize=all -O1 -g0)
  endforeach()

  if(VX_WINDOWS)
    # Every Windows test program runs through the Wine wrapper, each on a desktop and an
    # Xvfb display of its own (ownDesktop), so that the windows of the programs running
    # beside it can neither take its activation and focus nor cover its windows on the
    # screen; one fixture keeps the shared Xvfb and a wineserver up for the whole CTest run
    # and stops them at its end.
    set(VX_WINE_STATE ${CMAKE_BINARY_DIR}/wine)
    set(VX_WINE_ENV ${PROJECT_SOURCE_DIR}/scripts/wine-env.sh)
    add_executable(vx_own_desktop ${PROJECT_SOURCE_DIR}/base/tests/support/ownDesktop_win.cpp
                                  ${PROJECT_SOURCE_DIR}/base/tests/support/startProcess_win.cpp)
    target_include_directories(vx_own_desktop PRIVATE ${PROJECT_SOURCE_DIR})
    set_target_properties(vx_own_desktop PROPERTIES OUTPUT_NAME ownDesktop RUNTIME_OUTPUT_DIRECTORY
                                                    ${CMAKE_BINARY_DIR}/bin)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VX_WINE_ENV} ${VX_WINE_STATE} run --own-desktop
        ${CMAKE_BINARY_DIR}/bin/ownDesktop.exe PARENT_SCOPE)
    add_test(NAME wine.start COMMAND ${VX_WINE_ENV} ${VX_WINE_STATE} start)
    add_test(NAME wine.stop COMMAND ${VX_WINE_ENV} ${VX_WINE_STATE} stop)
    set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
    set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)
  endif()
endfunction()

# vx_add_test(NAME SOURCES src... LIBS lib...)
# One GoogleTest program, one CTest test: a process per case would spend more CPU time
# starting the sanitizers' and Wine's run times than most cases take to run.
function(vx_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  _vx_batch_sources(${name} T_SOURCES)
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # In a batch every test file is an included file, where g++ warns of each fixture that
  # derives from a type of the file's anonymous namespace; in a batch that is intended.
  target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 900 ENVIRONMENT "${VX_TESTDATA_ENV}")
  if(VX_WINDOWS)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
  endif()
endfunction()

# vx_add_output_test(NAME EXPECT regex COMMAND program args...)
# A test of a program judged by what it writes on standard output alone (a regular
# expression over the whole of it); the Wine runner's notices on standard error do not
# count. A PROGRAM that is a target of the tree runs through the cross-compiling emulator.
function(vx_add_output_test name)
  cmake_parse_arguments(T "" "EXPECT;TIMEOUT" "COMMAND" ${ARGN})
  list(POP_FRONT T_COMMAND program)
  if(TARGET ${program})
    set(program ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${program}>)
  endif()
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} "-DVX_EXPECT=${T_EXPECT}"
           -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/checkOutput.cmake -- ${program} ${T_COMMAND})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(VX_WINDOWS)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
  endif()
endfunction()

# Every test file parses GoogleTest's headers and instantiates its templates again;
# compiled in batches of up to 16, a program's files share that work (about 40 % of their
# CPU time). The batch files name their sources relative to the source tree, found through
# its include path, so that they read the same in every clone and the compiler cache
# serves them to each (CMake's own unity build writes absolute paths). Names in a file's
# anonymous namespace must therefore not repeat in another file of the same program.
function(_vx_batch_sources name sources_var)
  set(kept)
  set(paths)
  foreach(source ${${sources_var}})
    if(source MATCHES "\\.cpp$")
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${path})
      list(APPEND paths ${path})
    else()
      list(APPEND kept ${source})
    endif()
  endforeach()
  list(LENGTH paths count)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(start RANGE 0 ${last} 16)
      list(SUBLIST paths ${start} 16 batch)
      list(TRANSFORM batch REPLACE "(.+)" "#include \"\\1\"\n")
      list(JOIN batch "" text)
      math(EXPR index "${start} / 16")
      set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_batch${index}.cpp)
      file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
      list(APPEND kept ${file})
    endforeach()
  endif()
  set(${sources_var} ${kept} PARENT_SCOPE)
endfunction()

# vx_add_bench(NAME SOURCES src... LIBS lib...)
# One Google Benchmark program of the release tree.
function(vx_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark_main)
  if(VX_SANITIZE)
    # The sanitized tree only checks that the benchmarks still build; the release tree
    # measures them.
    target_compile_options(${name} PRIVATE -fno-sanitize=all -O0 -g0)
  endif()
endfunction()

# vx_write_map(TARGET)
# Writes TARGET's map beside it after each link, in the layout the crash reporter reads,
# so that crash reports name the functions on the stack.
function(vx_write_map target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/writeMap.sh $<TARGET_FILE:${target}> ${CMAKE_NM} ${CMAKE_OBJDUMP}
    VERBATIM)
endfunction()

# vx_build_only_used(DIR)
# Takes every target under DIR out of the default build, so that a tree without tests
# (fuzz, release) compiles only the libraries its own targets link.
function(vx_build_only_used dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    set_property(TARGET ${target} PROPERTY EXCLUDE_FROM_ALL ON)
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    vx_build_only_used(${subdir})
  endforeach()
endfunction()

# vx_write_layers(FILE)
# Writes, for every folder that builds libraries, the folders of the libraries they link
# ("document/doc: document document/drawing model base classlib"), the input of
# scripts/checkLayers.sh. Called once every target exists.
function(vx_write_layers file)
  set(lines)
  _vx_collect_libraries(${PROJECT_SOURCE_DIR} libraries)
  foreach(lib ${libraries})
    get_target_property(dir ${lib} SOURCE_DIR)
    file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${dir})
    get_target_property(links ${lib} LINK_LIBRARIES)
    set(uses)
    foreach(link ${links})
      if(TARGET ${link} AND link MATCHES "^vx_")
        get_target_property(linked ${link} SOURCE_DIR)
        file(RELATIVE_PATH linked ${PROJECT_SOURCE_DIR} ${linked})
        list(APPEND uses ${linked})
      endif()
    endforeach()
    list(JOIN uses " " uses)
    list(APPEND lines "${dir}: ${uses}")
  endforeach()
  list(JOIN lines "\n" text)
  file(WRITE ${file} "${text}\n")
endfunction()

function(_vx_collect_libraries dir out)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(target MATCHES "^vx_" AND type MATCHES "STATIC_LIBRARY|OBJECT_LIBRARY")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    _vx_collect_libraries(${subdir} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
