# Linux's classes behind the platform interfaces: the services (pictavo_system), the POSIX
# helpers they share (pictavo_posix), and the wallpaper backends with their factory
# (pictavo_wallpaper_linux).
find_package(Qt6 REQUIRED COMPONENTS DBus)
find_package(PkgConfig REQUIRED)
pkg_check_modules(PICTAVO_XCB REQUIRED IMPORTED_TARGET xcb)
pkg_check_modules(PICTAVO_XCB_RANDR REQUIRED IMPORTED_TARGET xcb-randr)
pkg_check_modules(PICTAVO_GIO REQUIRED IMPORTED_TARGET gio-2.0)
pkg_check_modules(PICTAVO_WAYLAND REQUIRED IMPORTED_TARGET wayland-client)

# Small POSIX helpers (descriptors, the folders of this user's alone that the program keeps
# files in), and the system calls behind portable headers of platform/.
add_library(pictavo_posix STATIC
  platform/linux/Descriptor.h
  platform/linux/PrivateFolder.h platform/linux/PrivateFolder.cpp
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

# Where the window manager has framed the program's window, asked of the X server.
add_library(pictavo_window_x11 STATIC
  platform/linux/X11WindowFraming.h platform/linux/X11WindowFraming.cpp)
target_link_libraries(pictavo_window_x11
  PUBLIC pictavo_platform PRIVATE Qt6::Gui PkgConfig::PICTAVO_XCB pictavo_common)

# The wallpaper backends, one target and folder each, over what they share (picture/, xcb/);
# no backend includes another's folder (tests/layers.sh). The factory picks and builds them.
foreach(folder picture xcb x11 gsettings xfconf plasma command swaybg)
  add_subdirectory(platform/linux/wallpaper/${folder})
endforeach()
add_library(pictavo_wallpaper_linux STATIC platform/linux/wallpaper/WallpaperFactory.cpp)
target_link_libraries(pictavo_wallpaper_linux
  PUBLIC pictavo_wallpaper
  PRIVATE pictavo_wallpaper_x11 pictavo_wallpaper_gsettings pictavo_wallpaper_xfconf
          pictavo_wallpaper_plasma pictavo_wallpaper_command pictavo_wallpaper_swaybg
          # The rest of platform/WallpaperFactory.h: the image readers set up for the decoder.
          pictavo_wallpaper_picture
          pictavo_common
          # The session bus, where the desktop shell is looked for.
          Qt6::DBus)
