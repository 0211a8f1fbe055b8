// kestrix-sim: serves a simulated instrument on a pseudo-terminal until stopped.
// Prints the device path on its first line. Lines on standard input change the
// instrument while it runs: "fault NAME", "error N" (raised at the next start),
// "error-now N", "local-start", "quit".
#include "sim/SimPtyServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

// Returns false only for "quit", which tells readControl to stop the program. Blank lines, unknown
// words and bad fault names return true, so a typing mistake never ends a running simulation.
bool applyControlLine(SimPtyServer& server, const QString& line)
{
    const QStringList words = line.simplified().split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return true;
    const QString& verb = words[0];
    // value(1) gives an empty string when the line has one word. For "error" and "error-now",
    // toInt then yields 0, as it does for text that is no number.
    const QString argument = words.value(1);
    const auto now = SimInstrument::Clock::now();
    if (verb == "quit")
        return false;
    if (verb == "fault") {
        // The name is looked up before the instrument is touched, so an unknown one leaves the
        // present fault in force.
        if (auto fault = SimInstrument::faultFromName(argument))
            server.withInstrument([&](SimInstrument& sim) { sim.setFault(*fault); });
        else
            std::fprintf(stderr, "unknown fault: %s\n", qPrintable(argument));
    } else if (verb == "error") {
        server.withInstrument([&](SimInstrument& sim) { sim.raiseErrorAtNextStart(argument.toInt()); });
    } else if (verb == "error-now") {
        server.withInstrument([&](SimInstrument& sim) { sim.raiseError(argument.toInt(), now); });
    } else if (verb == "local-start") {
        server.withInstrument([&](SimInstrument& sim) { sim.startLocally(now); });
    } else {
        std::fprintf(stderr, "unknown control: %s\n", qPrintable(verb));
    }
    return true;
}

// Reads control lines; "quit" or the end of input after "quit" stops the program.
void readControl(SimPtyServer& server)
{
    std::string line;
    // When the input ends without "quit", the loop finishes and no signal is sent. A simulator
    // started with its input closed therefore keeps serving until a signal comes from elsewhere.
    while (std::getline(std::cin, line)) {
        if (!applyControlLine(server, QString::fromStdString(line))) {
            // The signal is blocked in every thread started by main, so it stays pending for the
            // process until sigwait takes it. "quit" thus ends the program the same way as a
            // SIGTERM from outside.
            kill(getpid(), SIGTERM);
            return;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("kestrix-sim");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Simulated KESTRIX instrument on a pseudo-terminal. Prints the device path, then serves it "
        "until interrupted.\nStandard input takes: fault NAME | error N | error-now N | local-start | quit");
    parser.addHelpOption();
    QCommandLineOption model("model", "Machine type: 1 (KESTRIX LUX) or 17 (KESTRIX ORB).", "N", "17");
    QCommandLineOption oldFirmware("old-firmware", "Answer with the older identity.");
    QCommandLineOption timeScale("time-scale", "Instrument seconds per real second.", "X", "1");
    QCommandLineOption pacing("baud-pacing", "Send and receive at the pace of 9600 baud.");
    QCommandLineOption link("link", "Also make a symbolic link to the device at PATH.", "PATH");
    QCommandLineOption log("log", "Write every command received to FILE, one per line.", "FILE");
    QCommandLineOption fault("fault",
                             "Start with a fault: silence, wrong-ack, wrong-bcc, no-stx, overlong, gap, noise.",
                             "NAME", "none");
    QCommandLineOption errorAtStart("error-at-start", "Raise error code N at the next start.", "N", "0");
    parser.addOptions({model, oldFirmware, timeScale, pacing, link, log, fault, errorAtStart});
    parser.process(app);

    SimPtyServer::Options options;
    options.instrument.model = parser.value(model).toInt();
    options.instrument.oldFirmware = parser.isSet(oldFirmware);
    bool scaleOk = false;
    options.instrument.timeScale = parser.value(timeScale).toDouble(&scaleOk);
    options.baudPacing = parser.isSet(pacing);
    options.linkPath = parser.value(link);
    options.logPath = parser.value(log);
    const auto startFault = SimInstrument::faultFromName(parser.value(fault));
    // "abc" as time scale fails through scaleOk, while "0" and "-2" are read as numbers and fail
    // the second test. The default fault "none" goes through the same lookup as a typed name.
    if (!scaleOk || options.instrument.timeScale <= 0 || !startFault) {
        std::fprintf(stderr, "kestrix-sim: invalid --time-scale or --fault\n");
        return 2;
    }

    // Signals are taken by sigwait below, so the link is always removed.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // Must come before any thread is started, since new threads inherit the mask. A thread that
    // did not block these signals could receive one, and its default action would end the process
    // before unplug() is reached.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    SimPtyServer server(options);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "kestrix-sim: %s\n", qPrintable(error));
        return 1;
    }
    // Done before the path is printed, so a client that waits for the path finds the fault and the
    // pending error already in place.
    server.withInstrument([&](SimInstrument& sim) {
        sim.setFault(*startFault);
        sim.raiseErrorAtNextStart(parser.value(errorAtStart).toInt());
    });
    std::printf("%s\n", qPrintable(server.devicePath()));
    // Output to a pipe is buffered in full, and this process goes on running. Without the flush, a
    // parent reading the path could wait until the simulator ends.
    std::fflush(stdout);

    // Detached because the thread may sit in getline indefinitely, and a join would then hold up a
    // stop by signal.
    std::thread(readControl, std::ref(server)).detach();
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.unplug();
    return 0;
}
