# train_test: nilofce-train run as a child process, against the library calls and the window.
if(TARGET nilofce-train AND TARGET nilo_app)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(train_test ${CMAKE_CURRENT_LIST_DIR}/train_test.cpp ${CMAKE_CURRENT_LIST_DIR}/app_support.h)
  set_target_properties(train_test PROPERTIES AUTOMOC ON)
  target_link_libraries(train_test PRIVATE nilo_app Qt6::Test)
  target_compile_definitions(train_test PRIVATE
    NILOFCE_TRAIN="$<TARGET_FILE:nilofce-train>" NILO_README="${PROJECT_SOURCE_DIR}/README.md"
    NILO_TEST_SCREEN="${CMAKE_CURRENT_LIST_DIR}/screen-1920x1080.json")
  add_dependencies(train_test nilofce-train)
  add_test(NAME train_test COMMAND train_test)
  set_tests_properties(train_test PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/screen-1920x1080.json;LC_ALL=cs_CZ.UTF-8"
    TIMEOUT 300)
endif()
