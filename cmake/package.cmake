# Install rules of the Linux build and its Debian package (cpack -G DEB in the build folder).
# Programs in bin, their data in share/korvex-mivo (an installed copy finds it there and keeps the
# user's files in ~/.config/korvex-mivo), the udev rule, menu and autostart entries, icons, manuals.
include(GNUInstallDirs)
set(MIVO_PACKAGE korvex-mivo)
set(MIVO_PACKAGE_DATA ${CMAKE_INSTALL_DATADIR}/${MIVO_PACKAGE})
set(linux_res ${PROJECT_SOURCE_DIR}/res/linux)
set(package_work ${CMAKE_BINARY_DIR}/package)

# Symbols bound at start and a read-only relocation table, as Debian builds its programs.
target_link_options(mivo-config PRIVATE -Wl,-z,relro,-z,now)
target_link_options(mivoctl PRIVATE -Wl,-z,relro,-z,now)
install(TARGETS mivo-config mivoctl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${MIVO_RUNTIME_DIR}/UIPIC ${MIVO_RUNTIME_DIR}/icons DESTINATION ${MIVO_PACKAGE_DATA})
file(GLOB lng_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/res/lang/*.lng)
foreach(file ${lng_sources})
  get_filename_component(name ${file} NAME)
  install(FILES ${MIVO_RUNTIME_DIR}/${name} DESTINATION ${MIVO_PACKAGE_DATA})
endforeach()
install(FILES ${linux_res}/70-korvex-mivo.rules DESTINATION lib/udev/rules.d)
install(FILES ${linux_res}/korvex-mivo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${CMAKE_BINARY_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
# Desktops read autostart entries from /etc/xdg only (the prefix /usr keeps its files in /etc).
set(MIVO_AUTOSTART_DIR ${CMAKE_INSTALL_FULL_SYSCONFDIR}/xdg/autostart)
install(FILES ${linux_res}/korvex-mivo-autostart.desktop DESTINATION ${MIVO_AUTOSTART_DIR}
        RENAME korvex-mivo.desktop)

# Manuals and the Debian changelog, compressed as Debian wants them (best, without a time stamp).
set(MIVO_DEB_VERSION ${PROJECT_VERSION}-1)
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(READ ${linux_res}/changelog.Debian changelog_text)
string(REPLACE "@VERSION@" "${MIVO_DEB_VERSION}" changelog_text "${changelog_text}")
string(REPLACE "@DATE@" "${changelog_date}" changelog_text "${changelog_text}")
# Written only when the text without its date changes, so a configure does not rebuild the package.
string(REGEX REPLACE "  [A-Z][a-z][a-z], [^\n]*" "" changelog_key "${changelog_text}")
string(MD5 changelog_key "${changelog_key}")
if(NOT EXISTS ${package_work}/changelog.Debian OR NOT changelog_key STREQUAL "${MIVO_CHANGELOG_KEY}")
  file(WRITE ${package_work}/changelog.Debian "${changelog_text}")
  set(MIVO_CHANGELOG_KEY "${changelog_key}" CACHE INTERNAL "")
endif()
set(compressed "")
foreach(pair "mivo-config.1:${linux_res}/mivo-config.1" "mivoctl.1:${linux_res}/mivoctl.1"
             "changelog.Debian:${package_work}/changelog.Debian")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 source)
  add_custom_command(OUTPUT ${package_work}/${name}.gz
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${source} ${package_work}/${name}.gz
    DEPENDS ${source} VERBATIM)
  list(APPEND compressed ${package_work}/${name}.gz)
endforeach()
add_custom_target(mivo_package_files ALL DEPENDS ${compressed})
install(FILES ${package_work}/mivo-config.1.gz ${package_work}/mivoctl.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${package_work}/changelog.Debian.gz ${linux_res}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${MIVO_PACKAGE})

# The Debian package. Its maintainer scripts reload udev's rules where udev runs.
file(WRITE ${package_work}/conffiles "${MIVO_AUTOSTART_DIR}/korvex-mivo.desktop\n")
set(CPACK_PACKAGE_NAME ${MIVO_PACKAGE})
set(CPACK_PACKAGE_VENDOR "Korvex")
set(CPACK_PACKAGE_CONTACT "Korvex Mivo developers <mivo-dev@korvex.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "settings of the Korvex Mivo USB gaming mouse")
set(CPACK_PACKAGE_DESCRIPTION "Sets the dpi steps, polling rate, button functions and light effect of
the Korvex Mivo mouse, and keeps them in a profile, from a window with a
notification-area icon (mivo-config) or from the command line (mivoctl).
A udev rule gives the user at the seat access to the mouse.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Tahoma (fonts-wine) is the face the windows are drawn with; DejaVu stands in without it. The
# click sound (libasound2) and the D-Bus tray icon (libsystemd0) are libraries opened at run time,
# which shlibdeps does not see: without them there is no sound and the icon is an XEmbed one.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev, xdg-utils, fonts-wine, fonts-dejavu-core, libasound2, libsystemd0")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${linux_res}/postinst ${linux_res}/postrm ${package_work}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_GENERATOR DEB)
include(CPack)
