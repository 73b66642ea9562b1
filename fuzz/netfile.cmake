if(TARGET nilo_net)
  nilo_fuzzer(netfile ${CMAKE_CURRENT_LIST_DIR}/netfile_fuzz.cpp nilo_net)
endif()
