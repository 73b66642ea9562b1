if(TARGET nilo_data)
  nilo_fuzzer(netfile ${CMAKE_CURRENT_LIST_DIR}/netfile_fuzz.cpp nilo_data)
endif()
