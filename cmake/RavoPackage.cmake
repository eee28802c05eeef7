# `make deb`: a Debian package made by CPack from the install above, with
# the icon in the hicolor theme, the AppStream metainfo and a manual page
# made from --help. Configured only with -DRAVO_PACKAGE=ON, since the manual
# page needs help2man.
find_program(HELP2MAN help2man REQUIRED)
find_package(Qt6 6.4 REQUIRED COMPONENTS Gui)

set(RAVO_ICON_SIZES 48 64 128 256)
add_executable(ravo-icon-sizes packaging/IconSizes.cpp)
target_link_libraries(ravo-icon-sizes PRIVATE Qt6::Gui)
set(_icons ${CMAKE_BINARY_DIR}/packaging/icons)
add_custom_command(OUTPUT ${_icons}/256.png
  COMMAND ravo-icon-sizes ${CMAKE_SOURCE_DIR}/resources/images/Lok.png ${_icons} ${RAVO_ICON_SIZES}
  DEPENDS ravo-icon-sizes ${CMAKE_SOURCE_DIR}/resources/images/Lok.png VERBATIM)

# help2man runs the built program, which answers --help and --version
# without a display.
set(_man ${CMAKE_BINARY_DIR}/packaging/ravo-app.1)
add_custom_command(OUTPUT ${_man}
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=QT_QPA_PLATFORM
          ${HELP2MAN} --no-info --no-discard-stderr --section=1
          "--name=Lokomotiv-Fotosammlung dokumentieren und pflegen"
          --output=${_man} $<TARGET_FILE:ravo-app>
  DEPENDS ravo-app ravo_plugins VERBATIM)
add_custom_target(ravo_package_files ALL DEPENDS ${_icons}/256.png ${_man})

foreach(size ${RAVO_ICON_SIZES})
  install(FILES ${_icons}/${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ravo-app.png)
endforeach()
install(FILES ${_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/ravo-app.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
  RENAME app.ravo.RavoApp.metainfo.xml)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ravo-app)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Ravo App <maintainers@users.noreply.c-seed-5f36798d.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Lokomotiv-Fotos einer Sammlung dokumentieren")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Baureihe-Gruppen, Baureihen und Einträge mit bis zu sechs Fotos, als \
Kacheln geblättert; dazu Prüfen, Reparieren, Sichern und Ausgeben der Sammlung von der Kommandozeile.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The libraries the program and its plugins link, found by dpkg-shlibdeps,
# and what it loads or draws with besides: the SQLite driver's package (the
# driver is shipped beside the program, its toolkit libraries are not), the
# platform plugins of the widgets and the fonts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6widgets6, libqt6sql6-sqlite, qt6-qpa-plugins, fonts-liberation2")
include(CPack)
