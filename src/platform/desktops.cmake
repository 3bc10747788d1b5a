# The backends of the desktops that draw their own background, added to pictavo_wallpaper:
# GSettings through GIO, xfconf and plasmashell through QtDBus, the rest through their programs.
find_package(Qt6 REQUIRED COMPONENTS DBus)
find_package(PkgConfig REQUIRED)
pkg_check_modules(PICTAVO_GIO REQUIRED IMPORTED_TARGET gio-2.0)

target_sources(pictavo_wallpaper PRIVATE
  platform/linux/DesktopPicture.h platform/linux/DesktopPicture.cpp
  platform/linux/GSettingsWallpaper.h platform/linux/GSettingsWallpaper.cpp
  platform/linux/XfconfWallpaper.h platform/linux/XfconfWallpaper.cpp
  platform/linux/PlasmaWallpaper.h platform/linux/PlasmaWallpaper.cpp
  platform/linux/CommandWallpaper.h platform/linux/CommandWallpaper.cpp)
target_link_libraries(pictavo_wallpaper PUBLIC Qt6::DBus PRIVATE PkgConfig::PICTAVO_GIO)
