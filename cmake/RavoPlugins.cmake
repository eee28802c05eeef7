# Copies the toolkit plugins the program needs next to its executables,
# into bin/plugins, because the program searches nowhere else.
set(RAVO_PLUGIN_TARGETS
  sqldrivers Qt6::QSQLiteDriverPlugin
  imageformats Qt6::QJpegPlugin
  imageformats Qt6::QICOPlugin)

set(_ravo_plugin_commands)
list(LENGTH RAVO_PLUGIN_TARGETS _n)
math(EXPR _last "${_n} - 1")
foreach(_i RANGE 0 ${_last} 2)
  math(EXPR _j "${_i} + 1")
  list(GET RAVO_PLUGIN_TARGETS ${_i} _kind)
  list(GET RAVO_PLUGIN_TARGETS ${_j} _target)
  list(APPEND _ravo_plugin_commands
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/plugins/${_kind}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${_target}>
            ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/plugins/${_kind}/)
endforeach()
add_custom_target(ravo_plugins ALL ${_ravo_plugin_commands} VERBATIM)
