# bench_thumbnail: our imaging layer against libvips (used here only), with the picture
# generators of the imaging tests.
if(TARGET bench_thumbnail)
  target_include_directories(bench_thumbnail PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  pkg_check_modules(VIPS IMPORTED_TARGET vips)
  if(VIPS_FOUND)
    target_link_libraries(bench_thumbnail PRIVATE PkgConfig::VIPS)
    target_compile_definitions(bench_thumbnail PRIVATE LUMIVANT_HAVE_VIPS=1)
  else()
    message(WARNING "libvips not found (scripts/install-deps --bench): bench_thumbnail runs without its peer")
  endif()
endif()

# bench_file_search: the tests' scratch folder.
if(TARGET bench_file_search)
  target_include_directories(bench_file_search PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endif()
