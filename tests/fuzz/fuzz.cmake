# Each tests/fuzz/fuzz_<name>.cpp defines LLVMFuzzerTestOneInput and its seeds. Under
# LUMIVANT_LIBFUZZER (clang, the libraries instrumented too) each target runs under
# libFuzzer from a seed corpus written at build time by the target's own seed functions;
# otherwise a small random-input driver feeds it the seeds and their mutations. Either way
# ctest runs each one briefly.
file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fuzz_*.cpp)
foreach(source IN LISTS fuzz_sources)
  get_filename_component(name ${source} NAME_WE)
  # A run of the window's targets opens a whole folder: fewer of them keep ctest brief.
  set(fuzz_runs 20000)
  set(leak_suppressions "")
  if(name MATCHES "^fuzz_(open_folder|load_options|type_caption)$")
    set(fuzz_runs 1000)
    # Leaks of the system's font library that the headless window loads; see lsan.supp.
    set(leak_suppressions -DLSAN_SUPPRESSIONS=${CMAKE_CURRENT_LIST_DIR}/lsan.supp)
  endif()
  # A typing run is a sequence of keys: under libFuzzer with the sanitizers (a few runs a
  # second) fewer of them keep ctest within its time.
  if(name STREQUAL "fuzz_type_caption" AND LUMIVANT_LIBFUZZER AND LUMIVANT_SANITIZE)
    set(fuzz_runs 200)
  endif()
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
      -DSEEDS=${seeds} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name}_work -DRUNS=${fuzz_runs}
      ${leak_suppressions} -P ${CMAKE_CURRENT_LIST_DIR}/run_fuzz.cmake)
  else()
    add_executable(${name} ${source} ${CMAKE_CURRENT_LIST_DIR}/driver.cpp)
    add_test(NAME ${name} COMMAND ${name} ${fuzz_runs})
  endif()
  target_link_libraries(${name} PRIVATE trovix)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endforeach()

# The application's ways in (the session file through OpenFolder, the options file through
# LoadOptions, keys typed into a caption box) run the main window headless.
foreach(name IN ITEMS fuzz_open_folder fuzz_load_options fuzz_type_caption)
  foreach(target IN ITEMS ${name} ${name}_seed_writer)
    if(TARGET ${target})
      target_link_libraries(${target} PRIVATE lumivant_app Qt6::Widgets)
      target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
    endif()
  endforeach()
  if(TARGET ${name} AND NOT LUMIVANT_LIBFUZZER)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endif()
endforeach()
