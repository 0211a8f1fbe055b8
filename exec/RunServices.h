#pragma once

class CTestProperty;
class Instrument;
class LinkThread;
class JournalFolder;
class MonitorStore;
class ReportStore;

// What a test run needs of the application: the instrument, the thread its
// exchanges run on, the report's header record, the run journals, the
// monitors of the EUT, and what its reports keep: the documents chosen and
// the report numbers.
struct RunServices {
    Instrument& instrument;
    LinkThread& link;
    CTestProperty& testProperty;
    JournalFolder& journals;
    MonitorStore& monitors;
    ReportStore& reports;
};
