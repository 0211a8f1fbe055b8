#pragma once

// Keeps SIGINT, SIGTERM and SIGHUP away from the calling thread, so that
// they reach the window's thread, which stops the run. Called first thing
// on every thread the program starts.
void BlockTerminationSignals();
