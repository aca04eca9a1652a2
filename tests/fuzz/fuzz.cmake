# Each tests/fuzz/fuzz_<name>.cpp defines LLVMFuzzerTestOneInput and its seeds. Under
# LUMIVANT_LIBFUZZER (clang, the libraries instrumented too) each target runs under
# libFuzzer from a seed corpus written at build time by the target's own seed functions;
# otherwise a small random-input driver feeds it the seeds and their mutations. Either way
# ctest runs each one briefly.
file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fuzz_*.cpp)
foreach(source IN LISTS fuzz_sources)
  get_filename_component(name ${source} NAME_WE)
  if(LUMIVANT_LIBFUZZER)
    add_executable(${name} ${source})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)

    add_executable(${name}_seed_writer ${source} ${CMAKE_CURRENT_LIST_DIR}/seed_writer.cpp)
    target_link_libraries(${name}_seed_writer PRIVATE trovix)
    target_include_directories(${name}_seed_writer PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
    set(seeds ${CMAKE_CURRENT_BINARY_DIR}/${name}_seeds)
    add_custom_command(OUTPUT ${name}_seeds.stamp
      COMMAND ${name}_seed_writer ${seeds}
      COMMAND ${CMAKE_COMMAND} -E touch ${name}_seeds.stamp
      DEPENDS ${name}_seed_writer
      COMMENT "Seed corpus of ${name}")
    add_custom_target(${name}_seeds ALL DEPENDS ${name}_seeds.stamp)
    add_dependencies(${name} ${name}_seeds)

    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}>
      -DSEEDS=${seeds} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name}_work
      -P ${CMAKE_CURRENT_LIST_DIR}/run_fuzz.cmake)
  else()
    add_executable(${name} ${source} ${CMAKE_CURRENT_LIST_DIR}/driver.cpp)
    add_test(NAME ${name} COMMAND ${name} 20000)
  endif()
  target_link_libraries(${name} PRIVATE trovix)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endforeach()
