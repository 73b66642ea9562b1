# train_bench: nilofce-train as a child process against the engine's learning steps alone.
if(TARGET nilofce-train AND TARGET nilo_data)
  add_executable(train_bench ${CMAKE_CURRENT_LIST_DIR}/train_bench.cpp)
  target_link_libraries(train_bench PRIVATE nilo_data)
  target_compile_definitions(train_bench PRIVATE NILOFCE_TRAIN="$<TARGET_FILE:nilofce-train>")
  add_dependencies(train_bench nilofce-train)
endif()
