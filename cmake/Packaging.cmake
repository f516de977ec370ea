# What `cmake --install` copies besides the targets' own files: the manual
# pages.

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
  add_custom_target(dortelgpx_docs ALL DEPENDS ${DORTELGPX_DOC_FILES})
  add_dependencies(dortelgpx dortelgpx_docs)
else()
  message(WARNING "scdoc not found: the manual pages are neither built nor installed "
    "(Debian package scdoc; the scripts install it)")
endif()
