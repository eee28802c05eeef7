# Installed layout: the executable with its plugins in lib/ravo-app (it looks
# for plugins beside itself only), the run-time images in share/ravo-app, and
# a launcher in bin that starts it in the user's data folder; the launcher
# finds the rest relative to itself, so any install prefix works.
include(GNUInstallDirs)

# The program finds its installed images from its own path.
file(RELATIVE_PATH _share_from_executable /${CMAKE_INSTALL_LIBDIR}/ravo-app /${CMAKE_INSTALL_DATADIR}/ravo-app)
set_property(SOURCE pictures/RuntimeFiles.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS RAVO_SHARE_FROM_EXECUTABLE="${_share_from_executable}")

install(TARGETS ravo-app RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/ravo-app)
# The Debian package leaves the plugins out (component "plugins") and
# depends on the system's.
foreach(plugin ${RAVO_PLUGINS})
  get_filename_component(kind ${plugin} DIRECTORY)
  install(FILES ${RAVO_QT_PLUGIN_DIR}/${plugin} DESTINATION ${CMAKE_INSTALL_LIBDIR}/ravo-app/plugins/${kind}
    COMPONENT plugins)
endforeach()
install(DIRECTORY images/ DESTINATION ${CMAKE_INSTALL_DATADIR}/ravo-app/images)
install(FILES Lok.ico DESTINATION ${CMAKE_INSTALL_DATADIR}/ravo-app)

configure_file(packaging/ravo-app.in ${CMAKE_BINARY_DIR}/packaging/ravo-app @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/ravo-app DESTINATION ${CMAKE_INSTALL_BINDIR})
# Named as the AppStream metainfo's id, which software centres match it by.
install(FILES packaging/ravo-app.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
  RENAME app.ravo.RavoApp.desktop)
install(FILES resources/images/Lok.png DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps RENAME ravo-app.png)

option(RAVO_PACKAGE "Build the Debian package's extra files (icons, manual page); needs help2man" OFF)
if(RAVO_PACKAGE)
  include(cmake/RavoPackage.cmake)
endif()
