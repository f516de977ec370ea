# Manual pages, the files a Debian package carries besides the program, and
# CPack's settings for that package (scripts/package.sh builds it).

# Everything `cmake --install` copies is made with the program, so that an
# install after building the target dortelgpx alone finds it all.
add_dependencies(dortelgpx icon_png)

if(NOT UNIX OR APPLE)
  return()
endif()

# The manual page dortelgpx(1) in English and Czech, written for scdoc.
find_program(DORTELGPX_SCDOC scdoc)
set(DORTELGPX_MODULE_PATH
  ${CMAKE_INSTALL_FULL_LIBDIR}/dortelgpx/${CMAKE_SHARED_MODULE_PREFIX}dortelwidgets${CMAKE_SHARED_MODULE_SUFFIX})
set(DORTELGPX_DOC_FILES)
if(DORTELGPX_SCDOC)
  foreach(language en cs)
    if(language STREQUAL "en")
      set(source docs/man/dortelgpx.1.scd)
      set(destination ${CMAKE_INSTALL_MANDIR}/man1)
    else()
      set(source docs/man/dortelgpx.${language}.1.scd)
      set(destination ${CMAKE_INSTALL_MANDIR}/${language}/man1)
    endif()
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/man/${language})
    configure_file(${source} ${dir}/dortelgpx.1.scd @ONLY)
    add_custom_command(OUTPUT ${dir}/dortelgpx.1 ${dir}/dortelgpx.1.gz
      COMMAND sh -c "\"$0\" <dortelgpx.1.scd >dortelgpx.1 && gzip -9nc dortelgpx.1 >dortelgpx.1.gz"
              ${DORTELGPX_SCDOC}
      WORKING_DIRECTORY ${dir}
      DEPENDS ${dir}/dortelgpx.1.scd
      VERBATIM)
    list(APPEND DORTELGPX_DOC_FILES ${dir}/dortelgpx.1.gz)
    install(FILES ${dir}/dortelgpx.1.gz DESTINATION ${destination})
  endforeach()
else()
  message(WARNING "scdoc not found: the manual pages are neither built nor installed "
    "(Debian package scdoc; the scripts install it)")
endif()

# What Debian asks of every package: its copyright and its changelog,
# compressed without a time stamp.
add_custom_command(OUTPUT changelog.gz
  COMMAND sh -c "gzip -9nc <\"$0\" >changelog.gz" ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog
  DEPENDS packaging/changelog
  VERBATIM)
list(APPEND DORTELGPX_DOC_FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES packaging/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
add_custom_target(dortelgpx_docs ALL DEPENDS ${DORTELGPX_DOC_FILES})
add_dependencies(dortelgpx dortelgpx_docs)

# The Debian package, for the installed prefix (scripts/package.sh: /usr).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dortelgpx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Dortel GPX team")
set(CPACK_PACKAGE_CONTACT "Dortel GPX <dortelgpx@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "GPX file splitter for handheld GPS receivers")
set(CPACK_PACKAGE_DESCRIPTION
  "Dortel GPX splits one large GPX file, such as a geocaching export or a big
waypoint collection, into several smaller, complete GPX files for a handheld
GPS receiver that limits file size and count. No waypoint is ever cut: a piece
ends at the first waypoint end at or after the chosen size, and every later
piece begins with the input's header.

The program shows a small window in Czech; without a display it works on the
console and loads no Qt library.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's translations, which the program loads for Qt's own dialogs and buttons
# in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_STRIP_FILES ON)
set(CPACK_DORTELGPX_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/StripPackage.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
