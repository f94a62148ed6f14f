# Run at install time (see CMakeLists.txt): makes the file-manager actions with the paths
# quillon-ext and quillon have under the prefix of this install.
#   in:  QUILLON_ACTIONS_SOURCE (the templates), QUILLON_ACTIONS_OUT (where the made files
#        go), QUILLON_BINDIR (relative to the prefix, or absolute), CMAKE_INSTALL_PREFIX
if(IS_ABSOLUTE "${QUILLON_BINDIR}")
  set(bindir "${QUILLON_BINDIR}")
else()
  set(bindir "${CMAKE_INSTALL_PREFIX}/${QUILLON_BINDIR}")
endif()

# A path inside the double quotes of an Exec line, written into a key file: Exec's own
# escapes of \ " $ `, then the key file's escape of \.
function(quillon_exec_quoted path out)
  string(REPLACE "\\" "\\\\" path "${path}")
  string(REPLACE "\"" "\\\"" path "${path}")
  string(REPLACE "$" "\\$" path "${path}")
  string(REPLACE "`" "\\`" path "${path}")
  string(REPLACE "\\" "\\\\" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

quillon_exec_quoted("${bindir}/quillon-ext" QUILLON_EXT)
quillon_exec_quoted("${bindir}/quillon" QUILLON)
foreach(name quillon-watermark.desktop quillon-open.desktop quillon-watermark.nemo_action quillon-open.nemo_action)
  configure_file("${QUILLON_ACTIONS_SOURCE}/${name}.in" "${QUILLON_ACTIONS_OUT}/${name}" @ONLY)
endforeach()
