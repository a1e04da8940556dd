# The version line is fixed at build time: commit and date are read at every build, and the
# generated source only changes (and recompiles) when they do.
set(WAVELORN_BUILD_INFO_CPP ${CMAKE_BINARY_DIR}/generated/build_info.cpp)
add_custom_target(wavelorn_build_info_gen
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUTPUT=${WAVELORN_BUILD_INFO_CPP}
          -DVERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/cmake/WriteBuildInfo.cmake
  BYPRODUCTS ${WAVELORN_BUILD_INFO_CPP}
  COMMENT "Reading build information")
