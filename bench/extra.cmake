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

# bench_thumbnail_page: the thumbnail loader of the application with the picture
# generators of the tests.
if(TARGET bench_thumbnail_page)
  target_link_libraries(bench_thumbnail_page PRIVATE lumivant_app)
  target_include_directories(bench_thumbnail_page PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endif()

# bench_file_search: the tests' scratch folder.
if(TARGET bench_file_search)
  target_include_directories(bench_file_search PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endif()

# bench_bench_scan and bench_bench_bulk (bench_scan.cpp, bench_bulk.cpp): the application's
# folder scan and bulk edits, with the tests' scratch folder.
foreach(app_bench IN ITEMS bench_bench_scan bench_bench_bulk)
  if(TARGET ${app_bench})
    target_link_libraries(${app_bench} PRIVATE lumivant_app Qt6::Widgets)
    target_include_directories(${app_bench} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  endif()
endforeach()
