# The installed program and the Debian packages, made from the built tree (no second build).

# A Qt plug-in loaded into the installed program by tst_install to watch its windows; it is
# part of the tests only and never installed.
qt_add_plugin(velmora_probe SHARED CLASS_NAME VelmoraProbePlugin)
target_sources(velmora_probe PRIVATE probe/velmora_probe.cpp)
target_link_libraries(velmora_probe PRIVATE Qt6::Widgets)
set(VELMORA_PROBE_PLUGIN_DIR ${CMAKE_CURRENT_BINARY_DIR}/probe_plugins)
set_target_properties(velmora_probe PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${VELMORA_PROBE_PLUGIN_DIR}/generic)

velmora_add_test(NAME tst_install SOURCES tst_install.cpp LAYER models LIBS Qt6::Gui
  TIMEOUT 300)
target_compile_definitions(tst_install PRIVATE
  VELMORA_CMAKE_COMMAND="${CMAKE_COMMAND}"
  VELMORA_CMAKE_GENERATOR="${CMAKE_GENERATOR}"
  VELMORA_PROBE_PLUGIN_DIR="${VELMORA_PROBE_PLUGIN_DIR}")
add_dependencies(tst_install velmora velmora-backup velmora-vendor velmora_probe)

velmora_add_test(NAME tst_deb SOURCES tst_deb.cpp LAYER models TIMEOUT 300)
target_compile_definitions(tst_deb PRIVATE
  VELMORA_CPACK_COMMAND="${CMAKE_CPACK_COMMAND}"
  VELMORA_VERSION="${PROJECT_VERSION}"
  VELMORA_SUPPORT_EMAIL_TEXT="${VELMORA_SUPPORT_EMAIL}")
add_dependencies(tst_deb velmora velmora-backup velmora-vendor)
