# One place for the warnings and Qt strictness every Pictavo target builds with.
add_library(pictavo_common INTERFACE)

target_compile_options(pictavo_common INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wconversion -Wno-sign-conversion
  -Wformat=2 -Wimplicit-fallthrough)

target_compile_definitions(pictavo_common INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_FOREACH
  QT_NO_KEYWORDS
  QT_USE_QSTRINGBUILDER
  QT_STRICT_ITERATORS
  QT_DISABLE_DEPRECATED_BEFORE=0x060400
  PICTAVO_APP_ID="${PICTAVO_APP_ID}"
  PICTAVO_VERSION="${PROJECT_VERSION}"
  PICTAVO_RELEASE_DATE="${PICTAVO_RELEASE_DATE}")

if(PICTAVO_WERROR)
  target_compile_options(pictavo_common INTERFACE -Werror)
endif()

# PICTAVO_SANITIZE names the sanitizers; ON, from when it was a switch, still means address.
string(TOLOWER "${PICTAVO_SANITIZE}" pictavo_sanitizer)
if(pictavo_sanitizer MATCHES "^(on|yes|true|y|1)$")
  set(pictavo_sanitizer address)
elseif(pictavo_sanitizer MATCHES "^(off|no|false|n|0)?$")
  set(pictavo_sanitizer "")
endif()
if(PICTAVO_FUZZ)
  # Every library the fuzz targets link is instrumented for libFuzzer's coverage and checked by
  # AddressSanitizer and UndefinedBehaviorSanitizer; the targets add libFuzzer's main (fuzz/).
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "PICTAVO_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++), not ${CMAKE_CXX_COMPILER_ID}")
  endif()
  if(pictavo_sanitizer)
    message(FATAL_ERROR "PICTAVO_FUZZ brings its own sanitizers: leave PICTAVO_SANITIZE empty")
  endif()
  target_compile_options(pictavo_common INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(pictavo_common INTERFACE -fsanitize=address,undefined)
elseif(pictavo_sanitizer STREQUAL "address")
  target_compile_options(pictavo_common INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(pictavo_common INTERFACE -fsanitize=address,undefined)
elseif(pictavo_sanitizer STREQUAL "thread")
  # Only our own code is instrumented: Qt, libjpeg and libxcb are not. What they read and write
  # of memory our threads share is announced where it is handed over (ThreadSanitizer.h).
  target_compile_options(pictavo_common INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(pictavo_common INTERFACE -fsanitize=thread)
endif()
# Memory figures mean nothing under a sanitizer, which holds much memory of its own.
if(pictavo_sanitizer OR PICTAVO_FUZZ)
  target_compile_definitions(pictavo_common INTERFACE PICTAVO_SANITIZED)
endif()
if(pictavo_sanitizer AND NOT pictavo_sanitizer MATCHES "^(address|thread)$")
  message(FATAL_ERROR "PICTAVO_SANITIZE is \"${PICTAVO_SANITIZE}\": address, thread or empty")
endif()

# The hardening distributions build with, where no sanitizer takes its place: checked buffer
# functions (which need the optimiser), stack protection, and relocations made read-only
# before the program starts.
if(NOT pictavo_sanitizer AND NOT PICTAVO_FUZZ)
  target_compile_options(pictavo_common INTERFACE -fstack-protector-strong)
  target_compile_definitions(pictavo_common INTERFACE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  target_link_options(pictavo_common INTERFACE LINKER:-z,relro LINKER:-z,now)
endif()
