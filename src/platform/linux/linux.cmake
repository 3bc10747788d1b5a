# Linux's classes behind the platform interfaces: the services (pictavo_system), the POSIX
# helpers they share (pictavo_posix), and the wallpaper backends, one folder each, added to
# pictavo_wallpaper.
find_package(Qt6 REQUIRED COMPONENTS DBus)
find_package(PkgConfig REQUIRED)
pkg_check_modules(PICTAVO_XCB REQUIRED IMPORTED_TARGET xcb xcb-randr)
pkg_check_modules(PICTAVO_GIO REQUIRED IMPORTED_TARGET gio-2.0)
pkg_check_modules(PICTAVO_WAYLAND REQUIRED IMPORTED_TARGET wayland-client)

# Small POSIX helpers, and the system calls behind portable headers of platform/.
add_library(pictavo_posix STATIC
  platform/linux/Descriptor.h
  platform/linux/LargePages.cpp)
target_include_directories(pictavo_posix PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(pictavo_posix PUBLIC Qt6::Core PRIVATE pictavo_common)
# The portable library's large-page hint is made here.
target_link_libraries(pictavo_platform PRIVATE pictavo_posix)

add_library(pictavo_system STATIC
  platform/linux/LinuxSystem.cpp
  platform/linux/IniFile.h platform/linux/IniFile.cpp
  platform/linux/IniSettings.h platform/linux/IniSettings.cpp
  platform/linux/LockFileInstance.h platform/linux/LockFileInstance.cpp
  platform/linux/PosixFileSystem.h platform/linux/PosixFileSystem.cpp
  platform/linux/SystemClock.h
  platform/linux/XdgAutostart.h platform/linux/XdgAutostart.cpp
  platform/linux/TerminationSignals.h platform/linux/TerminationSignals.cpp
  platform/linux/ProcessEnd.cpp
  platform/linux/InstanceChannel.h platform/linux/InstanceChannel.cpp
  platform/linux/SocketInstanceChannel.h platform/linux/SocketInstanceChannel.cpp)
target_link_libraries(pictavo_system PUBLIC pictavo_platform PRIVATE pictavo_posix pictavo_common)

set(wallpaper platform/linux/wallpaper)
target_sources(pictavo_wallpaper PRIVATE
  ${wallpaper}/WallpaperFactory.cpp
  ${wallpaper}/DesktopPicture.h ${wallpaper}/DesktopPicture.cpp
  # A plain X session: the picture decoded here and drawn on the root window.
  ${wallpaper}/x11/PictureDecoder.h ${wallpaper}/x11/PictureDecoder.cpp
  ${wallpaper}/x11/XcbConnection.h ${wallpaper}/x11/XcbConnection.cpp
  ${wallpaper}/x11/XcbImage.h ${wallpaper}/x11/XcbImage.cpp
  ${wallpaper}/x11/XcbMonitors.h ${wallpaper}/x11/XcbMonitors.cpp
  ${wallpaper}/x11/XcbDesktopWindow.h ${wallpaper}/x11/XcbDesktopWindow.cpp
  ${wallpaper}/x11/XcbWallpaperDrawing.h ${wallpaper}/x11/XcbWallpaperDrawing.cpp
  ${wallpaper}/x11/X11Wallpaper.h ${wallpaper}/x11/X11Wallpaper.cpp
  # GNOME and its relatives, Cinnamon and MATE, through GIO.
  ${wallpaper}/gsettings/GSettingsWallpaper.h ${wallpaper}/gsettings/GSettingsWallpaper.cpp
  # Xfce and Plasma over D-Bus.
  ${wallpaper}/xfconf/XfconfWallpaper.h ${wallpaper}/xfconf/XfconfWallpaper.cpp
  ${wallpaper}/plasma/PlasmaWallpaper.h ${wallpaper}/plasma/PlasmaWallpaper.cpp
  # LXQt, LXDE and sway through their own programs.
  ${wallpaper}/command/CommandWallpaper.h ${wallpaper}/command/CommandWallpaper.cpp
  ${wallpaper}/command/StretchedCopy.h ${wallpaper}/command/StretchedCopy.cpp
  # Other Wayland compositors with the wlroots layer shell, drawn on by swaybg.
  ${wallpaper}/swaybg/WaylandGlobals.h ${wallpaper}/swaybg/WaylandGlobals.cpp
  ${wallpaper}/swaybg/SwaybgWallpaper.h ${wallpaper}/swaybg/SwaybgWallpaper.cpp)
target_link_libraries(pictavo_wallpaper
  PUBLIC Qt6::Gui Qt6::DBus
  PRIVATE PkgConfig::PICTAVO_XCB PkgConfig::PICTAVO_WAYLAND ${CMAKE_DL_LIBS})
# GIO's headers only: the library is loaded when a wallpaper is first set through it.
target_include_directories(pictavo_wallpaper SYSTEM PRIVATE ${PICTAVO_GIO_INCLUDE_DIRS})
