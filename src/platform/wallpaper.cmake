# The desktop wallpaper: choosing a backend for the session, and the backends themselves.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PICTAVO_XCB REQUIRED IMPORTED_TARGET xcb xcb-randr)

add_library(pictavo_wallpaper STATIC
  platform/PictureDecoder.h platform/PictureDecoder.cpp
  platform/WallpaperChoice.h platform/WallpaperChoice.cpp
  platform/linux/XcbConnection.h platform/linux/XcbConnection.cpp
  platform/linux/XcbImage.h platform/linux/XcbImage.cpp
  platform/linux/XcbMonitors.h platform/linux/XcbMonitors.cpp
  platform/linux/XcbWallpaperDrawing.h platform/linux/XcbWallpaperDrawing.cpp
  platform/linux/X11Wallpaper.h platform/linux/X11Wallpaper.cpp)
target_link_libraries(pictavo_wallpaper
  PUBLIC pictavo_platform Qt6::Gui
  PRIVATE PkgConfig::PICTAVO_XCB pictavo_common)
