# The Windows programs: dortelgpx.exe, the window on the Win32 toolkit linked
# in (no Qt on Windows), and dortelgpx-cli.exe, the console companion. Both
# carry the manifest, the Czech version record and the pictures.

# The Win32 toolkit: native controls behind the controls' toolkit interface.
# The controls return it as the window's toolkit.
add_library(dortelwin32 STATIC
  controls/win32/Bars.cpp
  controls/win32/Button.cpp
  controls/win32/ChildControl.cpp controls/win32/ChildControl.h
  controls/win32/Edit.cpp
  controls/win32/FolderChooser.cpp
  controls/win32/FormWindow.cpp controls/win32/FormWindow.h
  controls/win32/Label.cpp
  controls/win32/Memo.cpp
  controls/win32/OptionsDialog.cpp controls/win32/OptionsDialog.h
  controls/win32/StoredOptions.cpp controls/win32/StoredOptions.h
  controls/win32/UpDown.cpp
  controls/win32/Views.h
  controls/win32/Win32Toolkit.cpp controls/win32/Win32Toolkit.h
)
# The folder chooser is COM's and the shell's, the stored options the
# registry's.
target_link_libraries(dortelwin32 PUBLIC dortelruntime advapi32 comctl32 comdlg32 gdi32 ole32
                                         shell32 user32 uuid)
target_link_libraries(dortelcontrols PUBLIC dortelwin32)

# The pictures as icons, drawn from the SVG files at build time.
find_program(DORTELGPX_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(DORTELGPX_ICOTOOL icotool REQUIRED)
set(DORTELGPX_ICON_DIR ${CMAKE_CURRENT_BINARY_DIR}/icons)
set(DORTELGPX_ICONS)
function(dortelgpx_icon name)
  set(svg ${CMAKE_CURRENT_SOURCE_DIR}/resources/icons/${name}.svg)
  set(pngs)
  foreach(size ${ARGN})
    set(png ${DORTELGPX_ICON_DIR}/${name}-${size}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${DORTELGPX_ICON_DIR}
      COMMAND ${DORTELGPX_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg}
      DEPENDS ${svg})
    list(APPEND pngs ${png})
  endforeach()
  add_custom_command(OUTPUT ${DORTELGPX_ICON_DIR}/${name}.ico
    COMMAND ${DORTELGPX_ICOTOOL} -c -o ${DORTELGPX_ICON_DIR}/${name}.ico ${pngs}
    DEPENDS ${pngs})
  set(DORTELGPX_ICONS ${DORTELGPX_ICONS} ${DORTELGPX_ICON_DIR}/${name}.ico PARENT_SCOPE)
endfunction()
# The application's icon at the usual sizes; the button's picture is 18
# pixels at 96 dots per inch, more at higher densities.
dortelgpx_icon(dortelgpx 16 24 32 48 64 256)
dortelgpx_icon(choose 18 24 27 36 54)
dortelgpx_icon(choose-disabled 18 24 27 36 54)
add_custom_target(dortelgpx_icons DEPENDS ${DORTELGPX_ICONS})

# The resources of one program: the manifest (visual styles, DPI awareness),
# the version record and the pictures. Also for a test program made in another
# folder (tests/windows/tests.cmake).
function(dortelgpx_resources target)
  set(DORTELGPX_EXE_NAME ${target}.exe)
  set(resources ${PROJECT_SOURCE_DIR}/resources)
  set(rc ${PROJECT_BINARY_DIR}/generated/${target}.rc)
  configure_file(${resources}/dortelgpx.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  target_include_directories(${target} PRIVATE ${resources})
  add_dependencies(${target} dortelgpx_icons)
  set_property(SOURCE ${rc} TARGET_DIRECTORY ${target} PROPERTY OBJECT_DEPENDS
    "${DORTELGPX_ICONS};${resources}/dortelgpx.manifest")
  if(MSVC)
    # Only this manifest: no execution level of the linker's own.
    target_sources(${target} PRIVATE ${resources}/dortelgpx.manifest)
    target_link_options(${target} PRIVATE /MANIFESTUAC:NO)
  else()
    set_property(SOURCE ${rc} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS
      DORTELGPX_MANIFEST)
  endif()
endfunction()

# The window's program: no console window when started from Explorer.
add_executable(dortelgpx WIN32 dortelgpx.cpp)
target_link_libraries(dortelgpx PRIVATE dortelcore)
dortelgpx_resources(dortelgpx)

add_executable(dortelgpx-cli dortelgpx-cli.cpp)
target_link_libraries(dortelgpx-cli PRIVATE dortelcore)
dortelgpx_resources(dortelgpx-cli)

install(TARGETS dortelgpx dortelgpx-cli RUNTIME DESTINATION .)
install(FILES README.md DESTINATION .)
# Where the README links to it.
install(FILES docs/manual.md DESTINATION docs)
