#pragma once

class CTestProperty;
class Instrument;
class LinkThread;

// What a test run needs of the application: the instrument, the thread its
// exchanges run on, and the report's header record.
struct RunServices {
    Instrument& instrument;
    LinkThread& link;
    CTestProperty& testProperty;
};
