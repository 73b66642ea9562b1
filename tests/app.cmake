# Window tests: Qt Test programs that drive TFormBase on Qt's offscreen platform, under a Czech
# locale (number texts must not follow it), on a screen of 1920 x 1080 (the platform's own is
# 800 x 600, lower than the form); app_screen_test on screens of 1366 x 768 and 1024 x 600.
if(TARGET nilo_app)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  set(NILO_TEST_SCREEN ${CMAKE_CURRENT_LIST_DIR}/screen-1920x1080.json)
  foreach(name app_window_test app_training_test app_netfile_test app_ui_test app_run_test
               app_screen_test app_experiment_test)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp ${CMAKE_CURRENT_LIST_DIR}/app_support.h)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE nilo_app Qt6::Test)
    target_compile_definitions(${name} PRIVATE NILO_TEST_SCREEN="${NILO_TEST_SCREEN}")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${NILO_TEST_SCREEN};LC_ALL=cs_CZ.UTF-8"
      TIMEOUT 300)
  endforeach()
  set_tests_properties(app_screen_test PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/screen-1366x768.json;LC_ALL=cs_CZ.UTF-8")
  add_test(NAME app_screen_test_600 COMMAND app_screen_test)
  set_tests_properties(app_screen_test_600 PROPERTIES TIMEOUT 300 ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/screen-1024x600.json;LC_ALL=cs_CZ.UTF-8")
endif()
