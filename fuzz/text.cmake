# Field utilities and the line reader on random input.
if(TARGET nilo_text)
  nilo_fuzzer(fields ${CMAKE_CURRENT_LIST_DIR}/fields_fuzz.cpp nilo_text)
  nilo_fuzzer(readline ${CMAKE_CURRENT_LIST_DIR}/readline_fuzz.cpp nilo_text)
endif()
