#pragma once

#include <QString>
#include <functional>

class CTestProperty;
class Instrument;
class LinkThread;
class JournalFolder;
class MonitorStore;
struct PdfReportInput;

// What a test run needs of the application: the instrument, the thread its
// exchanges run on, the report's header record, the run journals and the
// monitors of the EUT; and what identifies a report document of the run
// strRun: its number (the last one it supersedes) and the program.
struct RunServices {
    Instrument& instrument;
    LinkThread& link;
    CTestProperty& testProperty;
    JournalFolder& journals;
    MonitorStore& monitors;
    std::function<void(const QString& strRun, PdfReportInput& input)> identifyReport = {};
};
