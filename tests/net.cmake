if(TARGET nilo_net)
  add_library(net_test_cases OBJECT ${CMAKE_CURRENT_LIST_DIR}/net_model_tests.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/net_learning_tests.cpp)
  target_link_libraries(net_test_cases PRIVATE nilo_net GTest::gtest)
  nilo_gtest(net_tests $<TARGET_OBJECTS:net_test_cases> LIBS nilo_net)

  # On x86-64, the same tests on the engine's kernels built for one instruction set each: the
  # processor dispatch in nilo_net only ever runs the best one this machine has.
  get_target_property(net_source_dir nilo_net SOURCE_DIR)
  set(kernel_arches)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(kernel_arches x86-64 x86-64-v3)
  endif()
  foreach(arch IN LISTS kernel_arches)
    add_executable(net_tests_${arch} $<TARGET_OBJECTS:net_test_cases> ${net_source_dir}/Nilo.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/net_kernel_arch.cpp)
    target_compile_definitions(net_tests_${arch} PRIVATE NILO_KERNEL_ARCH="${arch}")
    target_include_directories(net_tests_${arch} PRIVATE ${net_source_dir}/include)
    target_link_libraries(net_tests_${arch} PRIVATE nilo_text GTest::gtest GTest::gtest_main)
    gtest_discover_tests(net_tests_${arch} TEST_PREFIX "${arch}:" DISCOVERY_TIMEOUT 60)
  endforeach()
endif()
