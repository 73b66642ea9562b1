if(TARGET nilo_net)
  nilo_gtest(net_tests ${CMAKE_CURRENT_LIST_DIR}/net_model_tests.cpp
             ${CMAKE_CURRENT_LIST_DIR}/net_learning_tests.cpp LIBS nilo_net)
endif()
