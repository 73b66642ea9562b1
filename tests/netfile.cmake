if(TARGET nilo_data)
  nilo_gtest(netfile_tests ${CMAKE_CURRENT_LIST_DIR}/netfile_test.cpp LIBS nilo_data)
endif()
