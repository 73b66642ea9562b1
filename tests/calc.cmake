# The expression calculator: lexical rules, evaluation, variable store and scripts.
if(TARGET nilo_calc)
  nilo_gtest(calc_tests
    ${CMAKE_CURRENT_LIST_DIR}/calc_lexical_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/calc_engine_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/calc_vars_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/calc_script_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/calc_rerun_test.cpp
    LIBS nilo_calc)
  target_compile_definitions(calc_tests
    PRIVATE CALC_OUTCOMES_FILE="${CMAKE_CURRENT_LIST_DIR}/calc_outcomes.txt")
  # The scanner's own header, for the tests of the calculator's lexical rules.
  target_include_directories(calc_tests PRIVATE $<TARGET_PROPERTY:nilo_calc,SOURCE_DIR>)
endif()
