# The data-file loader with the normalisation of its table.
if(TARGET nilo_data)
  nilo_fuzzer(datafile ${CMAKE_CURRENT_LIST_DIR}/datafile_fuzz.cpp nilo_data)
endif()
