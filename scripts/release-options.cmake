# The cache of the Release library build without tests in build/, which
# scripts/run.sh, the Python wheel and the Node.js addon share: each configures
# with `cmake -C scripts/release-options.cmake`, so all three state the same
# options and a build/ configured otherwise is set back.
set(CMAKE_BUILD_TYPE Release CACHE STRING "" FORCE)
set(QUORVANITE_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(QUORVANITE_BUILD_BENCHMARKS OFF CACHE BOOL "" FORCE)
set(QUORVANITE_SANITIZE OFF CACHE BOOL "" FORCE)
set(QUORVANITE_TSAN OFF CACHE BOOL "" FORCE)
