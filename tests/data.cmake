if(TARGET nilo_data)
  nilo_gtest(data_tests
    ${CMAKE_CURRENT_LIST_DIR}/data_grid_tests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_generation_tests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_evaluation_tests.cpp
    LIBS nilo_data)
endif()
