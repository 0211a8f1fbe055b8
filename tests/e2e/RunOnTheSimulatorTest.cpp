// The run sequencer through the real serial link against the simulated
// instrument: the commands it received, and a link pulled mid-run.
#include "data/CKestrixDoc.h"
#include "data/ItemText.h"
#include "records/CTestProperty.h"
#include "run/CRunSequencer.h"
#include "link/CDiduzovIntl.h"
#include "link/LinkThread.h"
#include "sim/SimPtyServer.h"
#include "support/QtPrinters.h"
#include "support/ScriptedOperator.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class RunOnTheSimulator : public testing::Test
{
protected:
    // A simulated instrument reached through a link path that a later one can take over.
    SimPtyServer& Plug(double dTimeScale, int nModel = 17)
    {
        SimPtyServer::Options options;
        options.instrument.timeScale = dTimeScale;
        options.instrument.model = nModel;
        options.linkPath = m_strLink;
        m_servers.push_back(std::make_unique<SimPtyServer>(options));
        EXPECT_TRUE(m_servers.back()->start());
        return *m_servers.back();
    }

    // nSteps steps of 500 V, 510 V, ... of lTestTime each, run by a sequencer.
    void Open(int nSteps, int32_t lTestTime)
    {
        qputenv("KESTRIX_PORTS", m_strLink.toLocal8Bit());
        ASSERT_TRUE(link.Run([this] { return cntl.SearchInstrument(); }));
        doc.OnNewDocument(17, 0);
        doc.m_Setting.m_lTestTime = lTestTime;
        doc.m_Setting.m_valVolt = {CSettingData::VALUE_SWEEP, 500, 500, 500 + 10 * (nSteps - 1), 10, {}, {}};
        doc.MakeExecList();
        sequencer = std::make_unique<CRunSequencer>(doc, record, cntl, link, user, CRunSequencer::Timing{20, 20, 100});
        QObject::connect(sequencer.get(), &CRunSequencer::RunEnded, [this] { ++nEnds; });
        sequencer->Open();
    }

    void TearDown() override
    {
        sequencer.reset();
        link.Run([this] {
            cntl.Close();
            return true;
        });
    }

    QStringList Results() const
    {
        QStringList results;
        for (const CExecData& step : doc.m_listExecData)
            results << step.GetItemText(ITEM_RESULT);
        return results;
    }

    QTemporaryDir m_dir;
    const QString m_strLink = m_dir.filePath("kestrix-port");
    std::vector<std::unique_ptr<SimPtyServer>> m_servers;
    CDiduzovIntl cntl;
    LinkThread link;
    ScriptedOperator user;
    CKestrixDoc doc;
    CTestProperty header;
    RunRecord record{doc, header};
    std::unique_ptr<CRunSequencer> sequencer;
    int nEnds = 0;
};

TEST_F(RunOnTheSimulator, AShortRunSendsExactlyItsCommands)
{
    SimPtyServer& instrument = Plug(100);
    Open(3, 2);
    ASSERT_TRUE(QTest::qWaitFor([this] { return sequencer->GetView().bStartEnabled; }));
    instrument.clearCommands();
    sequencer->OnStart();
    ASSERT_TRUE(QTest::qWaitFor([this] { return nEnds == 1; }, 10000));
    EXPECT_EQ(user.said, QStringList({"Test starting.", "Test has been completed."}));
    EXPECT_EQ(Results(), QStringList({"PASS", "PASS", "PASS"}));

    QStringList expected = {"QT", "PN", "CB"};
    for (int n = 0; n < 3; ++n) {
        if (n > 0)
            expected << "CB";
        expected << "QA" << CDiduzovIntl::StepCommands(doc.m_listExecData[size_t(n)]) << "CA";
    }
    QStringList received = instrument.commands();
    received.removeIf([](const QString& c) { return c == "QB" || c == "QF"; });
    EXPECT_EQ(received, expected);
}

// A setting of the KESTRIX ORB is not run on a KESTRIX LUX: its line
// commands would reach an instrument without them.
TEST_F(RunOnTheSimulator, ASettingOfTheOtherModelIsRefusedAtStart)
{
    SimPtyServer& instrument = Plug(100, 1);
    Open(2, 2);
    ASSERT_TRUE(QTest::qWaitFor([this] { return sequencer->GetView().bStartEnabled; }));
    instrument.clearCommands();
    sequencer->OnStart();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !user.said.isEmpty(); }, 10000));
    EXPECT_EQ(user.said, QStringList({"This data is for a type different from the connected machine."}));
    QStringList received = instrument.commands();
    received.removeIf([](const QString& c) { return c == "QB"; });
    EXPECT_EQ(received, QStringList({"QT"}));
}

// The instrument's cable is pulled in the second step: the run ends with the
// lost-link message, the first step keeps its PASS, and an instrument
// plugged in again is found by the idle poll.
TEST_F(RunOnTheSimulator, AnInstrumentPulledMidRunIsFoundAgain)
{
    SimPtyServer& first = Plug(10);
    Open(3, 2);
    sequencer->OnStart();
    ASSERT_TRUE(QTest::qWaitFor([this] { return doc.m_nCurrentStep == 1; }, 10000));
    first.unplug();
    ASSERT_TRUE(QTest::qWaitFor([this] { return nEnds == 1; }, 10000));
    EXPECT_EQ(user.said.last(),
              "Communication with KESTRIX not available.\nCheck the error shown on the KESTRIX screen.");
    EXPECT_EQ(Results().first(), "PASS");
    ASSERT_TRUE(QTest::qWaitFor([this] { return sequencer->GetView().bUnconnectedShown; }, 10000));

    Plug(10);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !sequencer->GetView().bUnconnectedShown; }, 10000));
    EXPECT_TRUE(sequencer->GetView().bStartEnabled);
    EXPECT_EQ(sequencer->GetState(), RunState::Idle);
    EXPECT_EQ(Results().first(), "PASS");
}

} // namespace
