#pragma once

#include "records/CTestProperty.h"
#include "records/JournalFolder.h"
#include "exec/RunServices.h"
#include "link/LinkThread.h"
#include "support/KeptMonitors.h"
#include "support/KeptReports.h"
#include "support/FakeInstrument.h"

#include <QTemporaryDir>

// What a run needs of the application, with a scripted instrument behind it
// and a journal folder of its own.
struct FakeRun {
    FakeInstrument instrument;
    LinkThread link;
    CTestProperty testProperty;
    QTemporaryDir dataHome; // laid out as the program's data folder
    JournalFolder journals{dataHome.filePath(QStringLiteral("Orvantec/KESTRIX/journal"))};
    KeptMonitors monitors;
    KeptReports reports;
    RunServices services{instrument, link, testProperty, journals, monitors, reports};
};
