# The Debian package, made from the install rules by `cpack -G DEB` in the
# build folder (scripts/package). Its dependencies are read off the shared
# libraries the program links, by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorl)
set(CPACK_PACKAGE_VENDOR "The Vorl developers")
set(CPACK_PACKAGE_CONTACT "Vorl maintainers <maintainers@vorl.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "copy a text file into another, massaging it on the way")
set(CPACK_PACKAGE_DESCRIPTION
    "Vorl is a small desktop program that copies the text of one file into\n"
    "another. On the way every lower-case 'a' is dropped, every lower-case 'n'\n"
    "becomes an upper-case 'X', and every line ends in CR LF. The source text\n"
    "and the massaged text are shown side by side, and the destination is\n"
    "replaced safely.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://vorl.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its X11 platform plugin at run time, so no linked library names its package.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
# The text views draw in DejaVu Sans Mono where it is installed.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-dejavu-core)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
