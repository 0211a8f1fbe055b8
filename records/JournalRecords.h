#pragma once

#include <QString>

// The events of a run journal and the names of their fields. Steps are
// numbered from 1, as the operator sees them; judgements are their texts.
namespace JournalRecords {

// The journal's layout, in the first record: 2 repeats the start and keeps
// the setting in a record of its own, 3 chains the records (JournalChain);
// journals without it are of layout 1.
inline constexpr int kFormat = 3;

// Events. A run's journal starts with "run-started" and "setting", then the
// two again, so that one damaged record never hides the run.
inline const QString kRunStarted = QStringLiteral("run-started");
inline const QString kSettingRecord = QStringLiteral("setting");
inline const QString kRestored = QStringLiteral("restored");
inline const QString kStepStarted = QStringLiteral("step-started");
inline const QString kStepEnded = QStringLiteral("step-ended");
inline const QString kTestCompleted = QStringLiteral("test-completed");
inline const QString kTestStopped = QStringLiteral("test-stopped");
inline const QString kInstrumentError = QStringLiteral("instrument-error");
inline const QString kCommunicationLost = QStringLiteral("communication-lost");
inline const QString kStepNotLoaded = QStringLiteral("step-not-loaded");
inline const QString kPaused = QStringLiteral("paused");
inline const QString kResumed = QStringLiteral("resumed");
inline const QString kLinkReturned = QStringLiteral("link-returned");
inline const QString kLinkNotReturned = QStringLiteral("link-not-returned");
inline const QString kCriterion = QStringLiteral("criterion");
inline const QString kObserved = QStringLiteral("observed");
inline const QString kEutOpened = QStringLiteral("eut-opened");
inline const QString kEutDescribed = QStringLiteral("eut-described");
inline const QString kEutClosed = QStringLiteral("eut-closed");
inline const QString kEutReset = QStringLiteral("eut-reset");
inline const QString kJudged = QStringLiteral("judged");
inline const QString kAllJudged = QStringLiteral("all-judged");
inline const QString kCommentsDeleted = QStringLiteral("comments-deleted");
inline const QString kRunEnded = QStringLiteral("run-ended");
// true in the first record a program adds to a journal whose end is no
// whole record (a record cut short by a crash): that record links past the
// lines between, which are no part of the chain.
inline const QString kPassesOver = QStringLiteral("passes-over");
// The generator as it answered, and the other equipment the run uses.
inline const QString kGenerator = QStringLiteral("generator");
inline const QString kEquipmentUsed = QStringLiteral("equipment");
// A change of a step's record after the step, or the run, ended; and the
// approval of a finished run. Both may follow the run's end.
inline const QString kAmended = QStringLiteral("amended");
inline const QString kApproved = QStringLiteral("approved");
// A report document issued of the run, by its number: it may follow the
// run's end and its seal, and changes neither.
inline const QString kReportIssued = QStringLiteral("report-issued");
inline const QString kPhotoAttached = QStringLiteral("photo-attached");
// A test plan's run has a journal of its own, chained as a run's: it starts
// with "plan-started" (which carries its identity) and "plan-ended" seals it.
inline const QString kPlanStarted = QStringLiteral("plan-started");
inline const QString kPlanEnded = QStringLiteral("plan-ended");

// Fields.
inline const QString kEvent = QStringLiteral("event");
inline const QString kTime = QStringLiteral("time");
inline const QString kFile = QStringLiteral("file");
inline const QString kSha256 = QStringLiteral("sha256");
inline const QString kSetting = QStringLiteral("setting");
inline const QString kStepCount = QStringLiteral("steps");
inline const QString kHeader = QStringLiteral("header");
inline const QString kVersion = QStringLiteral("version");
inline const QString kFormatField = QStringLiteral("format");
inline const QString kPid = QStringLiteral("pid"); // of the process writing the journal
inline const QString kStep = QStringLiteral("step");
inline const QString kResult = QStringLiteral("result");
inline const QString kComment = QStringLiteral("comment");
inline const QString kDone = QStringLiteral("done");
inline const QString kText = QStringLiteral("text");
inline const QString kFrom = QStringLiteral("from");
inline const QString kFirstStart = QStringLiteral("first-start");
inline const QString kResume = QStringLiteral("resume");
inline const QString kHow = QStringLiteral("how");
inline const QString kCause = QStringLiteral("cause");
inline const QString kStopped = QStringLiteral("stopped");
inline const QString kExposure = QStringLiteral("exposure-ms");
inline const QString kErrors = QStringLiteral("errors");
inline const QString kClass = QStringLiteral("class");
inline const QString kEffect = QStringLiteral("effect");
inline const QString kDuration = QStringLiteral("duration");
inline const QString kReason = QStringLiteral("reason");
inline const QString kEut = QStringLiteral("eut");
inline const QString kId = QStringLiteral("id");
inline const QString kAt = QStringLiteral("at");
inline const QString kContinues = QStringLiteral("continues"); // the observation an eut-opened goes on from
inline const QString kBurstMs = QStringLiteral("burst-ms");    // the burst's time since the step's start or resume
inline const QString kSource = QStringLiteral("source");
inline const QString kReset = QStringLiteral("reset");
inline const QString kPort = QStringLiteral("port"); // the port of a test plan being run
inline const QString kRun = QStringLiteral("run"); // the run's identity, which the chain starts from
inline const QString kOperator = QStringLiteral("operator");
inline const QString kLogin = QStringLiteral("login"); // the account's login name beside a person's
inline const QString kBy = QStringLiteral("by");
inline const QString kName = QStringLiteral("name");
inline const QString kWhy = QStringLiteral("why"); // an amendment's reason
inline const QString kChanges = QStringLiteral("changes");
inline const QString kField = QStringLiteral("field");
inline const QString kOld = QStringLiteral("old");
inline const QString kNew = QStringLiteral("new");
inline const QString kOf = QStringLiteral("of"); // the record an amendment makes
inline const QString kSeal = QStringLiteral("seal");
inline const QString kItems = QStringLiteral("items");
inline const QString kModel = QStringLiteral("model");
inline const QString kIdentity = QStringLiteral("identity");
inline const QString kFirmware = QStringLiteral("firmware");
inline const QString kNumber = QStringLiteral("number"); // of an issued report
inline const QString kSupersedes = QStringLiteral("supersedes");
inline const QString kGeneratorPort = QStringLiteral("generatorPort"); // the serial port the generator answered on

// How a run ended.
inline const QString kHowCompleted = QStringLiteral("completed");
inline const QString kHowStopped = QStringLiteral("stopped");
inline const QString kHowInstrumentError = QStringLiteral("instrument error");
inline const QString kHowCommunicationLost = QStringLiteral("communication lost");
inline const QString kHowNotLoaded = QStringLiteral("step not loaded");
inline const QString kHowNotStarted = QStringLiteral("not started");
inline const QString kHowInterrupted = QStringLiteral("interrupted");
inline const QString kHowIncomplete = QStringLiteral("record incomplete");

// What ended it, when not the closing of its window.
inline const QString kCauseClosed = QStringLiteral("closed");

} // namespace JournalRecords
