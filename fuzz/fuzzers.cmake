# The fuzz targets: NAME is built from NAME_fuzzer.cpp into NAME_fuzzer, and its seeds are the
# files of corpus/NAME/. Read by this folder's CMakeLists.txt, which builds them, and by
# tests/CMakeLists.txt, which runs them (label fuzz).
set(PICTAVO_FUZZERS storedvalue scheduletext countdown listtext wildcard scramble paths)
