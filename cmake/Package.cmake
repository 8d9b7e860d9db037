# The Debian package: `cpack -G DEB` in the build folder (scripts/package does the whole of it).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaly-desktop)
set(CPACK_PACKAGE_VENDOR Velmont)
set(CPACK_PACKAGE_CONTACT "Velmont support <support@velmont.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "License administration for software vendors")
set(CPACK_PACKAGE_DESCRIPTION
    "Tessaly Desktop keeps the records of a software vendor's licensing business: orders and their line items, License Keys, License Frames with their License Passwords and Parameter Sets, products and the program's own users, in an embedded SQLite database or a shared one reached through ODBC, such as PostgreSQL.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link come from dpkg-shlibdeps; the ODBC drivers are loaded by name
# through the driver manager, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "unixodbc, libsqliteodbc")
# xdg-utils opens web pages and, on request, a file in another program; the guide, the licence and
# the log show in windows of the program without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "odbc-postgresql, xdg-utils")
include(CPack)
