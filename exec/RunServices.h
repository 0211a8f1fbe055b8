#pragma once

class CTestProperty;
class Instrument;
class LinkThread;
class JournalFolder;
class MonitorStore;

// What a test run needs of the application: the instrument, the thread its
// exchanges run on, the report's header record, the run journals and the
// monitors of the EUT.
struct RunServices {
    Instrument& instrument;
    LinkThread& link;
    CTestProperty& testProperty;
    JournalFolder& journals;
    MonitorStore& monitors;
};
