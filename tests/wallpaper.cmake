# The wallpaper backends. The X11 tests set the wallpaper of a private Xvfb and read it back:
# the test program starts over through with-xvfb.sh, named in PICTAVO_XVFB_RUN (UnderXvfb.h),
# which keeps working for the sanitizer twin as the variable reaches both.
pictavo_test(tst_wallpaperchoice SOURCES tst_wallpaperchoice.cpp SessionEnvironment.h LIBS pictavo_wallpaper)
pictavo_test(tst_wallpaperfactory SOURCES tst_wallpaperfactory.cpp SessionEnvironment.h
  LIBS pictavo_wallpaper_linux pictavo_wallpaper_x11)
# How pictures are decoded, and what the decoder tells while it works.
find_package(ZLIB REQUIRED) # for pictures made a row at a time (BlankPng.h)
pictavo_test(tst_picturedecoder THREADS SOURCES tst_picturedecoder.cpp JpegFixtures.h BlankPng.h
  LIBS pictavo_wallpaper_picture ZLIB::ZLIB)

# The tests' own view of the server; X-Resource counts the clients wallpapers leave behind.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PICTAVO_XCB_TEST REQUIRED IMPORTED_TARGET xcb xcb-res)
set(xvfb_run "PICTAVO_XVFB_RUN=${CMAKE_CURRENT_SOURCE_DIR}/with-xvfb.sh")
pictavo_test(tst_x11wallpaper LABEL x11 THREADS SOURCES tst_x11wallpaper.cpp UnderXvfb.h
  JpegFixtures.h BlankPng.h LIBS pictavo_wallpaper_x11 pictavo_wallpaper_picture
  PkgConfig::PICTAVO_XCB_TEST ZLIB::ZLIB ENV ${xvfb_run})
# The same on screens whose pixels are not 32-bit XRGB.
foreach(depth 16 30)
  pictavo_test(tst_x11wallpaper_depth${depth} LABEL x11 THREADS SOURCES tst_x11wallpaper.cpp
    UnderXvfb.h JpegFixtures.h BlankPng.h LIBS pictavo_wallpaper_x11 pictavo_wallpaper_picture
    PkgConfig::PICTAVO_XCB_TEST ZLIB::ZLIB
    ENV ${xvfb_run} "XVFB_SCREEN=1280x800x${depth}")
endforeach()
