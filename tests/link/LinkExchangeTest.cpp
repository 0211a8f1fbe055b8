// The serial protocol and the command layer against simulated instruments on
// pseudo-terminals, through the real serial-port code.
#include "data/CExecData.h"
#include "link/CDiduzovIntl.h"
#include "support/SimFixture.h"

#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Fault = SimInstrument::Fault;

// The simulator reads on its own thread: give it a moment to take in the
// host's last bytes, then return as many trailing bytes as expected has.
QByteArray ReceivedTail(SimPtyServer& server, const QByteArray& expected)
{
    // After a second it gives up and returns the tail as it stands, so the caller's comparison
    // fails and shows the bytes instead of hanging.
    const QDeadlineTimer deadline(1000);
    while (!server.received().endsWith(expected) && !deadline.hasExpired())
        QThread::msleep(5);
    return server.received().right(expected.size());
}

class LinkTest : public testing::Test
{
protected:
    // One instrument on port 1, found by the command layer.
    SimPtyServer& connect(const SimInstrument::Options& options = {})
    {
        SimPtyServer& server = sims.add(options);
        SimFixture::setPorts({server.devicePath()});
        EXPECT_TRUE(cntl.SearchInstrument());
        // Drops the commands of the search itself, so a test that lists commands sees just its
        // own.
        server.clearCommands();
        return server;
    }

    // One instrument on port 1, opened for bare exchanges.
    SimPtyServer& open()
    {
        SimPtyServer& server = sims.add();
        SimFixture::setPorts({server.devicePath()});
        // Opens the port of protocol directly, without a search, so cntl has no port in these
        // tests.
        EXPECT_TRUE(protocol.Port().Open(1));
        return server;
    }

    static void setFault(SimPtyServer& server, Fault fault)
    {
        server.withInstrument([&](SimInstrument& sim) { sim.setFault(fault); });
    }

    // Members are destroyed in reverse order, so cntl and protocol go before the simulated
    // instruments at the other end of their ports.
    SimFixture sims;
    CDiduzovIntl cntl;
    CRsBasicProtocol protocol;
};

TEST_F(LinkTest, QueryAndCommandBytesOnTheWire)
{
    SimPtyServer& server = open();
    ASSERT_TRUE(protocol.Query("QB"));
    EXPECT_EQ(protocol.GetReply(), "AB00");
    // 0x05 comes first, then the frame, whose check byte is 0x51 ^ 0x42 ^ 0x03 = 0x10. The closing
    // 0x06 acknowledges the reply.
    EXPECT_EQ(ReceivedTail(server, QByteArray::fromHex("05" "0251420310" "06")),
              QByteArray::fromHex("05" "0251420310" "06"));

    server.clearCommands();
    ASSERT_TRUE(protocol.SendCommand("CB"));
    // A command has no reply to acknowledge, so it ends with its check byte, 0x43 ^ 0x42 ^ 0x03 =
    // 0x02.
    EXPECT_EQ(ReceivedTail(server, QByteArray::fromHex("05" "0243420302")), QByteArray::fromHex("05" "0243420302"));
}

TEST_F(LinkTest, SilentPortFailsAndStaysOpen)
{
    SimPtyServer& server = open();
    setFault(server, Fault::Silence);
    EXPECT_FALSE(protocol.SendCommand("CB"));
    EXPECT_FALSE(protocol.Query("QB"));
    EXPECT_EQ(protocol.GetReply(), "");
    // A failed exchange must not close the port: the caller can try again without a new search.
    EXPECT_EQ(protocol.Port().PortNumber(), 1);
}

TEST_F(LinkTest, FaultyRepliesFailTheQueryWithoutAnAck)
{
    SimPtyServer& server = open();
    for (Fault fault : {Fault::WrongAck, Fault::WrongBcc, Fault::MissingStx, Fault::Overlong, Fault::Noise}) {
        setFault(server, fault);
        server.clearCommands();
        EXPECT_FALSE(protocol.Query("QB")) << int(fault);
        EXPECT_EQ(protocol.GetReply(), "") << int(fault);
        // 0x06 would tell the instrument that its reply was accepted.
        EXPECT_FALSE(server.received().endsWith('\x06')) << int(fault);
    }
    // A command gets no reply text, but it still depends on the instrument's acknowledgement.
    setFault(server, Fault::WrongAck);
    EXPECT_FALSE(protocol.SendCommand("CB"));
}

TEST_F(LinkTest, LateBytesOfAGapAreFlushedByTheNextExchange)
{
    SimPtyServer& server = open();
    setFault(server, Fault::Gap);
    EXPECT_FALSE(protocol.Query("QB"));
    setFault(server, Fault::None);
    QThread::msleep(300); // the rest of the broken frame arrives meanwhile
    // Without a flush the leftover bytes would stand before this reply and spoil its frame.
    ASSERT_TRUE(protocol.Query("QB"));
    EXPECT_EQ(protocol.GetReply(), "AB00");
}

TEST_F(LinkTest, StatusErrorAndTimerFromTheInstrument)
{
    SimPtyServer& server = connect();
    ASSERT_TRUE(cntl.LineOn());
    server.withInstrument([](SimInstrument& sim) { sim.raiseError(7, SimInstrument::Clock::now()); });
    uint8_t status = 0;
    ASSERT_TRUE(cntl.QueryStatus(&status));
    // 0x20 for the error plus 0x10 for the line that is on.
    EXPECT_EQ(status, 0x30);
    QString error;
    ASSERT_TRUE(cntl.QueryErrorText(error));
    EXPECT_EQ(error, "FAN ERROR\nThe fan has failed.");
    // No test was started, so the timer is 0; starting from -1 shows that the value was really
    // written.
    int seconds = -1;
    EXPECT_TRUE(cntl.QueryTestTime(&seconds));
    EXPECT_EQ(seconds, 0);
    EXPECT_TRUE(cntl.StopTest());
}

TEST_F(LinkTest, FailedQueriesWriteNeutralValues)
{
    SimPtyServer& server = connect();
    ASSERT_TRUE(cntl.LineOn());
    // With the line on and an error raised, a true answer would be neither 0 nor empty. The
    // neutral values below can therefore only come from the failure path, and the start values
    // differ from them as well.
    server.withInstrument([](SimInstrument& sim) { sim.raiseError(1, SimInstrument::Clock::now()); });
    setFault(server, Fault::WrongBcc);
    uint8_t status = 0xFF;
    QString error = "stale";
    int seconds = -1;
    int machine = -1;
    EXPECT_FALSE(cntl.QueryStatus(&status));
    EXPECT_FALSE(cntl.QueryErrorText(error));
    EXPECT_FALSE(cntl.QueryTestTime(&seconds));
    EXPECT_FALSE(cntl.QueryMachineType(&machine));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(error, "");
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(machine, 0);
}

TEST_F(LinkTest, StepParametersStopAtTheFirstRefusal)
{
    SimPtyServer& server = connect();
    CExecData step;
    step.m_nSync = 1;
    step.m_lAngle = 90;
    ASSERT_TRUE(cntl.SendStepParameters(&step));
    // The identity is asked first, then the step commands follow in order. PI0/0 holds the default
    // line mask: '/' is 0x20 + 0x0F.
    EXPECT_EQ(server.commands(),
              QStringList({"QA", "PC1", "PD500", "PE500", "PF0/1/0", "PG300", "PH75", "PI0/0", "PJ1", "PK90"}));

    server.clearCommands();
    step.m_nSync = 0;
    ASSERT_TRUE(cntl.SendStepParameters(&step));
    // The identity query and eight commands: PK, the angle, is sent for synchronous steps only.
    EXPECT_EQ(server.commands().size(), 1 + 8);

    server.clearCommands();
    server.withInstrument([](SimInstrument& sim) { sim.refuse("PD"); });
    EXPECT_FALSE(cntl.SendStepParameters(&step));
    // The refused PD500 is listed because the instrument did receive it; nothing may follow it.
    EXPECT_EQ(server.commands(), QStringList({"QA", "PC1", "PD500"}));
}

TEST_F(LinkTest, StepParametersRefuseABareIdentityReply)
{
    SimPtyServer& server = connect();
    CExecData step;
    // Loading a step wants two characters before the maker's text, while the search in
    // IdentityRules also takes the bare text. Nine commands are QA and the eight of an
    // asynchronous step; a refusal stops after QA.
    const struct {
        const char* reply;
        bool loads;
    } cases[] = {
        {"ORVANTEC, DIDUZOVI KESTRIX", false},
        {"xxORVANTEC, DIDUZOVI KESTRIX", true},
        {"xxORVANTEC, PALDOR", true},
    };
    for (const auto& c : cases) {
        server.withInstrument([&](SimInstrument& sim) { sim.overrideReply("QA", c.reply); });
        server.clearCommands();
        EXPECT_EQ(cntl.SendStepParameters(&step), c.loads) << c.reply;
        EXPECT_EQ(server.commands().size(), c.loads ? 9 : 1) << c.reply;
    }
}

TEST_F(LinkTest, SearchTakesTheFirstInstrumentInPortOrder)
{
    SimPtyServer& silent = sims.add();
    setFault(silent, Fault::Silence);
    SimInstrument::Options old;
    old.oldFirmware = true;
    SimPtyServer& older = sims.add(old);
    SimPtyServer& current = sims.add();

    // Ports are numbered from 1 by their place in this list, and an entry that cannot be opened
    // keeps its number. The search passes over the missing port 1 and the silent port 2 and stops
    // at 3, never reaching the current model at 4.
    SimFixture::setPorts({"/nonexistent/port", silent.devicePath(), older.devicePath(), current.devicePath()});
    ASSERT_TRUE(cntl.SearchInstrument());
    EXPECT_EQ(cntl.PortNumber(), 3);
    EXPECT_EQ(cntl.GetIdentity(), CDiduzovIntl::IDENTITY_OLD);

    // The order is reversed to show that position decides and not the firmware. This search also
    // has to replace the instrument found before.
    SimFixture::setPorts({current.devicePath(), older.devicePath()});
    ASSERT_TRUE(cntl.SearchInstrument());
    EXPECT_EQ(cntl.PortNumber(), 1);
    EXPECT_EQ(cntl.GetIdentity(), CDiduzovIntl::IDENTITY_CURRENT);
    int machine = 0;
    EXPECT_TRUE(cntl.QueryMachineType(&machine));
    EXPECT_EQ(machine, 17);
}

TEST_F(LinkTest, IdentityRules)
{
    SimPtyServer& server = sims.add();
    SimFixture::setPorts({server.devicePath()});
    // The text may stand anywhere in the reply but must match in case. If both texts occur, the
    // old identity wins.
    const struct {
        const char* reply;
        bool found;
        int identity;
    } cases[] = {
        {"AAORVANTEC, DIDUZOVI", true, CDiduzovIntl::IDENTITY_CURRENT},
        {"ORVANTEC, DIDUZOVI", true, CDiduzovIntl::IDENTITY_CURRENT},
        {"AAORVANTEC, PALDOR", true, CDiduzovIntl::IDENTITY_OLD},
        {"ORVANTEC, DIDUZOVI ORVANTEC, PALDOR", true, CDiduzovIntl::IDENTITY_OLD},
        {"AAorvantec, diduzovi", false, 0},
        {"AA", false, 0},
    };
    for (const auto& c : cases) {
        server.withInstrument([&](SimInstrument& sim) { sim.overrideReply("QA", c.reply); });
        EXPECT_EQ(cntl.SearchInstrument(), c.found) << c.reply;
        // The failing rows come after successful ones, so this also checks that a failed search
        // lets go of the port it had found earlier.
        EXPECT_EQ(cntl.PortNumber(), c.found ? 1 : 0) << c.reply;
        // The identity in the failing rows is only a filler and is not compared.
        if (c.found) {
            EXPECT_EQ(cntl.GetIdentity(), c.identity) << c.reply;
        }
    }
}

TEST_F(LinkTest, NoInstrumentLeavesThePortClosed)
{
    SimFixture::setPorts({"/nonexistent/a", "/nonexistent/b"});
    EXPECT_FALSE(cntl.SearchInstrument());
    EXPECT_EQ(cntl.PortNumber(), 0);
    EXPECT_FALSE(cntl.StopTest());
}

TEST_F(LinkTest, UnpluggedMidExchangeFailsAndTheNextSearchFindsNothing)
{
    SimPtyServer& server = connect();
    // Silence keeps the query below waiting for an answer, so that the unplugging can fall in the
    // middle of it.
    setFault(server, Fault::Silence);
    std::thread unplug([&] {
        QThread::msleep(100);
        server.unplug();
    });
    uint8_t status = 0;
    // EXPECT and not ASSERT: leaving the test before the join would destroy a joinable
    // std::thread, which terminates the program.
    EXPECT_FALSE(cntl.QueryStatus(&status));
    unplug.join();
    EXPECT_FALSE(cntl.QueryStatus(&status));
    EXPECT_FALSE(cntl.SearchInstrument());
}

TEST(RsPort, PortNumbersAndEnumeration)
{
    SimFixture sims;
    SimPtyServer& first = sims.add();
    SimPtyServer& third = sims.add();
    SimFixture::setPorts({first.devicePath(), "/nonexistent/port", third.devicePath()});

    CRsPort holder; // another program holding port 3
    // The holder lives in this same process, and its open port must still shut out a second
    // CRsPort.
    ASSERT_TRUE(holder.Open(3));
    // The held port is listed too: enumeration tells which ports exist, not which are free. The
    // missing second one leaves a gap instead of shifting the numbers.
    EXPECT_EQ(CRsPort::EnumeratePorts(), std::vector<int>({1, 3}));

    CRsPort port;
    for (int nPort : {0, 4, 128, 2, 3}) { // beyond the list, missing, held
        EXPECT_FALSE(port.Open(nPort)) << nPort;
        EXPECT_EQ(port.PortNumber(), 0) << nPort;
        EXPECT_EQ(port.DevicePath(), "") << nPort;
    }
    EXPECT_TRUE(port.Open(1));
    EXPECT_EQ(port.PortNumber(), 1);
    EXPECT_EQ(port.DevicePath(), first.devicePath());
    port.Close();
    EXPECT_EQ(port.PortNumber(), 0);
    // Closing a port that is already closed must be harmless.
    port.Close();
}

} // namespace
