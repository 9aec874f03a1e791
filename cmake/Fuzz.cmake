# The sanitized stage: tests/fuzz is built as a project of its own with clang (the main build
# uses GCC), which compiles the core once under the sanitizers. Every fuzzer is registered here
# as a CTest test, label "fuzz", that runs a fixed number of inputs from a fixed seed over its
# seed corpora; so are the core's tests that run under the sanitizers there. Without a clang
# that can link libFuzzer the tests are still registered and report themselves skipped (failed
# under CI).

include(ExternalProject)

# Per fuzzer: name, largest input (bytes), inputs run by the test (about ten seconds each under
# the sanitizers). The seeds of each lie in the sub-build's seeds/NAME (made by the program's
# writers) and tests/fixtures/fuzz/NAME (hand-made inputs and every crash ever found, replayed
# first on each run, whole, whatever the largest input of the mutations; tests/fuzz/run_fuzzer.sh);
# the DXF targets share tests/fixtures/fuzz/dxf, so that what broke one reader is put to all.
# The largest input is what finds faults quickly, not the largest file: a DXF reader meets
# every construct in 2 KB, and a post-file input is a few patches to a whole image.
set(ORVEL_FUZZERS
  drawing_file 16384 20000
  undo_journal 1600 4000
  title_frame 4096 6000
  symbol_file 2048 3000
  settings_file 4096 4000
  script_source 4096 3000
  plotter_definition 4096 4000
  bmi_file 8192 3000
  post_file 256 5000
  dxf_reader 2048 8000
  clipboard_file 4096 3000
  panel_dxf 2048 20000
  panel_symbol 2048 3000
  shx_font 4096 16000
  dwg_reader 16384 3000
  nc_program 2048 10000
  panel_drawing 16384 1000
  dxf_import 2048 4000
  region_ops 256 500
  # (add new fuzzers above this line)
  )
set(ORVEL_FUZZ_RUNS "" CACHE STRING "Inputs each fuzz test runs (empty: each fuzzer's own count)")
set(ORVEL_FUZZ_JOBS 3 CACHE STRING "Parallel jobs of the fuzz sub-build")

find_program(ORVEL_FUZZ_CXX NAMES clang++ clang++-14)
if(ORVEL_FUZZ_CXX AND NOT ORVEL_FUZZ_WORKS)
  # libFuzzer's runtime is a separate package: probe that a fuzzer really links (again at each
  # configure until it does, so that installing the package is enough).
  set(probe_dir ${CMAKE_BINARY_DIR}/fuzz_probe)
  file(WRITE ${probe_dir}/probe.cpp
       "#include <cstddef>\n#include <cstdint>\n"
       "extern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n")
  execute_process(
    COMMAND ${ORVEL_FUZZ_CXX} -fsanitize=fuzzer,address,undefined ${probe_dir}/probe.cpp
            -o ${probe_dir}/probe
    RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(ORVEL_FUZZ_WORKS ON CACHE INTERNAL "clang links libFuzzer")
  else()
    set(ORVEL_FUZZ_WORKS OFF CACHE INTERNAL "clang links libFuzzer")
  endif()
endif()

set(fuzz_bin ${CMAKE_BINARY_DIR}/fuzz)
if(ORVEL_FUZZ_CXX AND ORVEL_FUZZ_WORKS)
  set(fuzz_args -DCMAKE_CXX_COMPILER=${ORVEL_FUZZ_CXX} -DCMAKE_BUILD_TYPE=Release
                -DORVEL_UNITY_BATCH=${ORVEL_UNITY_BATCH})
  if(CCACHE_PROGRAM)
    list(APPEND fuzz_args -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
  endif()
  ExternalProject_Add(orvel_fuzzers
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz
    BINARY_DIR ${fuzz_bin}
    CMAKE_GENERATOR ${CMAKE_GENERATOR}
    CMAKE_ARGS ${fuzz_args}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${fuzz_bin} -j ${ORVEL_FUZZ_JOBS}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD ON)
else()
  message(STATUS "Fuzz tests: no clang++ that links libFuzzer; they will report as skipped")
endif()

set(ORVEL_DXF_FUZZERS dxf_reader panel_dxf dxf_import)
while(ORVEL_FUZZERS)
  list(POP_FRONT ORVEL_FUZZERS name max_len runs)
  if(ORVEL_FUZZ_RUNS)
    set(runs ${ORVEL_FUZZ_RUNS})
  endif()
  set(fixtures ${name})
  if(name IN_LIST ORVEL_DXF_FUZZERS)
    set(fixtures dxf)
  endif()
  if(ORVEL_FUZZ_CXX AND ORVEL_FUZZ_WORKS)
    add_test(NAME libfuzzer_${name}
      COMMAND sh ${CMAKE_SOURCE_DIR}/tests/fuzz/run_fuzzer.sh ${fuzz_bin}/fuzz_${name}
              ${runs} ${max_len} ${fuzz_bin}/work/${name}
              ${fuzz_bin}/seeds/${name} ${CMAKE_SOURCE_DIR}/tests/fixtures/fuzz/${fixtures})
  else()
    # A failure under CI (CI set), where the install script puts clang in; else skipped.
    add_test(NAME libfuzzer_${name}
      COMMAND sh -c "echo 'clang++ with libFuzzer (package libclang-rt-14-dev) is missing'; [ -z \"$CI\" ] || exit 1; exit 77")
  endif()
  set_tests_properties(libfuzzer_${name} PROPERTIES LABELS fuzz SKIP_RETURN_CODE 77 TIMEOUT 300)
endwhile()

# The core's tests under the sanitizers, from the same sub-build: test, program, label, and
# the program's arguments (the GoogleTest programs run whole with their cases shuffled, as
# test.sh runs the other test programs; "-" for none).
set(ORVEL_SANITIZED_TESTS
  asan_geomkernel asan_geomkernel geomkernel_asan --gtest_shuffle
  asan_importmodel asan_importmodel importmodel_asan --gtest_shuffle
  fuzz_drawing_file asan_drawing_file document_fuzz -)
while(ORVEL_SANITIZED_TESTS)
  list(POP_FRONT ORVEL_SANITIZED_TESTS name program label arguments)
  if(arguments STREQUAL "-")
    set(arguments)
  endif()
  if(ORVEL_FUZZ_CXX AND ORVEL_FUZZ_WORKS)
    add_test(NAME ${name} COMMAND ${fuzz_bin}/${program} ${arguments})
  else()
    add_test(NAME ${name}
      COMMAND sh -c "echo 'clang++ with the sanitizer runtimes (package libclang-rt-14-dev) is missing'; [ -z \"$CI\" ] || exit 1; exit 77")
  endif()
  set_tests_properties(${name} PROPERTIES LABELS ${label} SKIP_RETURN_CODE 77)
endwhile()
# The mutation run leaves its drawings to the process's end on purpose.
set_tests_properties(fuzz_drawing_file PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
