if(TARGET nilo_calc)
  nilo_fuzzer(calc ${CMAKE_CURRENT_LIST_DIR}/calc_fuzz.cpp nilo_calc)
  # The scanner's own header: the harness asks it which names are functions.
  foreach(harness calc_fuzz calc_replay)
    if(TARGET ${harness})
      target_include_directories(${harness} PRIVATE $<TARGET_PROPERTY:nilo_calc,SOURCE_DIR>)
    endif()
  endforeach()
endif()
