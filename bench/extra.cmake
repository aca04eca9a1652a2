# bench_thumbnail_page: the thumbnail loader of the application with the picture
# generators of the tests.
if(TARGET bench_thumbnail_page)
  target_link_libraries(bench_thumbnail_page PRIVATE lumivant_app)
  target_include_directories(bench_thumbnail_page PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endif()
