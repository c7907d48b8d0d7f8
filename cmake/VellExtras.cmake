# Benchmarks and fuzz targets, kept out of the default builds.
#   <folder>/bench/*_bench.cpp  Google Benchmark programs (VELL_BENCHMARKS, host only)
#   <folder>/fuzz/*_fuzz.cpp    libFuzzer targets (VELL_FUZZ, clang, host only)
# In the default host build every fuzz target is also linked with a replay
# driver and run over its seed inputs, so it keeps compiling and its seeds
# stay crash-free under the sanitizers.

set(vell_all_libs vell_loader vell_builder vell_setupdata vell_sysutil vell_container vell_base vell_lzmadec vell_lzma)

if(VELL_BENCHMARKS AND NOT WIN32)
  find_package(benchmark REQUIRED)
  file(GLOB bench_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/*/bench/*_bench.cpp)
  foreach(src IN LISTS bench_sources)
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ${vell_all_libs} benchmark::benchmark benchmark::benchmark_main)
  endforeach()
endif()

file(GLOB fuzz_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/*/fuzz/*_fuzz.cpp)
if(VELL_FUZZ AND NOT WIN32)
  # The libraries need the coverage instrumentation too, or libFuzzer is
  # guided by the target's own few lines only. Undefined behaviour stops
  # the run like a crash, so that the fuzzer saves the input.
  set(vell_fuzz_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  foreach(lib IN LISTS vell_all_libs)
    get_target_property(type ${lib} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link ${vell_fuzz_flags})
    endif()
  endforeach()
  foreach(src IN LISTS fuzz_sources)
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer ${vell_fuzz_flags})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${vell_all_libs})
  endforeach()
elseif(BUILD_TESTING AND NOT WIN32)
  foreach(src IN LISTS fuzz_sources)
    get_filename_component(name ${src} NAME_WE)
    get_filename_component(dir ${src} DIRECTORY)
    add_executable(${name}_replay ${src} ${PROJECT_SOURCE_DIR}/tests/support/fuzz_replay_main.cpp)
    target_link_libraries(${name}_replay PRIVATE ${vell_all_libs})
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${dir}/corpus/${name})
  endforeach()
endif()
