# Field utilities, the line reader and number texts.
nilo_gtest(text_tests
  ${CMAKE_CURRENT_LIST_DIR}/text_fields_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_readline_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_numbers_test.cpp
  LIBS nilo_text)
