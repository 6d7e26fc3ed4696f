# Packages made by CPack from the install rules (VelmoraInstall.cmake), one per component:
#
#   cpack -G DEB    velmora_<version>_amd64.deb and velmora-vendor_<version>_amd64.deb
#   cpack -G NSIS   a Windows installer (on Windows, with NSIS installed)
#
# The version is the project's, from project(VERSION ...).
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_CONTACT "${VELMORA_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Velmora")
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL velmora)
if(TARGET velmora-vendor)
  list(APPEND CPACK_COMPONENTS_ALL vendor)
endif()

set(CPACK_COMPONENT_VELMORA_DISPLAY_NAME "Velmora")
set(CPACK_COMPONENT_VELMORA_REQUIRED ON)
set(CPACK_COMPONENT_VENDOR_DISPLAY_NAME "Vendor service stand-in")
set(CPACK_COMPONENT_VENDOR_DISABLED ON)

# Debian: one package per component, dependencies from the binaries (dpkg-shlibdeps) plus the
# SQL drivers, which Qt loads as plug-ins and shlibdeps therefore cannot see.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_VELMORA_PACKAGE_NAME velmora)
set(CPACK_DEBIAN_VELMORA_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_VELMORA_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-mysql")
# Qt's own Turkish texts and the fonts of the emoji and the text; the MariaDB client programs
# that back up and restore a MariaDB database (velmora-backup, "Yedek Al").
set(CPACK_DEBIAN_VELMORA_PACKAGE_RECOMMENDS
  "qt6-translations-l10n, fonts-noto-color-emoji, fonts-dejavu-core, mariadb-client")
# Each description's first line is its package's synopsis. No CPACK_PACKAGE_DESCRIPTION_SUMMARY:
# CPack would put that one line above the description of every component.
set(CPACK_DEBIAN_VELMORA_DESCRIPTION "point of sale and back office for jewellery and gold shops
Velmora runs the sales counter of a jewellery and gold shop, with every price
following the live gold rates, and keeps its stock, barcode labels, customer
accounts and reports. It logs in through the vendor's web service and works on
the shop's MySQL database, or offline on a local SQLite file.")
set(CPACK_DEBIAN_VENDOR_PACKAGE_NAME velmora-vendor)
set(CPACK_DEBIAN_VENDOR_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_VENDOR_DESCRIPTION "stand-in for the vendor web service of Velmora
velmora-vendor answers the login, live rate and staff account requests of
Velmora over plain HTTP from its own SQLite file, for development, tests and
demonstrations. A shop does not need it.")

# Windows: an NSIS installer with a start-menu entry.
set(CPACK_NSIS_DISPLAY_NAME "Velmora")
set(CPACK_NSIS_PACKAGE_NAME "Velmora")
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/packaging/velmora.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME bin\\\\velmora.exe)
set(CPACK_NSIS_CONTACT "${VELMORA_SUPPORT_EMAIL}")
set(CPACK_PACKAGE_EXECUTABLES velmora "Velmora")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)

include(CPack)
