# Installs the build into a fresh prefix and checks that both programs are there and that
# nilofce-train answers --help in Czech; then the Debian package's file list.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(program NiloFce nilofce-train)
  if(NOT EXISTS ${PREFIX}/bin/${program})
    message(FATAL_ERROR "cmake --install does not carry bin/${program}")
  endif()
endforeach()
execute_process(COMMAND ${PREFIX}/bin/nilofce-train --help
                RESULT_VARIABLE status OUTPUT_VARIABLE help)
if(NOT status EQUAL 0 OR NOT help MATCHES "Vypíše tuto nápovědu")
  message(FATAL_ERROR "the installed nilofce-train --help is not the Czech help:\n${help}")
endif()

# The package is made from the same install rules; its file list must name both programs.
set(packages ${PREFIX}-deb)
file(REMOVE_RECURSE ${packages})
execute_process(COMMAND ${CPACK} -G DEB -B ${packages} --config ${BUILD}/CPackConfig.cmake
                WORKING_DIRECTORY ${BUILD} RESULT_VARIABLE status OUTPUT_QUIET)
file(GLOB deb ${packages}/*.deb)
if(NOT status EQUAL 0 OR NOT deb)
  message(FATAL_ERROR "cpack made no package: ${status}")
endif()
execute_process(COMMAND dpkg-deb -c ${deb} OUTPUT_VARIABLE contents)
foreach(program NiloFce nilofce-train)
  if(NOT contents MATCHES "/usr/bin/${program}\n")
    message(FATAL_ERROR "the package does not carry /usr/bin/${program}:\n${contents}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX} ${packages})
