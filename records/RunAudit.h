#pragma once

#include "records/EquipmentRegister.h"
#include "records/SetUpPhoto.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// What an auditor asks of a run beyond its judgements: who performed it,
// the generator and the other equipment it used, every change made after
// the run was released (who, when, what and why) and who approved it.
struct RunAudit {
    struct Operator {
        QString strName;
        QString strLogin; // of the account the program ran under
    };
    struct Generator {
        QString strModel;
        QString strIdentity; // as the generator answered
        QString strFirmware;
        QString strPort;
    };
    struct Amendment {
        QDateTime time;
        QString strBy;
        QString strLogin;
        QString strReason;
        QJsonArray changes; // {"step", "field", "old", "new"}
        // One line per change: "step 3 result: PASS -> FAIL".
        QStringList ChangeTexts() const;
    };
    struct Approval {
        QDateTime time;
        QString strBy;
        QString strLogin;
        QByteArray seal; // the seal approved
        bool bVoid = false; // amended after it
    };
    struct IssuedReport {
        QDateTime time;
        QString strNumber;
        QString strSupersedes; // empty for the run's first
        QString strReason;     // why it supersedes that one; empty when not told
        QString strLogin;
        QByteArray seal; // the seal it bears; empty for a run not sealed
    };

    Operator performer;
    std::optional<Generator> generator;
    QList<EquipmentRegister::Item> equipment; // as the register had them when the run used them
    QList<Amendment> amendments;
    std::optional<Approval> approval;
    QList<IssuedReport> reports; // in the order issued
    QList<SetUpPhoto> photos;    // of the test set-up, in the order attached

    // Approved, or its first report document issued: from then on a change
    // is an amendment, with who and why.
    bool IsReleased() const { return approval.has_value() || !reports.isEmpty(); }

    // The number of the last report issued, which the next one supersedes; empty for none.
    QString LastReportNumber() const { return reports.isEmpty() ? QString() : reports.last().strNumber; }

    // "Approved by NAME (login) on TIME", "approval void: amended after
    // approval" or "not approved".
    QString ApprovalText() const;
    // "NAME (login)", or "not recorded".
    QString PerformerText() const;

    // Whether strEvent is one of the records kept here.
    static bool IsAuditEvent(const QString& strEvent);
    // Takes in a record of the journal that IsAuditEvent.
    void Read(const QString& strEvent, const QJsonObject& record);

    // The generator of model nMachineType (0 when it did not tell) that
    // answered strIdentity on strPort; its firmware is the identity's version.
    static Generator GeneratorOf(int nMachineType, const QString& strIdentity, const QString& strPort);

    // The records of the journal.
    static QJsonObject OperatorRecord(const QString& strName);
    static QJsonObject GeneratorRecord(const Generator& generator);
    static QJsonObject EquipmentRecord(const QList<EquipmentRegister::Item>& items, const QDate& today);
    static QJsonObject ReportRecord(const QString& strNumber, const QString& strSupersedes, const QString& strReason,
                                    const QByteArray& seal);
};
