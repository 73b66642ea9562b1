# window_bench: the window's handlers on Qt's offscreen platform against the bare work they wrap.
if(TARGET nilo_app)
  add_executable(window_bench ${CMAKE_CURRENT_LIST_DIR}/window_bench.cpp)
  target_link_libraries(window_bench PRIVATE nilo_app)
endif()
