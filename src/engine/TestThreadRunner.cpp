/*
 * Starts each test job on its own thread and keeps the tokens of runs not yet seen finished. Each
 * new thread first joins the one before it. shutdown closes every token and joins only the newest
 * thread, which has already joined all earlier ones.
 */
#include "TestThreadRunner.h"

#include <QThread>

#include <algorithm>

TestThreadRunner::~TestThreadRunner()
{
    shutdown();
}

TestRunToken TestThreadRunner::start(const QString &name, Job job)
{
    TestRunToken run;
    if (shut_down) {
        run.requestClose();
        return run;
    }
    requestStopAll();
    forgetFinished();
    runs.push_back(run);
    // The new thread owns the previous one and joins it before its job begins: one chain of
    // threads, of which only the newest can be working.
    last_thread =
        std::thread([previous = std::move(last_thread), run, name, job = std::move(job)]() mutable {
            if (previous.joinable()) {
                previous.join();
            }
            QThread::currentThread()->setObjectName(name);
            // A newer start may have stopped this run while it waited for its predecessor. The job
            // is then skipped, but the run is still marked finished.
            if (!run.stopRequested()) {
                job(run);
            }
            run.markFinished();
        });
    return run;
}

void TestThreadRunner::requestStopAll()
{
    for (const TestRunToken &run : runs) {
        run.requestStop();
    }
}

bool TestThreadRunner::isRunning() const
{
    return std::any_of(runs.begin(), runs.end(),
                       [](const TestRunToken &run) { return !run.finished(); });
}

bool TestThreadRunner::isWorking() const
{
    return std::any_of(runs.begin(), runs.end(),
                       [](const TestRunToken &run) { return !run.finished() && !run.watching(); });
}

void TestThreadRunner::shutdown()
{
    shut_down = true;
    for (const TestRunToken &run : runs) {
        run.requestClose();
    }
    if (last_thread.joinable()) {
        last_thread.join();
    }
    runs.clear();
}

void TestThreadRunner::forgetFinished()
{
    runs.erase(std::remove_if(runs.begin(), runs.end(),
                              [](const TestRunToken &run) { return run.finished(); }),
               runs.end());
}
