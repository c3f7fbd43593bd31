# Where an installed program lives and the Debian package that carries it (scripts/package).
# Layout under the prefix: lib/kelvaro/Kelvaro with the engine libraries beside it and the
# application library in lib/kelvaro/data/, bin/kelvaro a link to the program, the menu entry
# and the icon in share/. The program finds everything relative to its own file.

set(KELVARO_INSTALL_DIR lib/kelvaro)
set(KELVARO_STRONA "https://kelvaro.pl")
set(KELVARO_OPIEKUN "Kelvaro <pakiety@kelvaro.pl>" CACHE STRING "Maintainer named in the Debian package")

set_target_properties(Kelvaro engine engine_core PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(app PROPERTIES INSTALL_RPATH "$ORIGIN/..")

install(TARGETS Kelvaro RUNTIME DESTINATION ${KELVARO_INSTALL_DIR})
install(TARGETS engine engine_core LIBRARY DESTINATION ${KELVARO_INSTALL_DIR} NAMELINK_SKIP)
install(TARGETS app LIBRARY DESTINATION ${KELVARO_INSTALL_DIR}/data NAMELINK_SKIP)

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/pakiet)
file(CREATE_LINK ../${KELVARO_INSTALL_DIR}/Kelvaro ${CMAKE_BINARY_DIR}/pakiet/kelvaro SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/pakiet/kelvaro DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/assets/kelvaro.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/kelvaro.svg DESTINATION share/icons/hicolor/scalable/apps)

# The package's own copyright file: the program's notice and the notice of the font compiled in,
# read from the system when the program is built.
file(READ /usr/share/doc/fonts-dejavu-core/copyright KELVARO_DEJAVU_COPYRIGHT)
configure_file(${PROJECT_SOURCE_DIR}/assets/copyright.in ${CMAKE_BINARY_DIR}/pakiet/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/pakiet/copyright DESTINATION share/doc/kelvaro)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvaro)
set(CPACK_PACKAGE_VENDOR Kelvaro)
set(CPACK_PACKAGE_VERSION 2026.11.031)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "opisywanie planów budowlanych PDF: notatki, pomieszczenia, pomiary oświetlenia")
set(CPACK_PACKAGE_DESCRIPTION "Kelvaro dla techników instalacji budowlanych: notatki ze zdjęciami na planach PDF, \
obrysy pomieszczeń, pomiary natężenia oświetlenia luksomierzem Sonel, skoroszyt z protokołami \
i eksport planu z opisami.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KELVARO_OPIEKUN}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KELVARO_STRONA})
# Dependencies on the Debian libraries the program links, as dpkg-shlibdeps reads them from the
# binaries; the engine libraries are the package's own.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
