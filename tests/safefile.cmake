# The careful writer: racing saves, special files, full disks, ACLs; the output checks.
if(TARGET nilo_data)
  nilo_gtest(safefile_tests ${CMAKE_CURRENT_LIST_DIR}/safefile_test.cpp LIBS nilo_data)
endif()
