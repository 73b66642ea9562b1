# Installs the build into a fresh prefix and checks that both programs, the menu entry and the
# icons drawn by tools/ are there and that nilofce-train answers --help in Czech; then the
# Debian package's file list.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
set(installed bin/NiloFce bin/nilofce-train share/applications/nilofce.desktop
    share/icons/hicolor/16x16/apps/nilofce.png share/icons/hicolor/256x256/apps/nilofce.png)
foreach(file ${installed})
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "cmake --install does not carry ${file}")
  endif()
endforeach()
execute_process(COMMAND ${PREFIX}/bin/nilofce-train --help
                RESULT_VARIABLE status OUTPUT_VARIABLE help)
if(NOT status EQUAL 0 OR NOT help MATCHES "Vypíše tuto nápovědu")
  message(FATAL_ERROR "the installed nilofce-train --help is not the Czech help:\n${help}")
endif()

# The package is made from the same install rules; its file list must name the same files.
set(packages ${PREFIX}-deb)
file(REMOVE_RECURSE ${packages})
execute_process(COMMAND ${CPACK} -G DEB -B ${packages} --config ${BUILD}/CPackConfig.cmake
                WORKING_DIRECTORY ${BUILD} RESULT_VARIABLE status OUTPUT_QUIET)
file(GLOB deb ${packages}/*.deb)
if(NOT status EQUAL 0 OR NOT deb)
  message(FATAL_ERROR "cpack made no package: ${status}")
endif()
execute_process(COMMAND dpkg-deb -c ${deb} OUTPUT_VARIABLE contents)
foreach(file ${installed})
  if(NOT contents MATCHES "/usr/${file}\n")
    message(FATAL_ERROR "the package does not carry /usr/${file}:\n${contents}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX} ${packages})
