if(TARGET nilo_calc)
  nilo_fuzzer(calc ${CMAKE_CURRENT_LIST_DIR}/calc_fuzz.cpp nilo_calc)
endif()
