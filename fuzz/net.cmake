# The network engine on random shapes, inputs and targets.
if(TARGET nilo_net)
  nilo_fuzzer(shape ${CMAKE_CURRENT_LIST_DIR}/shape_fuzz.cpp nilo_net)
endif()
