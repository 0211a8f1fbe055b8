#pragma once

#include "data/CDocFileResult.h"
#include "data/CKestrixDoc.h"
#include "data/CSettingData.h"
#include "lab/BurstPresets.h"
#include "lab/PerformanceCriteria.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

// One port of the equipment under test as a plan tests it: what it is, the
// level and frequency preset it starts from, the criterion it must meet,
// and the full setting it runs (coupling, voltage, burst, polarities, time).
struct PlanPort {
    QString m_strName;
    BurstPresets::PortKind m_nKind = BurstPresets::PortKind::AcPower;
    BurstPresets::Level m_nLevel = BurstPresets::Level::L1;
    BurstPresets::Frequency m_nFrequency = BurstPresets::Frequency::kHz5;
    PerformanceCriteria::Criterion m_nCriterion = PerformanceCriteria::Criterion::None;
    QString m_strNotes;
    // The port's own monitors of the EUT (tcp:, cmd: or serial: texts), run
    // in place of the program's; none: the program's.
    QStringList m_monitors;
    // The most monitors that watch one run, the program's or a port's own.
    static constexpr int kMaxMonitors = 32;
    CSettingData m_setting;

    // What of the setting differs from the preset of the port's kind, level and frequency.
    QStringList Deviations() const;
    // How many steps the port runs and how long its tests take together.
    int64_t StepCount() const { return m_setting.GetExecCount(); }
    int64_t TestSeconds() const { return StepCount() * m_setting.m_lTestTime; }
    // "Connect the capacitive clamp to 'Ethernet', then press OK", or the
    // coupling network's lines.
    QString CouplingPrompt() const;
    // The document a run of the port runs: its setting and steps, named
    // after the plan's file.
    CKestrixDoc Document(const QString& strPlanPath) const;
};

// A test plan: the equipment under test with all its ports, in the order
// they are tested, kept as a .ksp file (UTF-8 JSON, see the README).
class TestPlan
{
public:
    static inline const QString kFormatName = QStringLiteral("kestrix-plan");
    static constexpr int kFormatVersion = 1;
    static inline const QString kSuffix = QStringLiteral("ksp");
    // Far above any EUT's ports; a larger file is refused unread.
    static constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;
    static constexpr int kMaxPorts = 200;

    QString m_strPlanId;
    QString m_strRevision;
    QString m_strTitle;
    QString m_strEutModel;
    QString m_strEutSerial;
    QString m_strEutDescription;
    QString m_strCustomer;
    QString m_strPreparedBy;
    QString m_strReviewedBy;
    uint32_t m_ulMachineType = 1;
    PerformanceCriteria::Criterion m_nCriterion = PerformanceCriteria::Criterion::None;
    std::vector<PlanPort> m_ports;

    // A port of the plan's machine type made from the presets; the
    // criterion is the plan's unless given.
    PlanPort MakePort(const QString& strName, BurstPresets::PortKind nKind, BurstPresets::Level nLevel,
                      BurstPresets::Frequency nFrequency, int32_t lVoltsForX = 0) const;
    // Why the plan's texts cannot be kept: one holds a character nobody types.
    QString HeaderProblem() const;
    // Why the port cannot join the plan (no name, a name taken by another
    // port than nSkip, a text holding a control character, a setting of
    // another machine type or out of range).
    QString PortProblem(const PlanPort& port, int nSkip = -1) const;

    int64_t StepCount() const;
    int64_t TestSeconds() const;

    QJsonObject ToJson() const;
    // The plan of a file's JSON; refused whole, with a message naming the
    // port where a port is at fault: not our file, a version error, or damaged.
    static std::optional<TestPlan> FromJson(const QJsonObject& object, CDocFileResult& result);

    // Reads a plan file with the rules of the setting files: a regular file
    // only, bounded in size, refused whole when damaged.
    static std::optional<TestPlan> Read(const QString& strPath, CDocFileResult& result);
    // Writes through a temporary file that replaces strPath only once
    // complete; refuses, with the reason, a text that holds a character
    // nobody types (the plan would not read back).
    bool Save(const QString& strPath, QString& strError) const;
    // The plan's bytes as saved, and their SHA-256, which tells a plan run
    // which plan it ran, whatever the file's layout.
    QByteArray Bytes() const;
    QByteArray Sha256() const;
};
