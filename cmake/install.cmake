# What `cmake --install` and `cpack -G DEB` deliver: the three programs, their desktop entries and
# icons, and the services of the engine and the message server. Tests, benchmarks and their
# helpers stay in the build tree.
include(GNUInstallDirs)

install(TARGETS nimbo orv kestrix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/nimbo.desktop data/kestrix.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/icons/nimbo.svg data/icons/kestrix.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# systemd finds units under lib/systemd of /usr and of /usr/local alike. The engine's units name
# the orv they start by its path, which is known only when installing: a package installs into
# /usr what a build configured for /usr/local.
install(FILES data/systemd/system/orv-nats@.service DESTINATION lib/systemd/system)
install(CODE "set(orv_units \"${CMAKE_SOURCE_DIR}/data/systemd\")
              set(orv_bindir \"${CMAKE_INSTALL_BINDIR}\")")
install(CODE [[
  set(ORV "${CMAKE_INSTALL_PREFIX}/${orv_bindir}/orv")
  foreach(scope system user)
    set(unit "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/systemd/${scope}/orv-engine@.service")
    message(STATUS "Installing: ${unit}")
    configure_file("${orv_units}/${scope}/orv-engine@.service.in" "${unit}" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${unit}")
  endforeach()
]])

set(CPACK_PACKAGE_NAME nimbo)
set(CPACK_PACKAGE_VENDOR "Nimbo developers")
set(CPACK_PACKAGE_CONTACT "Nimbo developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop search for a cluster of ORV computers")
set(CPACK_PACKAGE_DESCRIPTION
    "Nimbo searches every computer of an ORV cluster and downloads what it finds. The package\n\
holds the search window (nimbo), the administrator's tool and message engine (orv) and the\n\
organizer of shared files and transfers (kestrix).")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Nimbo developers")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the programs link come from the binaries themselves; the message server is needed
# only by clusters that meet on message servers instead of a spool folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS nats-server)
# The system's engine service runs as the user orv, which the package makes.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/data/debian/postinst
                                       ${CMAKE_SOURCE_DIR}/data/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The debug information of a RelWithDebInfo build would make up most of the package.
set(CPACK_STRIP_FILES ON)
include(CPack)
