/*
 * Adds three termination signals to the calling thread's blocked set, which threads it later
 * creates inherit.
 */
#include "data/BlockTerminationSignals.h"

#include <csignal>
#include <initializer_list>
#include <pthread.h>

void BlockTerminationSignals()
{
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int nSignal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&blocked, nSignal);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
}
