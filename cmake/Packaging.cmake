# Debian packages from a release build: `cpack -G DEB` in its build directory
# makes board-setup (the program), board-setup-simulator (the simulated card
# driver library and the example host) and libboardsetup-dev (what host
# developers use: the definition converter). dpkg-shlibdeps works out what
# each needs from its binaries.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME ${BOARDSETUP_PROGRAM})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Board Setup developers")
set(CPACK_PACKAGE_CONTACT "Board Setup developers <board-setup@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program simulator development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${BOARDSETUP_HOMEPAGE})

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME ${BOARDSETUP_PROGRAM})
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION "set the jumpers and learn the connectors of the watchdog card
Board Setup shows a photograph of the PCI Express watchdog card and circles
the factory jumpers and the two connectors. Passing the pointer over a
circle opens a small window that explains the spot.")

set(CPACK_DEBIAN_SIMULATOR_PACKAGE_NAME ${BOARDSETUP_PROGRAM}-simulator)
set(CPACK_DEBIAN_SIMULATOR_PACKAGE_SECTION devel)
set(CPACK_COMPONENT_SIMULATOR_DESCRIPTION "try the watchdog card's services without a card
A simulated card driver library, kept out of the loader's search path so
that it never stands in for the real one, and an example host that shows
the cards window and the calibration cycle on it.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libboardsetup-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "tools for developers of Board Setup host programs
board-setup-convert reads a stored form definition, in the text syntax or
the classic binary stream, and prints it as the text syntax, the way the
component library's designer writes it.")

# Every package carries its copyright statement and a changelog, as Debian
# policy asks; the changelog is compressed reproducibly.
foreach(component program simulator development)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(doc_dir ${CMAKE_BINARY_DIR}/debian/${package})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${doc_dir}/copyright @ONLY)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${doc_dir}/changelog @ONLY)
  execute_process(COMMAND gzip -9nc ${doc_dir}/changelog OUTPUT_FILE ${doc_dir}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${doc_dir}/copyright ${doc_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

include(CPack)
