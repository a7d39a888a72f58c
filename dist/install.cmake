# What `cmake --install` puts where: the game, its menu entry, the icons its own art code
# paints, its AppStream metainfo and its manual page. Debian's package puts the game in
# games/ (CMAKE_INSTALL_BINDIR=games), as the distribution's policy has it.
include(GNUInstallDirs)

install(TARGETS nimbrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES dist/nimbrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/game.nimbrel.Nimbrel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES dist/nimbrel.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The icons are painted at build time by nimbrel_icons, the same code that paints the window's
# icon. A cross build cannot run it: it installs the icons of NIMBREL_ICONS_DIR (a native
# build's icons/ folder, or any folder laid out alike), runs the tool through
# CMAKE_CROSSCOMPILING_EMULATOR when there is one, and otherwise installs no icons and says so.
set(NIMBREL_ICONS_DIR "" CACHE PATH
    "Icons to install instead of painting them (<N>x<N>/apps/nimbrel.png), for cross builds")
set(NIMBREL_ICON_SIZES 16 32 48 64 128 256 512)  # as kAppIconSizes in src/art/app_icon.h

if(NIMBREL_ICONS_DIR)
  set(icon_dir ${NIMBREL_ICONS_DIR})
  foreach(px ${NIMBREL_ICON_SIZES})
    if(NOT EXISTS ${icon_dir}/${px}x${px}/apps/nimbrel.png)
      message(FATAL_ERROR "NIMBREL_ICONS_DIR has no ${px}x${px}/apps/nimbrel.png")
    endif()
  endforeach()
elseif(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(STATUS "Cross build without an emulator: the icons are not painted or installed "
                 "(set NIMBREL_ICONS_DIR to a native build's icons folder to install them)")
  set(icon_dir "")
else()
  add_executable(nimbrel_icons src/app/icon_main.cpp)
  target_link_libraries(nimbrel_icons PRIVATE nimbrel_game)
  set(icon_dir ${CMAKE_BINARY_DIR}/icons)
  set(icon_files "")
  foreach(px ${NIMBREL_ICON_SIZES})
    list(APPEND icon_files ${icon_dir}/${px}x${px}/apps/nimbrel.png)
  endforeach()
  # The command names the target, so a cross build runs it through the emulator.
  add_custom_command(OUTPUT ${icon_files}
                     COMMAND nimbrel_icons ${icon_dir}
                     DEPENDS nimbrel_icons
                     COMMENT "Painting the game's icons")
  add_custom_target(nimbrel_icon_files ALL DEPENDS ${icon_files})
endif()
if(icon_dir)
  foreach(px ${NIMBREL_ICON_SIZES})
    install(FILES ${icon_dir}/${px}x${px}/apps/nimbrel.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${px}x${px}/apps)
  endforeach()
endif()
