# Build helpers shared by every folder of the tree.

add_library(kelvaro_warnings INTERFACE)
target_compile_options(kelvaro_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(KELVARO_WERROR)
  target_compile_options(kelvaro_warnings INTERFACE -Werror)
endif()
if(KELVARO_FUZZ)
  # Every library under test carries the fuzzer's coverage and the sanitizers, not only the
  # harness: libFuzzer then sees the parsers' branches and ASan watches their memory.
  target_compile_options(kelvaro_warnings INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(kelvaro_warnings INTERFACE -fsanitize=address,undefined)
elseif(KELVARO_SANITIZE)
  target_compile_options(kelvaro_warnings INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(kelvaro_warnings INTERFACE -fsanitize=address,undefined)
endif()

# Subsystem folders present in the tree; each one adds its own targets.
set(KELVARO_SUBSYSTEMS model diag plan home viewer rooms drawing measure reports export help)

# kelvaro_library(NAME <target> SOURCES ... [LIBS ...] [UI])
# A static, position-independent piece of the application library.
# Logic pieces must not link Qt6::Widgets; screens are separate pieces marked UI.
function(kelvaro_library)
  cmake_parse_arguments(K "UI" "NAME" "SOURCES;LIBS" ${ARGN})
  add_library(${K_NAME} STATIC ${K_SOURCES})
  target_include_directories(${K_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${K_NAME} PUBLIC ${K_LIBS} PRIVATE kelvaro_warnings)
  set_property(GLOBAL APPEND PROPERTY KELVARO_APP_PARTS ${K_NAME})
  if(NOT K_UI)
    set_property(GLOBAL APPEND PROPERTY KELVARO_LOGIC_PARTS ${K_NAME})
  endif()
endfunction()

# kelvaro_test(NAME <exe> SOURCES ... [LIBS ...])
# A GoogleTest program; every test in it is registered with ctest.
function(kelvaro_test)
  cmake_parse_arguments(K "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${K_NAME} ${K_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/test_env.cpp)
  target_link_libraries(${K_NAME} PRIVATE ${K_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Qt6::Test kelvaro_warnings)
  target_compile_definitions(${K_NAME} PRIVATE
    KELVARO_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    KELVARO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KELVARO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set_target_properties(${K_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  gtest_discover_tests(${K_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KELVARO_CORPUS=${PROJECT_SOURCE_DIR}/../shared/corpus")
endfunction()

# kelvaro_fuzz(NAME <target> SOURCES ... [LIBS ...] CORPUS <dir>)
# A fuzz entry point (LLVMFuzzerTestOneInput). Always built as a replay program that
# feeds every file of the corpus once (a ctest test); with KELVARO_FUZZ and clang also
# as a libFuzzer binary.
function(kelvaro_fuzz)
  cmake_parse_arguments(K "" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
  if(KELVARO_FUZZ)
    add_executable(${K_NAME} ${K_SOURCES})
    target_compile_options(${K_NAME} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
    target_link_options(${K_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${K_NAME} PRIVATE ${K_LIBS})
    set_target_properties(${K_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  else()
    add_executable(${K_NAME}_replay ${K_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp
      ${PROJECT_SOURCE_DIR}/tests/support/test_env.cpp)
    target_link_libraries(${K_NAME}_replay PRIVATE ${K_LIBS} kelvaro_warnings)
    set_target_properties(${K_NAME}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
    if(KELVARO_TESTS)
      add_test(NAME fuzz_replay.${K_NAME} COMMAND ${K_NAME}_replay ${K_CORPUS})
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY KELVARO_FUZZ_TARGETS "${K_NAME}=${K_CORPUS}")
endfunction()

# The fuzz targets and their corpora, one "name=corpus folder" a line, for scripts/fuzz.
function(kelvaro_write_fuzz_list)
  get_property(targets GLOBAL PROPERTY KELVARO_FUZZ_TARGETS)
  list(JOIN targets "\n" text)
  file(WRITE ${PROJECT_BINARY_DIR}/fuzz_targets.txt "${text}\n")
endfunction()

# kelvaro_bench(NAME <exe> SOURCES ... [LIBS ...])
function(kelvaro_bench)
  cmake_parse_arguments(K "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${K_NAME} ${K_SOURCES})
  target_link_libraries(${K_NAME} PRIVATE ${K_LIBS} benchmark::benchmark kelvaro_warnings)
  target_compile_definitions(${K_NAME} PRIVATE
    KELVARO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KELVARO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set_target_properties(${K_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()

# Logic pieces never see the widgets library, directly or through what they link.
function(_kelvaro_links_widgets target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    if(t STREQUAL "Qt6::Widgets")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(TARGET ${t})
      get_target_property(libs ${t} LINK_LIBRARIES)
      get_target_property(ilibs ${t} INTERFACE_LINK_LIBRARIES)
      foreach(l IN LISTS libs ilibs)
        if(l AND NOT l MATCHES "NOTFOUND$" AND NOT l MATCHES "^\\$<")
          list(APPEND todo ${l})
        endif()
      endforeach()
    endif()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(kelvaro_check_layering)
  get_property(parts GLOBAL PROPERTY KELVARO_LOGIC_PARTS)
  foreach(p IN LISTS parts)
    _kelvaro_links_widgets(${p} w)
    if(w)
      message(FATAL_ERROR "${p} is a logic piece but links Qt6::Widgets; move the screen code to its own UI piece")
    endif()
  endforeach()
endfunction()
