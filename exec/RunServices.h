#pragma once

class CTestProperty;
class Instrument;
class LinkThread;
class RunJournalFolder;

// What a test run needs of the application: the instrument, the thread its
// exchanges run on, the report's header record and the run journals.
struct RunServices {
    Instrument& instrument;
    LinkThread& link;
    CTestProperty& testProperty;
    RunJournalFolder& journals;
};
