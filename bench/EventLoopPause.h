#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

// The longest time the event loop of this thread went without running a
// 1 ms timer while it ran for the given time: what a window would feel as
// a freeze.
inline qint64 LongestEventLoopPauseMs(int nRunMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 nLastTick = 0;
    qint64 nLongest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 nNow = clock.elapsed();
        nLongest = std::max(nLongest, nNow - nLastTick);
        nLastTick = nNow;
    });
    ticker.start(1);
    while (clock.elapsed() < nRunMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return std::max(nLongest, clock.elapsed() - nLastTick);
}
