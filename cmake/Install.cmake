# Installed layout: <prefix>/bin/clavora, its data files and catalogues in <prefix>/share/clavora
# (where the program looks first, relative to its own folder), and the desktop integration files.
set(CLAVORA_DESKTOP_ID org.clavora.Clavora)
set(CLAVORA_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/clavora)

# Optional artwork dropped into the source tree's top folder; re-run CMake after adding one.
foreach(name velmor_logo.png nuage.png)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${name})
    install(FILES ${CMAKE_SOURCE_DIR}/${name} DESTINATION ${CLAVORA_DATA_DESTINATION})
  endif()
endforeach()

install(FILES data/${CLAVORA_DESKTOP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${CLAVORA_DESKTOP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/icons/${CLAVORA_DESKTOP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The licence in Debian's machine-readable form, where packages keep it.
install(FILES data/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/clavora)
foreach(size 16 32 48 64 128 256)
  install(FILES data/icons/${size}x${size}/${CLAVORA_DESKTOP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# cpack -G DEB: the package's dependencies are read from the libraries the program links.
set(CPACK_PACKAGE_NAME clavora)
set(CPACK_PACKAGE_VENDOR "Clavora")
set(CPACK_PACKAGE_CONTACT "Clavora developers <clavora@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Typing tutor")
set(CPACK_PACKAGE_INSTALL_DIRECTORY clavora)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
# Qt loads its platform plugin at run time, which the library scan cannot see; nor can it see the
# fonts the interface draws with: DejaVu for text and symbols such as ⌨, Noto Color Emoji for the
# icons of the sidebar and the titles (without it each is an empty box), Noto Sans Symbols (in the
# Noto core fonts) for the few symbols neither has, such as ⛶. The keyboard descriptions and
# compose tables are data files the keymap library reads.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-core, fonts-noto-color-emoji, fonts-noto-core, libxkbcommon0, libxkbregistry0, xkb-data, libx11-data")
# The toolkit's own dialogs (file and colour choosers) in the interface language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
