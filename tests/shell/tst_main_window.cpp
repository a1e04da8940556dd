#include "core/core_providers.h"
#include "core/virtual_time.h"
#include "platform/platform_providers.h"
#include "shell/app_entry.h"

#include <QDir>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace wavelorn;

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensTheWindowAndQuitsWhenItCloses()
    {
        auto scheduler = std::make_shared<VirtualScheduler>();
        AppEntry entry({platformProvider.overrideWithValue(std::make_shared<const PlatformServices>()),
                        schedulerProvider.overrideWithValue(scheduler)});
        QVERIFY(entry.start());
        QQuickWindow *window = entry.window();
        QVERIFY(window);
        QCOMPARE(window->title(), QStringLiteral("Wavelorn"));
        QVERIFY(QTest::qWaitForWindowExposed(window));

        const QImage shot = window->grabWindow();
        QVERIFY(!shot.isNull());
        QCOMPARE(shot.size(), window->size() * window->devicePixelRatio());
        const QString dir = QStringLiteral(QT_TESTCASE_BUILDDIR) + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        QVERIFY(shot.save(dir + QStringLiteral("/main-window.png")));

        // Closing the window ends the application's event loop.
        QTimer::singleShot(0, window, [window]() { window->close(); });
        QTimer::singleShot(10000, qApp, []() { QCoreApplication::exit(99); });
        QCOMPARE(QGuiApplication::exec(), 0);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
