#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// The one thread on which the program talks to the instrument, so that no
// window ever waits on it. Jobs (each a short sequence of exchanges) run one
// after another in the order they were posted; a job's result comes back to
// the thread that made the LinkThread (the window's thread).
class LinkThread
{
public:
    // Stepped: no thread; jobs wait until RunNextJob() runs them on the
    // caller's thread, so a test decides when each exchange happens.
    enum class Mode { Threaded, Stepped };

    explicit LinkThread(Mode nMode = Mode::Threaded);
    // Runs every job posted so far, then ends the thread.
    ~LinkThread();
    LinkThread(const LinkThread&) = delete;
    LinkThread& operator=(const LinkThread&) = delete;

    // Runs job() on the link thread, then done(result) back here, unless
    // pContext is gone by then.
    template <class Job, class Done> void Post(QObject* pContext, Job job, Done done)
    {
        QPointer<QObject> context(pContext);
        QObject* pReceiver = m_pReceiver.get();
        Enqueue([job = std::move(job), done = std::move(done), context, pReceiver]() mutable {
            auto result = job();
            QMetaObject::invokeMethod(
                pReceiver,
                [done = std::move(done), result = std::move(result), context]() mutable {
                    if (context)
                        done(std::move(result));
                },
                Qt::QueuedConnection);
        });
    }

    // Runs job() on the link thread; nobody waits for it.
    void Post(std::function<void()> job) { Enqueue(std::move(job)); }

    // Runs job() on the link thread and returns its result, processing this
    // thread's events meanwhile, without user input. For tests and tools
    // only: the program never waits on the link.
    template <class Job> std::invoke_result_t<Job&> Run(Job job)
    {
        std::optional<std::invoke_result_t<Job&>> result;
        QObject context;
        Post(&context, std::move(job), [&result](auto value) { result = std::move(value); });
        while (!result) {
            if (!RunNextJob())
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
        }
        return std::move(*result);
    }

    // Stepped mode: runs the oldest job waiting; false when none waits (and
    // always when threaded). Its result comes back as a posted event.
    bool RunNextJob();
    std::size_t JobsWaiting() const { return m_stepped.size(); }

private:
    void Enqueue(std::function<void()> job);

    const Mode m_nMode;
    std::deque<std::function<void()>> m_stepped; // the jobs waiting, stepped mode
    QThread m_thread;
    std::unique_ptr<QObject> m_pWorker;   // lives in m_thread; jobs run in its event loop
    std::unique_ptr<QObject> m_pReceiver; // lives here; results come back through it
};
