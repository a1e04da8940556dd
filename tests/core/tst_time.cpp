#include <QTest>
class TestTime : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(TestTime)
#include "tst_time.moc"
