#pragma once

#include "exec/CTestProperty.h"
#include "exec/RunServices.h"
#include "link/LinkThread.h"
#include "support/FakeInstrument.h"

// What a run needs of the application, with a scripted instrument behind it.
struct FakeRun {
    FakeInstrument instrument;
    LinkThread link;
    CTestProperty testProperty;
    RunServices services{instrument, link, testProperty};
};
