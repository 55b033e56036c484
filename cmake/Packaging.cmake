# Installing and packaging: the install rules (`cmake --install`) and the Debian
# package made from them by CPack (`./package`, or `cpack -G DEB` in a built folder).
#
# Layout below the install prefix (/usr in the package):
#   lib/qs480/                   the program folder: qs480, qs480-cli, Ethernet_Update,
#                                qs480-gateway-sim, with LANGUAGE/ and MASTER/ beside
#                                them, as the programs expect
#   bin/qs480, bin/qs480-cli, bin/qs480-gateway-sim
#                                links into lib/qs480
#   share/applications/qs480.desktop
#   share/icons/hicolor/<N>x<N>/apps/qs480.png, share/icons/hicolor/scalable/apps/qs480.svg
# A program under /usr or /opt keeps the user's workspace in the per-user data folder
# (src/shell/Workspace_Location.h), so nothing is ever written below lib/qs480.

set(QS480_INSTALL_PROGRAM_DIR lib/qs480)
set(QS480_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(QS480_ICON_SIZES 16 32 48 64 128 256)

# The programs; the tools are optional in the tree.
set(QS480_INSTALLED_PROGRAMS)
foreach(program IN ITEMS qs480 qs480-cli Ethernet_Update qs480-gateway-sim)
  if(TARGET ${program})
    list(APPEND QS480_INSTALLED_PROGRAMS ${program})
  endif()
endforeach()
install(TARGETS ${QS480_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${QS480_INSTALL_PROGRAM_DIR})

# The shipped language files and flags, and the firmware file, as the build placed
# them beside the executables.
install(DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/LANGUAGE/
        DESTINATION ${QS480_INSTALL_PROGRAM_DIR}/LANGUAGE
        FILES_MATCHING PATTERN "*.lng" PATTERN "*.bmp")
if(TARGET qs480_sim_firmware)
  install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/MASTER/SimQ480.sim DESTINATION ${QS480_INSTALL_PROGRAM_DIR}/MASTER)
endif()

# Relative links in bin/, so that any install prefix works. A program started through
# its link still finds its own folder: the system resolves the link.
set(links_dir ${CMAKE_BINARY_DIR}/packaging/bin)
file(MAKE_DIRECTORY ${links_dir})
foreach(program IN ITEMS qs480 qs480-cli qs480-gateway-sim)
  if(TARGET ${program})
    file(CREATE_LINK ../${QS480_INSTALL_PROGRAM_DIR}/${program} ${links_dir}/${program} SYMBOLIC)
    install(FILES ${links_dir}/${program} DESTINATION bin)
  endif()
endforeach()

# Desktop integration: the menu entry and the icon in the usual sizes.
install(FILES ${QS480_PACKAGING_DIR}/qs480.desktop DESTINATION share/applications)
install(FILES ${QS480_PACKAGING_DIR}/icons/qs480.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(size IN LISTS QS480_ICON_SIZES)
  install(FILES ${QS480_PACKAGING_DIR}/icons/qs480-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME qs480.png)
endforeach()

# The icons are drawn by a small program; `cmake --build <dir> --target qs480_icons`
# draws them again into packaging/icons.
add_executable(qs480-make-icons EXCLUDE_FROM_ALL ${QS480_PACKAGING_DIR}/make_icons.cpp)
target_link_libraries(qs480-make-icons PRIVATE Qt6::Gui)
add_custom_target(qs480_icons COMMAND qs480-make-icons ${QS480_PACKAGING_DIR}/icons VERBATIM)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qs480)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "VexlinCo")
set(CPACK_PACKAGE_CONTACT "VexlinCo")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configurator for the QS480 EtherCAT Slave / OPC UA Server gateway")
set(CPACK_PACKAGE_DESCRIPTION
    "The QS480 Configurator keeps one project per gateway, edits its communication\n"
    "parameters, EtherCAT process data and OPC UA server variables, writes the EtherCAT\n"
    "ESI file, compiles the project into the gateway's bank files and updates the device\n"
    "over the network. Includes qs480-cli, the updater Ethernet_Update and the gateway\n"
    "simulator qs480-gateway-sim.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The dependencies come from the libraries the programs link (Qt, pugixml, the C++
# runtime); without dpkg-shlibdeps they are listed by hand.
find_program(QS480_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QS480_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt6core6, libqt6gui6, libqt6widgets6, libqt6network6, libpugixml1v5, libstdc++6, libc6")
endif()
include(CPack)

# The package test (tests/package) packs what these targets build, and is slow: it is
# labelled "package" and "slow", so that `ctest -LE slow` leaves it out.
set(QS480_PACKAGE_TEST_LABELS ${CMAKE_BINARY_DIR}/packaging/package_test_labels.cmake)
file(WRITE ${QS480_PACKAGE_TEST_LABELS}
     "set_tests_properties(Package_Install.InstallsRunsAndRemovesTheDebianPackage\n"
     "                     PROPERTIES LABELS \"package;slow\" TIMEOUT 900)\n")
function(qs480_packaging_late_wiring)
  if(TARGET test_package)
    add_dependencies(test_package ${QS480_INSTALLED_PROGRAMS})
    foreach(target IN ITEMS qs480_language_files qs480_sim_firmware)
      if(TARGET ${target})
        add_dependencies(test_package ${target})
      endif()
    endforeach()
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR}/tests APPEND PROPERTY TEST_INCLUDE_FILES
                 ${QS480_PACKAGE_TEST_LABELS})
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qs480_packaging_late_wiring)
