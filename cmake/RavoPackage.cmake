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
# without a display; the UTF-8 locale keeps the umlauts, the include file
# adds the German sections, and sed gives help2man's own headers in German.
# Debian wants manual pages and the changelog gzipped without a time stamp.
set(_man ${CMAKE_BINARY_DIR}/packaging/ravo-app.1)
set(_include ${CMAKE_SOURCE_DIR}/packaging/ravo-app.h2m)
add_custom_command(OUTPUT ${_man}.gz
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=QT_QPA_PLATFORM
          ${HELP2MAN} --no-info --no-discard-stderr --section=1 --locale=C.UTF-8 --manual=Benutzerbefehle --include=${_include}
          "--name=Lokomotiv-Fotosammlung dokumentieren und pflegen"
          --output=${_man} $<TARGET_FILE:ravo-app>
  COMMAND sed -i -e "s/^\\.SH NAME$/.SH BEZEICHNUNG/" -e "s/^\\.SH DESCRIPTION$/.SH BESCHREIBUNG/"
          -e "s/^\\.SH \"SEE ALSO\"$/.SH \"SIEHE AUCH\"/" ${_man}
  COMMAND gzip -9nf ${_man}
  DEPENDS ravo-app ravo_plugins ${_include} VERBATIM)
set(_changelog ${CMAKE_BINARY_DIR}/packaging/changelog)
add_custom_command(OUTPUT ${_changelog}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/changelog ${_changelog}
  COMMAND gzip -9nf ${_changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(ravo_package_files ALL DEPENDS ${_icons}/256.png ${_man}.gz ${_changelog}.gz)

foreach(size ${RAVO_ICON_SIZES})
  install(FILES ${_icons}/${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ravo-app.png)
endforeach()
install(FILES ${_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright ${_changelog}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ravo-app)
install(FILES packaging/ravo-app.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
  RENAME app.ravo.RavoApp.metainfo.xml)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ravo-app)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Ravo App <maintainers@users.noreply.c-seed-5f36798d.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Lokomotiv-Fotos einer Sammlung dokumentieren")
# CPack puts the summary first and indents these lines, each within the 80
# characters Debian allows; the empty line parts the paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Ravo App dokumentiert eine private Sammlung von Lokomotiv-Fotos:
Baureihe-Gruppen, Baureihen und Einträge mit Nummer, Ort, Datum, Kommentar
und bis zu sechs Fotos, Seite um Seite als Kacheln geblättert.

Von der Kommandozeile prüft, repariert und sichert es die Sammlung, führt
umgezogene Originale nach und gibt sie als CSV-Datei oder HTML-Galerie aus.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Everything but the plugins that `cmake --install` copies beside the
# program: the package uses the system's, from the packages that hold them
# (JPEG and ICO in libqt6gui6, which dpkg-shlibdeps finds, SQLite in
# libqt6sql6-sqlite), so it follows Debian's Qt updates.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/")
# The libraries the program links, found by dpkg-shlibdeps, and what it
# loads or draws with besides: the SQLite driver, the platform plugins of
# the widgets and the fonts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins, fonts-liberation2")
include(CPack)
