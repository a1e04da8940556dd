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
