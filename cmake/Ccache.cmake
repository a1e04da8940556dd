# Compiles through ccache when it is installed. The settings make a cache filled in one checkout
# serve another checkout of the same sources on this machine (CI builds in a fresh clone):
# paths under the source root are hashed relative to it, the working directory is left out, and
# precompiled headers are cacheable. Depend mode takes the includes from the compiler's own
# dependency file instead of running the preprocessor on every miss, and the inode cache hashes
# a precompiled header (hundreds of MB) once, not once per file. A cold cache only costs the
# speed-up, never the build.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER /usr/bin/env
    CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
    CCACHE_NOHASHDIR=1
    CCACHE_DEPEND=1
    CCACHE_INODECACHE=1
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${CCACHE_PROGRAM})
endif()
