#pragma once

class CTestProperty;
class Instrument;
class LinkThread;
class JournalFolder;

// What a test run needs of the application: the instrument, the thread its
// exchanges run on, the report's header record and the run journals.
struct RunServices {
    Instrument& instrument;
    LinkThread& link;
    CTestProperty& testProperty;
    JournalFolder& journals;
};
