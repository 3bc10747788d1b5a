# The backends of desktops that draw their own background, each against the real component:
# GSettings schemas with the keyfile backend, xfconfd and stand-ins for plasmashell on a
# private session bus (PrivateBus.h), recording stand-ins or a headless sway for the programs,
# and a headless sway and cage standing for the other wlroots compositors, whose screen grim
# reads back. The hostile picture names of HostilePaths.h run through every one.
pkg_check_modules(PICTAVO_GIO_TEST REQUIRED IMPORTED_TARGET gio-2.0)
pictavo_test(tst_gsettingswallpaper LABEL desktop SOURCES tst_gsettingswallpaper.cpp
  HostilePaths.h LIBS pictavo_wallpaper_gsettings PkgConfig::PICTAVO_GIO_TEST)
pictavo_test(tst_xfconfwallpaper LABEL dbus SOURCES tst_xfconfwallpaper.cpp HostilePaths.h
  PrivateBus.h LIBS pictavo_wallpaper_xfconf Qt6::Gui)
pictavo_test(tst_plasmawallpaper LABEL dbus SOURCES tst_plasmawallpaper.cpp HostilePaths.h
  PrivateBus.h LIBS pictavo_wallpaper_plasma)
# Its stand-in "pcmanfm --desktop" processes are seen by any other run of it as the user's.
pictavo_test(tst_commandwallpaper LABEL desktop LOCK desktop-processes
  SOURCES tst_commandwallpaper.cpp HostilePaths.h
  LIBS pictavo_wallpaper_command pictavo_wallpaper_picture)
pictavo_test(tst_swaybgwallpaper LABEL desktop SOURCES tst_swaybgwallpaper.cpp HostilePaths.h
  SessionEnvironment.h LIBS pictavo_wallpaper_swaybg Qt6::Gui)
