# Window tests: Qt Test programs that drive TFormBase on Qt's offscreen platform, under a Czech
# locale (number texts must not follow it).
if(TARGET nilo_app)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  foreach(name app_window_test app_training_test app_netfile_test app_ui_test app_run_test app_inside_test)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp ${CMAKE_CURRENT_LIST_DIR}/app_support.h)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE nilo_app Qt6::Test)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=cs_CZ.UTF-8"
      TIMEOUT 300)
  endforeach()
endif()
