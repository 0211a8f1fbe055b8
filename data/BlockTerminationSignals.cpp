#include "data/BlockTerminationSignals.h"

#include <csignal>
#include <initializer_list>
#include <pthread.h>

void BlockTerminationSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (int nSignal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&signals, nSignal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}
