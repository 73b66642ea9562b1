# calc_bench: the calculator against muParser on the data generation's sweep.
find_package(muparser QUIET)
if(TARGET nilo_calc AND TARGET nilo_text AND TARGET muparser::muparser)
  add_executable(calc_bench ${CMAKE_CURRENT_LIST_DIR}/calc_bench.cpp)
  target_link_libraries(calc_bench PRIVATE nilo_calc nilo_text muparser::muparser)
endif()
