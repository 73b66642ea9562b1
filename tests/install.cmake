# install_test: what cmake --install and the Debian package carry, from the rules cpack uses too.
if(TARGET nilofce-train AND TARGET NiloFce)
  add_test(NAME install_test
    COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DCPACK=${CMAKE_CPACK_COMMAND} -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/installed
            -P ${CMAKE_CURRENT_LIST_DIR}/scripts/install_check.cmake)
  set_tests_properties(install_test PROPERTIES TIMEOUT 300)
endif()
