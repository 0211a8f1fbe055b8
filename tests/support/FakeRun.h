#pragma once

#include "exec/CTestProperty.h"
#include "exec/RunJournalFolder.h"
#include "exec/RunServices.h"
#include "link/LinkThread.h"
#include "support/FakeInstrument.h"

#include <QTemporaryDir>

// What a run needs of the application, with a scripted instrument behind it
// and a journal folder of its own.
struct FakeRun {
    FakeInstrument instrument;
    LinkThread link;
    CTestProperty testProperty;
    QTemporaryDir dataHome; // laid out as the program's data folder
    RunJournalFolder journals{dataHome.filePath(QStringLiteral("Orvantec/KESTRIX/journal"))};
    RunServices services{instrument, link, testProperty, journals};
};
