# Copies the toolkit plugins the program needs next to its executables,
# into bin/plugins, because the program searches nowhere else.
set(RAVO_QT_PLUGIN_DIR "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}")
set(RAVO_PLUGINS sqldrivers/libqsqlite.so imageformats/libqjpeg.so imageformats/libqico.so)

set(_ravo_plugin_commands)
foreach(plugin ${RAVO_PLUGINS})
  get_filename_component(kind ${plugin} DIRECTORY)
  list(APPEND _ravo_plugin_commands
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/plugins/${kind}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${RAVO_QT_PLUGIN_DIR}/${plugin}
            ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/plugins/${kind}/)
endforeach()
add_custom_target(ravo_plugins ALL ${_ravo_plugin_commands} VERBATIM)
