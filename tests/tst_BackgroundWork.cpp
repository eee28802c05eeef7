/*
 * Puts the shared thread pool through its promises: results in the order of the items, a cap on
 * the workers of one mapping, cancelling, and a queue ordered by priority. The cancelling and
 * priority tests steer with two semaphores: started, which a task releases once it runs, and gate,
 * which holds it there, so the moment under test does not hang on timing. The pool outlives each
 * test function, so its thread limit has to be put back.
 */
#include "pictures/BackgroundWork.h"
#include "support/TestSupport.h"

#include <QSemaphore>

#include <algorithm>
#include <atomic>

// The one pool of the process: what the GUI thread waits for comes first,
// and a list shared by a few workers keeps to them.
class tst_BackgroundWork : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void mappedGivesEveryResultInOrder_data();
    void mappedGivesEveryResultInOrder();
    void mappedKeepsToItsWorkers();
    void cancelledMappingBeginsNoFurtherItem();
    void awaitedWorkIsTakenUpFirst();

private:
    std::unique_ptr<TempWorkDir> m_work;
};

void tst_BackgroundWork::init()
{
    m_work = std::make_unique<TempWorkDir>();
}

void tst_BackgroundWork::cleanup()
{
    // Runs after a failed check too, so the limit of 1 that awaitedWorkIsTakenUpFirst sets reaches
    // no other test.
    BackgroundWork::pool()->setMaxThreadCount(QThread::idealThreadCount());
    m_work.reset();
}

void tst_BackgroundWork::mappedGivesEveryResultInOrder_data()
{
    QTest::addColumn<int>("workers");
    QTest::addColumn<int>("items");
    QTest::newRow("no item") << 2 << 0;
    QTest::newRow("one worker") << 1 << 7;
    QTest::newRow("two workers") << 2 << 7;
    QTest::newRow("more workers than items") << 8 << 3;
}

void tst_BackgroundWork::mappedGivesEveryResultInOrder()
{
    QFETCH(int, workers);
    QFETCH(int, items);
    QList<int> numbers;
    QList<int> squares;
    for (int k = 0; k < items; ++k) {
        numbers.append(k);
        squares.append(k * k);
    }
    QFuture<int> future
        = BackgroundWork::mapped(BackgroundWork::Priority::Soon, workers, numbers, [](const int& k) { return k * k; });
    // results() waits for the whole mapping, so isFinished() may be checked right after it.
    QCOMPARE(future.results(), squares);
    QVERIFY(future.isFinished());
}

void tst_BackgroundWork::mappedKeepsToItsWorkers()
{
    std::atomic_int running { 0 };
    std::atomic_int most { 0 };
    const QList<int> items(20, 0);
    BackgroundWork::mapped(BackgroundWork::Priority::Awaited, 2, items, [&](const int&) {
        const int now = ++running;
        int seen = most;
        // A failed exchange loads the current maximum into seen: with now 2 and seen 1, a thread
        // that finds 2 already stored stops.
        while (now > seen && !most.compare_exchange_weak(seen, now)) { }
        // Gives the items time to overlap; without it one worker could finish them all and most
        // stay at 1.
        QThread::msleep(10);
        --running;
        return 0;
    }).waitForFinished();
    QCOMPARE(most.load(), 2);
}

void tst_BackgroundWork::cancelledMappingBeginsNoFurtherItem()
{
    QSemaphore started;
    QSemaphore gate;
    std::atomic_int begun { 0 };
    const QList<int> items(10, 0);
    QFuture<int> future = BackgroundWork::mapped(BackgroundWork::Priority::Idle, 1, items, [&](const int&) {
        ++begun;
        started.release();
        gate.acquire();
        return 0;
    });
    started.acquire();
    future.cancel();
    // Ten permits, one for each item: were more begun, the count below would fail instead of the
    // test hanging.
    gate.release(10);
    future.waitForFinished();
    QCOMPARE(begun.load(), 1);
    QVERIFY(future.isCanceled());
}

// With the only thread busy, what waits in the queue is taken up by its
// priority, not by its turn.
void tst_BackgroundWork::awaitedWorkIsTakenUpFirst()
{
    using Priority = BackgroundWork::Priority;
    BackgroundWork::pool()->setMaxThreadCount(1);
    QSemaphore started;
    QSemaphore gate;
    QFuture<void> blocker = BackgroundWork::run(Priority::Idle, [&] {
        started.release();
        gate.acquire();
    });
    started.acquire();
    QMutex mutex;
    QStringList order;
    auto record = [&](const QString& name) {
        return [&order, &mutex, name] {
            QMutexLocker locker(&mutex);
            order.append(name);
        };
    };
    // Queued from least to most urgent, so plain first come, first served would give idle, soon,
    // awaited.
    QList<QFuture<void>> queued
        = { BackgroundWork::run(Priority::Idle, record("idle")), BackgroundWork::run(Priority::Soon, record("soon")),
              BackgroundWork::run(Priority::Awaited, record("awaited")) };
    gate.release();
    blocker.waitForFinished();
    BackgroundWork::pool()->waitForDone();
    QCOMPARE(order, QStringList({ "awaited", "soon", "idle" }));
}

QTEST_GUILESS_MAIN(tst_BackgroundWork)
#include "tst_BackgroundWork.moc"
