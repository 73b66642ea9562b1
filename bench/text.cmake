# text_bench: the number texts (FormatReal, NumberIn) on the data generation's sweep.
if(TARGET nilo_text)
  add_executable(text_bench ${CMAKE_CURRENT_LIST_DIR}/text_bench.cpp)
  target_link_libraries(text_bench PRIVATE nilo_text)
endif()
