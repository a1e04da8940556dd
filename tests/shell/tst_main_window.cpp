/*
 * Starts the whole application through AppEntry with test doubles in place of platform services
 * and scheduler, then checks its window and the ways it can quit. Each test runs the real event
 * loop with exec(), after queueing the action that should end it and a ten-second timer that exits
 * with 99. A result of 0 thus proves that the action itself ended the loop.
 */
#include "core/core_providers.h"
#include "core/virtual_time.h"
#include "platform/platform_providers.h"
#include "scripted_audio_engine.h"
#include "shell/app_entry.h"

#include <QDir>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// Ignores what the application publishes. The test needs this session only to emit the desktop's
// requests from it.
class DesktopSession : public MediaSession
{
public:
    void publish(const MediaSessionState &) override {}
};

} // namespace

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
        // The grab below needs a window that has been shown and can render.
        QVERIFY(QTest::qWaitForWindowExposed(window));

        const QImage shot = window->grabWindow();
        QVERIFY(!shot.isNull());
        // The image is in device pixels and the window size in logical ones, so they differ on a
        // scaled display.
        QCOMPARE(shot.size(), window->size() * window->devicePixelRatio());
        // CTest runs each test in its build folder.
        const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        QVERIFY(shot.save(dir + QStringLiteral("/main-window.png")));

        // Closing the window ends the application's event loop.
        QTimer::singleShot(0, window, [window]() { window->close(); });
        QTimer::singleShot(10000, qApp, []() { QCoreApplication::exit(99); });
        QCOMPARE(QGuiApplication::exec(), 0);
    }

    // MPRIS says CanRaise and CanQuit: both must do what they say.
    void desktopRaiseShowsTheWindowAndQuitEndsTheApp()
    {
        auto scheduler = std::make_shared<VirtualScheduler>();
        auto platform = std::make_shared<PlatformServices>();
        ScriptedAudioEngine *engine = nullptr;
        // The application owns the engine and the session; the raw pointers are just views for the
        // test. They are read while entry is still in scope.
        platform->createAudioEngine = [&engine](Scheduler &) -> std::unique_ptr<AudioEngine> {
            auto created = std::make_unique<ScriptedAudioEngine>();
            engine = created.get();
            return created;
        };
        DesktopSession *session = nullptr;
        platform->createMediaSession = [&session]() -> std::unique_ptr<MediaSession> {
            auto created = std::make_unique<DesktopSession>();
            session = created.get();
            return created;
        };
        AppEntry entry({platformProvider.overrideWithValue(std::shared_ptr<const PlatformServices>(platform)),
                        schedulerProvider.overrideWithValue(scheduler)});
        QVERIFY(entry.start());
        // Both factories must have run during start(), or the pointers would still be null.
        QVERIFY(session && engine);
        QQuickWindow *window = entry.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        window->hide();
        Q_EMIT session->raiseRequested();
        QVERIFY(window->isVisible());

        // Queued so that the request arrives inside exec(), where a quit can end the loop.
        QTimer::singleShot(0, session, [session]() { Q_EMIT session->quitRequested(); });
        QTimer::singleShot(10000, qApp, []() { QCoreApplication::exit(99); });
        QCOMPARE(QGuiApplication::exec(), 0);
        // Quitting must stop playback, not merely leave the loop.
        QVERIFY(engine->calls().contains(QStringLiteral("stop")));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
