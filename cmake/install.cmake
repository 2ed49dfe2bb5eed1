# What `cmake --install` and `cpack -G DEB` deliver: the three programs, their desktop entries and
# icons. Tests, benchmarks and their helpers stay in the build tree.
include(GNUInstallDirs)

install(TARGETS nimbo orv kestrix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/nimbo.desktop data/kestrix.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/icons/nimbo.svg data/icons/kestrix.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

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
# The debug information of a RelWithDebInfo build would make up most of the package.
set(CPACK_STRIP_FILES ON)
include(CPack)
