// The standard's presets as settings, the deviations from them, and the plan
// file: written and read back, and refused whole when damaged, too large,
// of a later version, or with a port the instrument cannot run.
#include "lab/TestPlan.h"
#include "support/SpecialFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace BurstPresets;

// Checks the burst presets, the texts for couplings and the plan file built on them. MakeSetting
// turns a port kind, level and frequency into a setting, which Deviations compares with the preset
// while ValueProblem and RangeProblem hold it against the instrument's limits. The fixture further
// down builds a plan of three such ports, saves it and reads it back, then feeds damaged variants
// of its JSON to TestPlan::Read. Refusals are compared by their message, so changing a wording in
// the program means changing it here.
TEST(BurstPresets, EachLevelKindAndFrequencyMakesItsSetting)
{
    // ulLines is the mask of coupled lines and is compared only for output port 0; the rows for
    // port 1 leave it 0.
    struct Case {
        PortKind nKind;
        Level nLevel;
        Frequency nFrequency;
        int32_t lVolts, lFreqHz, lDuraUs;
        int nOutputPort;
        uint32_t ulLines;
    };
    // The burst duration follows from 75 pulses: at 5 kHz they take 75 / 5000 s = 15000 us, at 100
    // kHz 750 us. Signal ports get half the voltage of a power port at the same level, for example
    // 250 V against 500 V at level 1.
    const Case cases[] = {
        {PortKind::AcPower, Level::L1, Frequency::kHz5, 500, 5000, 15000, 0, 0b111},
        {PortKind::AcPower, Level::L4, Frequency::kHz100, 4000, 100000, 750, 0, 0b111},
        {PortKind::DcPower, Level::L2, Frequency::kHz5, 1000, 5000, 15000, 0, 0b011},
        {PortKind::ProtectiveEarth, Level::L3, Frequency::kHz5, 2000, 5000, 15000, 0, 0b100},
        {PortKind::Signal, Level::L1, Frequency::kHz5, 250, 5000, 15000, 1, 0},
        {PortKind::Signal, Level::L2, Frequency::kHz100, 500, 100000, 750, 1, 0},
        {PortKind::Signal, Level::L3, Frequency::kHz5, 1000, 5000, 15000, 1, 0},
        {PortKind::Signal, Level::L4, Frequency::kHz5, 2000, 5000, 15000, 1, 0},
        {PortKind::AcPower, Level::X, Frequency::kHz5, 3300, 5000, 15000, 0, 0b111},
    };
    for (const Case& c : cases) {
        // 3300 V is passed for every row, but only the level X row expects it; the others show
        // that a numbered level ignores the argument.
        const CSettingData s = MakeSetting(17, c.nKind, c.nLevel, c.nFrequency, 3300);
        const std::string strCase = (KindText(c.nKind) + " level " + LevelText(c.nLevel)).toStdString();
        EXPECT_EQ(s.m_ulMachineType, 17u) << strCase;
        EXPECT_EQ(s.m_nIecLevel, int(c.nLevel)) << strCase;
        EXPECT_EQ(s.m_valVolt.m_nValueType, CSettingData::VALUE_FIX) << strCase;
        EXPECT_EQ(s.m_valVolt.m_lValue, c.lVolts) << strCase;
        EXPECT_EQ(s.m_valFreq.m_lValue, c.lFreqHz) << strCase;
        EXPECT_EQ(s.m_lBurstDura, c.lDuraUs) << strCase;
        EXPECT_EQ(s.m_lPalseCount, 75) << strCase;
        EXPECT_EQ(s.m_lBurstPeriod, 300) << strCase;
        EXPECT_EQ(s.m_ulPola, 3u) << strCase;
        EXPECT_EQ(s.m_lTestTime, 60) << strCase;
        EXPECT_EQ(s.m_outOutput.m_nOutputPort, c.nOutputPort) << strCase;
        if (c.nOutputPort == 0) {
            EXPECT_EQ(s.m_outOutput.m_aopOutputPort[0].InjBits(), c.ulLines) << strCase;
        }
        // Polarity bits 3 stand for + and -, and each polarity is a step of its own, hence two.
        EXPECT_EQ(s.GetExecCount(), 2) << strCase;
        EXPECT_TRUE(RangeProblem(s).isEmpty()) << strCase;
        // A setting straight from MakeSetting must not deviate from its own preset, or every plan
        // would report differences nobody made.
        EXPECT_TRUE(Deviations(s, c.nKind, c.nLevel, c.nFrequency).isEmpty()) << strCase;
    }
}

TEST(BurstPresets, EveryDifferenceFromThePresetIsADeviation)
{
    // The preset here is 2000 V, both polarities, 60 s and the coupling network; the four changes
    // below each touch one of these.
    CSettingData s = MakeSetting(1, PortKind::AcPower, Level::L3, Frequency::kHz5);
    s.m_valVolt.m_lValue = 2500;
    s.m_ulPola = 1;
    s.m_lTestTime = 120;
    s.m_outOutput.m_nOutputPort = 1;
    // The list is compared with its order, so the deviations have to come as voltage, polarity,
    // time and coupling. Volts are shown as kV: 2500 becomes 2.5 kV.
    EXPECT_EQ(Deviations(s, PortKind::AcPower, Level::L3, Frequency::kHz5),
              (QStringList{"voltage 2.5 kV (preset 2 kV)", "polarity + (preset +/-)",
                           "time per polarity 120 s (preset 60 s)", "coupling clamp (preset coupling network)"}));
    // The 100 kHz burst judged against the 5 kHz preset.
    const CSettingData fast = MakeSetting(1, PortKind::Signal, Level::L2, Frequency::kHz100);
    // Both settings are level 2 on a signal port, so the voltage is 500 V in each and is not
    // listed; only the frequency and the duration that follows from it differ.
    EXPECT_EQ(Deviations(fast, PortKind::Signal, Level::L2, Frequency::kHz5),
              (QStringList{"repetition frequency 100.0 kHz (preset 5.0 kHz)",
                           "burst duration 0.75 ms (preset 15.00 ms)"}));
    // Level X has no preset voltage to differ from.
    EXPECT_TRUE(Deviations(MakeSetting(1, PortKind::Signal, Level::X, Frequency::kHz5, 3000), PortKind::Signal,
                           Level::X, Frequency::kHz5)
                    .isEmpty());
}

TEST(BurstPresets, ValuesTheInstrumentCannotReachAreRefusedWithTheReason)
{
    // Level X hands the 5000 V through unchanged, so MakeSetting does not clamp and it is left to
    // RangeProblem to refuse the value.
    CSettingData s = MakeSetting(1, PortKind::AcPower, Level::X, Frequency::kHz5, 5000);
    EXPECT_EQ(RangeProblem(s), "the voltage 5000 V is outside the instrument's range 200 V to 4800 V");
    // Back inside the voltage range, so that the burst length is the one thing left to complain
    // about.
    s.m_valVolt.m_lValue = 4000;
    // 300000 us is exactly the 300 ms period: a burst equal to its period is refused too, not just
    // a longer one.
    s.m_lBurstDura = 300000;
    EXPECT_EQ(RangeProblem(s), "the burst of 300.00 ms is not shorter than its period of 300 ms");
}

// What a damaged or hand-made setting file may hold never reaches the instrument.
TEST(BurstPresets, ValuesOutsideTheSettingRecordAreNamed)
{
    struct Case {
        // Applied to a valid setting, so each row describes just the damage and the message it
        // must cause.
        std::function<void(CSettingData&)> change;
        const char* szProblem;
    };
    const Case cases[] = {
        {[](CSettingData& s) { s.m_valVolt = {CSettingData::VALUE_FIX, 100000, 0, 0, 0, {}, {}}; },
         "the voltage 100000 V is outside the instrument's range 200 V to 4800 V"},
        {[](CSettingData& s) { s.m_valVolt = {CSettingData::VALUE_FIX, -500, 0, 0, 0, {}, {}}; },
         "the voltage -500 V is outside the instrument's range 200 V to 4800 V"},
        {[](CSettingData& s) { s.m_lPalseCount = 0; }, "the pulse count 0 is outside the instrument's range 1 to 1000"},
        {[](CSettingData& s) { s.m_lBurstPeriod = 0; },
         "the burst period 0 ms is outside the instrument's range 10 ms to 1000 ms"},
        {[](CSettingData& s) { s.m_ulPola = 4; }, "the polarity (bits 4) is none of +, - and +/-"},
        {[](CSettingData& s) { s.m_outOutput.m_nOutputPort = 2; },
         "the output port 2 is neither the CDN nor the pulse output"},
        {[](CSettingData& s) {
             // Output port 0 is the one the AC power preset uses, so its angle belongs to the
             // active output.
             s.m_outOutput.m_aopOutputPort[0].m_nSync = 1;
             s.m_outOutput.m_aopOutputPort[0].m_valAngle = {CSettingData::VALUE_FIX, -90, 0, 0, 0, {}, {}};
         },
         "the angle -90 deg is outside the instrument's range 0 deg to 360 deg"},
        {[](CSettingData& s) {
             // The preset selects port 0, so the row switches to the pulse output as well as
             // setting SYNC in that port's own entry.
             s.m_outOutput.m_nOutputPort = 1;
             s.m_outOutput.m_aopOutputPort[1].m_nSync = 1;
         },
         "the pulse output cannot be synchronised to the line (SYNC)"},
    };
    for (const Case& c : cases) {
        // Built anew for each row, so a change from one row cannot hide or cause the problem
        // expected in the next.
        CSettingData s = MakeSetting(1, PortKind::AcPower, Level::L3, Frequency::kHz5);
        // Without a problem beforehand, the message below can come only from the row's change.
        ASSERT_TRUE(ValueProblem(s).isEmpty());
        c.change(s);
        EXPECT_EQ(ValueProblem(s), c.szProblem);
        // RangeProblem has to pass on the same text as ValueProblem, so a caller of either one
        // refuses these values.
        EXPECT_EQ(RangeProblem(s), c.szProblem);
    }
}

TEST(BurstPresets, CouplingsReadAsTheProgramNamesTheLines)
{
    QString strError;
    // Bits follow the order of the machine's lines, from the lowest: for machine type 1 L1 is 1, N
    // is 2 and PE is 4, so all three give 0b111.
    EXPECT_EQ(CouplingFromText("cdn:L1,N,PE", 1, strError), (Coupling{false, 0, 0b111}));
    EXPECT_EQ(CouplingFromText("cdn:PE", 1, strError), (Coupling{false, 0, 0b100}));
    EXPECT_EQ(CouplingFromText("clamp", 1, strError), (Coupling{true, 0, 0}));
    // Machine type 17 has five lines and the second member becomes 1. PE moves to bit 4 here, so
    // the same mask means different lines on the two machine types.
    EXPECT_EQ(CouplingFromText("cdn:L1,L2,L3,N,PE", 17, strError), (Coupling{false, 1, 0b11111}));
    // The text needs no machine type, because the second member already tells which lines the bits
    // stand for: 0b10001 is bit 0, L1, and bit 4, PE.
    EXPECT_EQ(CouplingText(Coupling{false, 1, 0b10001}), "cdn:L1,PE");
    // In turn: a line that machine type 1 lacks, no line at all, an unknown line after a valid
    // one, the wrong case, and a missing prefix.
    for (const char* szBad : {"cdn:L1,L2", "cdn:", "cdn:L1,X", "CLAMP", "L1,N"}) {
        EXPECT_FALSE(CouplingFromText(szBad, 1, strError)) << szBad;
        EXPECT_FALSE(strError.isEmpty()) << szBad;
    }
}

// Supplies the tests with a valid plan, its JSON to damage, and a temporary directory to write
// into. Each test gets a directory of its own, which is removed with the fixture.
class TestPlanFile : public ::testing::Test
{
protected:
    // AC mains on the coupling network at level 3, PE at level 3, Ethernet on the clamp at level 2.
    static TestPlan ThreePorts()
    {
        TestPlan plan;
        plan.m_strPlanId = "TP-7";
        plan.m_strTitle = "Burst immunity";
        plan.m_strEutModel = "Gateway 4";
        plan.m_nCriterion = PerformanceCriteria::Criterion::B;
        plan.m_ports.push_back(plan.MakePort("AC mains", PortKind::AcPower, Level::L3, Frequency::kHz5));
        plan.m_ports.push_back(plan.MakePort("PE", PortKind::ProtectiveEarth, Level::L3, Frequency::kHz5));
        plan.m_ports.push_back(plan.MakePort("Ethernet", PortKind::Signal, Level::L2, Frequency::kHz5));
        // This port gets a criterion other than the plan's B and a time other than the preset's 60
        // s, so the round trip covers values that defaults would not restore.
        plan.m_ports[2].m_nCriterion = PerformanceCriteria::Criterion::A;
        plan.m_ports[2].m_setting.m_lTestTime = 90;
        return plan;
    }

    // Every call overwrites the same plan.ksp. Truncate keeps the tail of a longer earlier case
    // out of a shorter one, and the file is closed on return, before the caller reads it.
    QString Write(const QByteArray& bytes) const
    {
        QFile file(m_dir.filePath("plan.ksp"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return file.fileName();
    }

    // Makes a new object on each call, so a test may alter one without affecting the next.
    QJsonObject Json() const { return ThreePorts().ToJson(); }
    static QByteArray Bytes(const QJsonObject& object) { return QJsonDocument(object).toJson(); }

    QTemporaryDir m_dir;
};

TEST_F(TestPlanFile, ReadsBackWhatItSaved)
{
    const TestPlan plan = ThreePorts();
    QString strError;
    ASSERT_TRUE(plan.Save(m_dir.filePath("plan.ksp"), strError)) << strError.toStdString();
    CDocFileResult result;
    const std::optional<TestPlan> read = TestPlan::Read(m_dir.filePath("plan.ksp"), result);
    ASSERT_TRUE(read) << result.m_strMessage.toStdString();
    // Comparing the serialised bytes covers whatever the plan writes, including fields that have
    // no check of their own below.
    EXPECT_EQ(read->Bytes(), plan.Bytes());
    // Has to stop the test on a mismatch, since the lines below index port 2.
    ASSERT_EQ(read->m_ports.size(), 3u);
    EXPECT_EQ(read->m_ports[2].m_setting, plan.m_ports[2].m_setting);
    EXPECT_EQ(read->m_ports[2].Deviations(), QStringList{"time per polarity 90 s (preset 60 s)"});
    // Three ports with two polarities each.
    EXPECT_EQ(read->StepCount(), 6);
    // Two ports run 60 s for each of two polarities and the third 90 s: 240 + 180 = 420 s.
    EXPECT_EQ(read->TestSeconds(), 60 * 4 + 90 * 2);
    EXPECT_EQ(read->m_ports[2].CouplingPrompt(), "Connect the capacitive clamp to 'Ethernet', then press OK");
    // What a script reads without decoding the setting.
    const QJsonObject ethernet = Json()["ports"].toArray()[2].toObject();
    EXPECT_EQ(ethernet["coupling"].toString(), "clamp");
    // Level 2 on a signal port is 500 V, written as 0.5 kV.
    EXPECT_EQ(ethernet["kv"].toDouble(), 0.5);
    EXPECT_EQ(Json()["ports"].toArray()[0].toObject()["coupling"].toString(), "cdn:L1,N,PE");
    // A port's own monitors are optional: a plan without them has no such field.
    EXPECT_FALSE(ethernet.contains("monitors"));
    TestPlan monitored = ThreePorts();
    monitored.m_ports[2].m_monitors = QStringList{"tcp:192.0.2.7:502", "cmd:ping -c 1 eut"};
    ASSERT_TRUE(monitored.Save(m_dir.filePath("monitored.ksp"), strError)) << strError.toStdString();
    const std::optional<TestPlan> reread = TestPlan::Read(m_dir.filePath("monitored.ksp"), result);
    ASSERT_TRUE(reread) << result.m_strMessage.toStdString();
    EXPECT_EQ(reread->m_ports[2].m_monitors, monitored.m_ports[2].m_monitors);
    EXPECT_TRUE(reread->m_ports[1].m_monitors.isEmpty());
}

TEST_F(TestPlanFile, ABadFileIsRefusedWholeNamingThePort)
{
    // Qt's JSON arrays and objects are values, so toArray() and toObject() give copies: the
    // changed port must be put back into the array and the array into the object. nPort counts
    // from 0 while the messages count from 1, so portField(1, ...) is reported as port 2.
    const auto portField = [this](int nPort, const QString& strField, const QJsonValue& value) {
        QJsonObject object = Json();
        QJsonArray ports = object["ports"].toArray();
        QJsonObject port = ports[nPort].toObject();
        port[strField] = value;
        ports[nPort] = port;
        object["ports"] = ports;
        return Bytes(object);
    };
    QJsonObject future = Json();
    // One above the version the program reads.
    future["version"] = 2;
    QJsonObject overridden = Json();
    QJsonObject eut = overridden["eut"].toObject();
    eut["customer"] = QString::fromUtf16(u"Acme\u202E(1h)");
    overridden["eut"] = eut;
    TestPlan tooHot = ThreePorts();
    // Only the setting is changed; 6000 V lies above the 4800 V limit. Bytes() still serialises
    // it, so the refusal has to come from Read.
    tooHot.m_ports[1].m_setting.m_valVolt.m_lValue = 6000;
    TestPlan otherMachine = ThreePorts();
    // Just this port's setting changes its machine type, so it no longer agrees with the rest of
    // the plan.
    otherMachine.m_ports[0].m_setting.m_ulMachineType = 17;
    using Code = CDocFileResult::Code;
    struct Case {
        const char* name;
        QByteArray bytes;
        Code nCode;
        // Only the start of the expected message, which leaves out details such as the byte
        // position of the damage.
        const char* message;
    };
    const Case cases[] = {
        {"cut short", Bytes(Json()).left(900), Code::DOC_DAMAGED, "The plan file is damaged at byte"},
        {"not a plan", R"({"format": "other", "version": 1})", Code::DOC_NOT_OUR_FILE, "This file is not a KESTRIX test plan."},
        {"a later version", Bytes(future), Code::DOC_VERSION_ERROR, "The plan is of format version 2; this program reads version 1."},
        {"a bad level", portField(1, "level", "5"),  Code::DOC_DAMAGED,"Port 2 \"PE\": its level is not one of 1, 2, 3, 4, X."},
        {"a damaged setting", portField(0, "setting", "AAAA"),  Code::DOC_DAMAGED,"Port 1 \"AC mains\": "},
        {"out of range", tooHot.Bytes(),  Code::DOC_DAMAGED,"Port 2 \"PE\": the voltage 6000 V is outside the instrument's range"},
        {"another machine", otherMachine.Bytes(), Code::DOC_DAMAGED,
         "Port 1 \"AC mains\": This data is for a type different from the connected machine."},
        {"an override in the customer", Bytes(overridden), Code::DOC_DAMAGED,
         "The plan's customer holds the character U+202E (right-to-left override)."},
        {"a tab in a port's name", portField(1, "name", "P\tE"), Code::DOC_DAMAGED,
         "Port 2 \"P\tE\": its name holds the character U+0009 (tab)."},
        {"a name twice", portField(2, "name", "PE"),  Code::DOC_DAMAGED,"Port 3 \"PE\": the plan has a port \"PE\" already."},
        {"a monitor of no kind", portField(2, "monitors", QJsonArray{"ftp:eut"}), Code::DOC_DAMAGED,
         "Port 3 \"Ethernet\": its monitors are not a list of tcp:, cmd: and serial: monitors."},
        {"monitors not a list", portField(2, "monitors", "tcp:eut:80"), Code::DOC_DAMAGED,
         "Port 3 \"Ethernet\": its monitors are not a list"},
        {"too large", QByteArray(TestPlan::kMaxFileBytes + 1, ' '), Code::DOC_NOT_OUR_FILE, "The plan file is larger than 8 MiB"},
    };
    // Nor is a plan written that would not read back.
    TestPlan typed = ThreePorts();
    // The same character as in the customer case above, this time set in memory, so that Save has
    // to catch it rather than Read.
    typed.m_strCustomer = QString::fromUtf16(u"Acme\u202E(1h)");
    QString strError;
    EXPECT_FALSE(typed.Save(m_dir.filePath("typed.ksp"), strError));
    EXPECT_EQ(strError, "The plan's customer holds the character U+202E (right-to-left override).");
    // The refusal must come before the file is created, leaving nothing behind under that name.
    EXPECT_FALSE(QFile::exists(m_dir.filePath("typed.ksp")));
    for (const Case& c : cases) {
        CDocFileResult result;
        EXPECT_FALSE(TestPlan::Read(Write(c.bytes), result)) << c.name;
        EXPECT_EQ(result.m_nCode, c.nCode) << c.name;
        EXPECT_TRUE(result.m_strMessage.startsWith(QString::fromUtf8(c.message)))
            << c.name << ": " << result.m_strMessage.toStdString();
    }
}

// Neither reading nor saving may succeed on a path that holds a special file. The type is taken
// before both attempts and compared after them, because a save that replaced the entry would leave
// a file of another type there.
TEST_F(TestPlanFile, SpecialFilesAreNeitherReadNorReplaced)
{
    for (const SpecialFile& special : MakeSpecialFiles(m_dir.path())) {
        const mode_t nType = FileType(special.strPath);
        CDocFileResult result;
        QString strError;
        EXPECT_FALSE(TestPlan::Read(special.strPath, result)) << special.kind;
        EXPECT_FALSE(ThreePorts().Save(special.strPath, strError)) << special.kind;
        EXPECT_EQ(FileType(special.strPath), nType) << special.kind;
    }
}

} // namespace
