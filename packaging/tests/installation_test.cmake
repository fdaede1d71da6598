# Installs the build into a scratch prefix and uses the installation as its
# users would: a C program through pkg-config, a C++ program through the CMake
# package, and the tool without flags. Run with cmake -P; see ../CMakeLists.txt.
function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGV}\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

function(expect_file path)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})

set(lib ${PREFIX}/${LIBDIR})
foreach(path ${lib}/libquorvanite.so ${lib}/libquorvanite.so.1 ${lib}/libquorvanite.so.1.0.0
             ${PREFIX}/include/quorvanite/quorvanite.h ${PREFIX}/include/quorvanite/batch.hpp
             ${lib}/pkgconfig/quorvanite.pc ${lib}/cmake/quorvanite/quorvaniteConfig.cmake
             ${PREFIX}/bin/quorvanite)
  expect_file(${path})
endforeach()
file(READ_SYMLINK ${lib}/libquorvanite.so link)
file(READ_SYMLINK ${lib}/libquorvanite.so.1 soname_link)
if(NOT link STREQUAL "libquorvanite.so.1" OR NOT soname_link STREQUAL "libquorvanite.so.1.0.0")
  message(FATAL_ERROR "unexpected library links: ${link}, ${soname_link}")
endif()

# Until the repository holds a whole trained model, the test's tiny one
# stands in for it.
set(model ${PREFIX}/${MODEL_DIR})
if(NOT EXISTS ${model}/segmenter.bin)
  run(${TINY_MODEL} ${model})
endif()

run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${lib}/pkgconfig pkg-config --cflags --libs quorvanite)
separate_arguments(pkg_flags UNIX_COMMAND "${output}")
run(${C_COMPILER} -std=c11 -Wall -Wextra -Werror ${CONSUMERS}/c_consumer/main.c ${pkg_flags}
    -Wl,-rpath,${lib} -o ${WORK_DIR}/c_consumer)
run(${WORK_DIR}/c_consumer ${model})
message(STATUS "${output}")

run(${CMAKE_COMMAND} -S ${CONSUMERS}/cmake_consumer -B ${WORK_DIR}/cmake_consumer -DCMAKE_PREFIX_PATH=${PREFIX}
    -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake_consumer)
run(${WORK_DIR}/cmake_consumer/consumer)
message(STATUS "${output}")

# The installed tool finds the installed model by itself, from anywhere.
run(${CMAKE_COMMAND} -E env --unset=QUORVANITE_MODEL_DIR ${PREFIX}/bin/quorvanite parse "Movie 2019")
if(NOT output MATCHES "^\\{\"name\":\"Movie 2019\"")
  message(FATAL_ERROR "unexpected output of the installed tool: ${output}")
endif()
message(STATUS "installed tool: ${output}")
