# Precompiled headers: the heavy, stable headers (standard library, Qt, QCoro, cpp-httplib) are
# parsed once per target instead of once per file; most of a file's compile time was spent there.
# Headers are named by <...> only, so the generated header holds no path of this checkout and the
# cache of one checkout serves another.
option(WAVELORN_PCH "Precompile the heavy third-party headers" ON)

set(WAVELORN_PCH_STD
  <algorithm> <atomic> <chrono> <cmath> <exception> <functional> <map> <memory> <mutex>
  <optional> <set> <stdexcept> <string> <utility> <variant> <vector>)
set(WAVELORN_PCH_QT_CORE ${WAVELORN_PCH_STD}
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray> <QtCore/QList>
  <QtCore/QMap> <QtCore/QHash> <QtCore/QSet> <QtCore/QVariant> <QtCore/QUrl> <QtCore/QUrlQuery>
  <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonDocument> <QtCore/QJsonValue>
  <QtCore/QDateTime> <QtCore/QTimer> <QtCore/QPointer> <QtCore/QRegularExpression>
  <QtCore/QLoggingCategory> <QtCore/QUuid> <QtCore/QFile> <QtCore/QDir>
  <QtCore/QCoreApplication> <QtCore/QStandardPaths>)
set(WAVELORN_PCH_CORE ${WAVELORN_PCH_QT_CORE} <coroutine> <QCoro/QCoroTask>)
set(WAVELORN_PCH_NETWORK ${WAVELORN_PCH_CORE}
  <QtNetwork/QNetworkAccessManager> <QtNetwork/QNetworkReply> <QtNetwork/QNetworkRequest>
  <QtNetwork/QTcpSocket> <QtNetwork/QTcpServer> <QtNetwork/QHostAddress>
  <QCoro/QCoroNetworkReply> <QCoro/QCoroSignal>)
# QQmlEngine brings qqmlprivate.h, which every generated QML cache file includes.
set(WAVELORN_PCH_QUICK ${WAVELORN_PCH_NETWORK}
  <QtGui/QColor> <QtGui/QGuiApplication> <QtCore/QAbstractListModel>
  <QtQml/QQmlEngine> <QtQml/QQmlContext> <QtQuick/QQuickItem> <QtQuick/QQuickWindow>)
# The Controls style: QML and Quick only.
set(WAVELORN_PCH_QML ${WAVELORN_PCH_QT_CORE} <QtGui/QColor> <QtQml/QQmlEngine> <QtQuick/QQuickItem>)
set(WAVELORN_PCH_TESTS ${WAVELORN_PCH_QUICK} <QtTest/QTest> <QtTest/QSignalSpy>)

# wavelorn_precompile(target HEADERS...) or wavelorn_precompile(target REUSE_FROM other)
function(wavelorn_precompile target)
  if(NOT WAVELORN_PCH)
    return()
  endif()
  if(ARGV1 STREQUAL "REUSE_FROM")
    target_precompile_headers(${target} REUSE_FROM ${ARGV2})
  else()
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# Unity builds: a target's sources compile in batches, so the templates they share (QCoro tasks,
# Qt containers, the registry) are instantiated and emitted once per batch instead of once per
# file. This cuts the app's compile time to a third. The batches are written here rather than by CMake's
# UNITY_BUILD, whose batch files include every source by its absolute path: a checkout in another
# folder would then miss the compiler cache on every batch. Ours name each source relative to the
# target's source or build folder, both on the include path.
option(WAVELORN_UNITY "Compile the large targets in batches (unity build)" ON)
set(WAVELORN_UNITY_BATCH 12 CACHE STRING "Sources per unity batch")

# GCC exempts a type defined in the compiled file itself from -Wsubobject-linkage, since it cannot
# reach another translation unit; in a batch no source is that file, so every coroutine frame
# holding a logging-macro guard (an unnamed-namespace type in Qt) or a lambda is flagged although
# it still lives in one translation unit only. Headers are never that file, so the warning keeps
# its whole reach where it matters when wavelorn_check_headers compiles them with it on.
#
# Call it after everything that adds sources (qt_add_qml_module's generated QML cache files are
# batched too). Sources with flags of their own or their own moc output stay single.
function(wavelorn_unity target)
  if(NOT WAVELORN_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(srcdir ${target} SOURCE_DIR)
  get_target_property(bindir ${target} BINARY_DIR)
  set(batched)
  set(batches)
  set(lines)
  set(count 0)
  set(index 0)
  set(outdir ${bindir}/${target}_batches)
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.(cpp|cc|cxx)$" OR src MATCHES "\\$<")
      continue()
    endif()
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${srcdir})
    get_source_file_property(skip ${src} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(defs ${src} COMPILE_DEFINITIONS)
    get_source_file_property(opts ${src} COMPILE_OPTIONS)
    if(skip OR defs OR opts OR abs MATCHES "/\\.rcc/qrc_|_autogen/")
      continue()
    endif()
    string(FIND ${abs} "${srcdir}/" in_src)
    string(FIND ${abs} "${bindir}/" in_bin)
    if(in_src EQUAL 0)
      file(RELATIVE_PATH rel ${srcdir} ${abs})
      if(EXISTS ${abs})
        file(STRINGS ${abs} own_moc REGEX "#include \".*\\.moc\"")
        if(own_moc)
          continue()
        endif()
      endif()
    elseif(in_bin EQUAL 0)
      file(RELATIVE_PATH rel ${bindir} ${abs})
    else()
      continue()
    endif()
    list(APPEND batched ${src})
    string(APPEND lines "#include \"${rel}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL WAVELORN_UNITY_BATCH)
      _wavelorn_write_if_changed(${outdir}/batch_${index}.cpp "${lines}")
      list(APPEND batches ${outdir}/batch_${index}.cpp)
      math(EXPR index "${index} + 1")
      set(count 0)
      set(lines)
    endif()
  endforeach()
  if(count GREATER 0)
    _wavelorn_write_if_changed(${outdir}/batch_${index}.cpp "${lines}")
    list(APPEND batches ${outdir}/batch_${index}.cpp)
  endif()
  if(NOT batches)
    return()
  endif()
  set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
  set_source_files_properties(${batches} PROPERTIES SKIP_AUTOMOC ON SKIP_AUTOUIC ON)
  target_sources(${target} PRIVATE ${batches})
  target_include_directories(${target} PRIVATE ${srcdir} ${bindir})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Rewrites a generated file only when its text changes, so a new configure rebuilds nothing.
function(_wavelorn_write_if_changed file content)
  set(old "")
  if(EXISTS ${file})
    file(READ ${file} old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE ${file} "${content}")
  endif()
endfunction()

# wavelorn_check_headers(target DIR dir): one file including every header under dir, compiled with
# target's flags and the warnings a unity batch leaves out.
function(wavelorn_check_headers target)
  cmake_parse_arguments(H "" "DIR" "" ${ARGN})
  if(NOT WAVELORN_UNITY OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${H_DIR} ${H_DIR}/*.h)
  list(SORT headers)
  set(content "")
  foreach(header ${headers})
    string(APPEND content "#include \"${header}\"\n")
  endforeach()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}-headers.cpp)
  _wavelorn_write_if_changed(${file} "${content}")
  set(check ${target}-headers)
  add_library(${check} OBJECT ${file})
  set_target_properties(${check} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_link_libraries(${check} PRIVATE $<TARGET_PROPERTY:${target},LINK_LIBRARIES>)
  target_include_directories(${check} PRIVATE ${H_DIR} $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${check} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
endfunction()
