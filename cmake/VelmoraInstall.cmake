# Install rules: the program (component "velmora") and the vendor stand-in (component
# "vendor"), each a package of its own (VelmoraPackage.cmake).
#
#   bin/velmora, bin/velmora-backup, bin/velmora-vendor
#   share/velmora/                         the resource folder (VelmoraResources.cmake)
#   share/applications/velmora.desktop     the menu entry
#   share/icons/hicolor/NxN/apps/          the menu icon
#   share/man/man1/, share/doc/<package>/  manual pages, copyright and changelog (Linux)
include(GNUInstallDirs)

# Maintainer of both packages, also named in their changelogs.
set(VELMORA_PACKAGE_CONTACT "Velmora <${VELMORA_SUPPORT_EMAIL}>")

# The program finds its resource folder at <program folder>/../share/velmora.
set(VELMORA_INSTALL_RESOURCE_DIR ${CMAKE_INSTALL_DATADIR}/velmora)
file(RELATIVE_PATH velmora_bin_to_resources /prefix/${CMAKE_INSTALL_BINDIR}
  /prefix/${VELMORA_INSTALL_RESOURCE_DIR})
if(NOT velmora_bin_to_resources STREQUAL "../share/velmora")
  message(FATAL_ERROR "The program looks for its resources in ../share/velmora beside its "
    "folder; CMAKE_INSTALL_BINDIR and CMAKE_INSTALL_DATADIR give ${velmora_bin_to_resources}")
endif()

install(TARGETS velmora velmora-backup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  COMPONENT velmora)
velmora_install_resources(${VELMORA_INSTALL_RESOURCE_DIR} velmora)
if(TARGET velmora-vendor)
  install(TARGETS velmora-vendor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT vendor)
endif()

if(WIN32)
  # windeployqt beside velmora.exe: the Qt libraries, the platform plug-in and the SQL drivers
  # the program loads at run time.
  qt_generate_deploy_app_script(TARGET velmora OUTPUT_SCRIPT velmora_deploy_script
    NO_UNSUPPORTED_PLATFORM_ERROR)
  install(SCRIPT ${velmora_deploy_script} COMPONENT velmora)
endif()

if(UNIX AND NOT APPLE)
  set(packaging ${PROJECT_SOURCE_DIR}/packaging)
  set(staged ${PROJECT_BINARY_DIR}/packaging)
  install(FILES ${packaging}/velmora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
    COMPONENT velmora)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${packaging}/icons/velmora_${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
      RENAME velmora.png COMPONENT velmora)
  endforeach()

  # Debian wants manual pages and changelogs compressed with gzip -9n (no name, no time).
  function(velmora_gzip source output)
    execute_process(COMMAND gzip -9n -c ${source} OUTPUT_FILE ${output} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "gzip ${source}: ${rc}")
    endif()
  endfunction()

  # The date of the changelog entry; SOURCE_DATE_EPOCH, when set, makes it reproducible.
  string(TIMESTAMP VELMORA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(components velmora)
  if(TARGET velmora-vendor)
    list(APPEND components velmora-vendor)
  endif()
  foreach(package ${components})
    if(package STREQUAL "velmora")
      set(component velmora)
    else()
      set(component vendor)
    endif()
    configure_file(${packaging}/${package}.1 ${staged}/${package}.1 @ONLY)
    velmora_gzip(${staged}/${package}.1 ${staged}/${package}.1.gz)
    install(FILES ${staged}/${package}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
      COMPONENT ${component})

    set(VELMORA_DEB_SOURCE ${package})
    configure_file(${packaging}/changelog.in ${staged}/${package}/changelog @ONLY)
    velmora_gzip(${staged}/${package}/changelog ${staged}/${package}/changelog.gz)
    install(FILES ${packaging}/copyright ${staged}/${package}/changelog.gz
      DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  endforeach()
  # The backup command comes with the program's package.
  configure_file(${packaging}/velmora-backup.1 ${staged}/velmora-backup.1 @ONLY)
  velmora_gzip(${staged}/velmora-backup.1 ${staged}/velmora-backup.1.gz)
  install(FILES ${staged}/velmora-backup.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
    COMPONENT velmora)
endif()
