#pragma once

#include <QFuture>
#include <QFutureInterface>
#include <QList>
#include <QThreadPool>
#include <QtConcurrent/qtconcurrenttask.h>

#include <atomic>
#include <memory>
#include <type_traits>

// The one pool of the process that runs work off the GUI thread: a task
// that the GUI thread waits for is taken up ahead of the others.
class BackgroundWork {
public:
    // Idle: what nobody sees yet. Soon: what the session needs before long.
    // Awaited: what the GUI thread waits for, the first frame's work first.
    enum class Priority { Idle = 0, Soon = 1, Awaited = 2 };

    static QThreadPool* pool();

    // function() on a thread of the pool; a future waited for before the
    // pool took it up runs on the waiting thread.
    template <typename Function> static auto run(Priority priority, Function&& function)
    {
        return QtConcurrent::task(std::forward<Function>(function))
            .onThreadPool(*pool())
            .withPriority(int(priority))
            .spawn();
    }

    // function of each item, in order, by at most `workers` threads at a time,
    // so that a long list leaves the other cores to the GUI thread. Once the
    // future is cancelled no further item is begun.
    template <typename Item, typename Function>
    static auto mapped(Priority priority, int workers, const QList<Item>& items, Function function)
        -> QFuture<std::invoke_result_t<Function, const Item&>>;
};

template <typename Item, typename Function>
auto BackgroundWork::mapped(Priority priority, int workers, const QList<Item>& items, Function function)
    -> QFuture<std::invoke_result_t<Function, const Item&>>
{
    QFutureInterface<std::invoke_result_t<Function, const Item&>> results;
    results.reportStarted();
    workers = qBound(1, workers, qMax(1, int(items.size())));
    auto next = std::make_shared<std::atomic_int>(0);
    auto running = std::make_shared<std::atomic_int>(workers);
    for (int w = 0; w < workers; ++w)
        pool()->start(
            [=]() mutable {
                for (int i = (*next)++; i < items.size() && !results.isCanceled(); i = (*next)++)
                    results.reportResult(function(items.at(i)), i);
                if (--*running == 0)
                    results.reportFinished();
            },
            int(priority));
    return results.future();
}
