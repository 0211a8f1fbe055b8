#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What the test report document shows beyond the setting, its steps, the
// header and the run's notes: its own identity, and what the run's sealed
// record adds. Every part of the record may be absent: the document then
// leaves its section out, or says "not approved".
struct PdfReportInput {
    struct Signature {
        QString strName;
        QDateTime time;
    };
    struct Amendment {
        QDateTime time;
        QString strWho;
        QString strText; // what was changed, and why
    };
    struct Equipment {
        QString strName;
        QString strSerial;
        QDate calibrationDue; // invalid: not calibrated
    };

    QString strProgram;    // the program's name and version, on every page
    QString strNumber;     // e.g. "R-2026-0042"
    QString strSupersedes; // the number of the report this one replaces
    QString strSupersedesReason; // why it replaces it
    QDateTime issued;
    QDateTime testStarted; // the first start of the run; invalid when it did not run
    QDateTime testEnded;   // its last end
    QString strGenerator;  // the instrument's identity and firmware, where known
    QHash<QString, QString> notApplicable; // by header field key: why it is not given
    QStringList runDeviations; // how the run departed from its plan: interruptions, a lost link

    // What the run's sealed record adds.
    QString strRunName;
    QString strSeal;
    std::optional<Signature> performed; // none: the header's operator and the test dates
    std::optional<Signature> approved;  // none: a draft, marked on every page
    std::vector<Amendment> amendments;
    std::vector<Equipment> equipment;
    struct Photo {
        QString strPath; // the copy kept with the run
        QString strCaption;
        QString strSha256;
    };
    std::vector<Photo> photos; // of the test set-up

    // A test plan's run: a row of the summary for every port of the plan.
    struct PlanPort {
        int nNumber; // as the plan numbers it
        QString strName;
        QString strCoupling;
        QString strLevel;
        QString strCriterion;
        QString strResult; // or why there is none: skipped, not run
    };
    std::vector<PlanPort> planPorts;
    QString strPlanResult; // of every port that ran, each under its own criterion
};
