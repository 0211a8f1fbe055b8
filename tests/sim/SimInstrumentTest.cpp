// The simulated instrument's protocol and state, driven byte by byte with a
// made-up clock.
#include "sim/SimInstrument.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = SimInstrument::Clock;
using Fault = SimInstrument::Fault;

// Plays the host's side of the serial protocol against the simulator and checks its answers and
// status bits. A message is STX, text, ETX and a check byte, the XOR of the text and ETX without
// STX: "QB" gives 0x51 ^ 0x42 ^ 0x03 = 0x10. The host sends ENQ first, and exchange() feeds the
// bytes in and collects the output; query() and command() build on it. Time is the fixture's own
// and moves only through wait(), so pauses of seconds cost nothing.
QByteArray Frame(const QByteArray& text)
{
    uint8_t bcc = 0x03;
    for (char c : text)
        bcc ^= static_cast<uint8_t>(c);
    return QByteArray("\x02") + text + '\x03' + char(bcc);
}

class SimTest : public testing::Test
{
protected:
    explicit SimTest(SimInstrument::Options options = {}) : sim(options) {}

    // One exchange as the host performs it; returns everything the instrument sent.
    QByteArray exchange(const QByteArray& command, bool isQuery)
    {
        // ENQ is acknowledged by itself. A command's frame then gets a second ACK, while a query's
        // frame is answered by the reply frame.
        for (char c : QByteArray("\x05") + Frame(command))
            sim.receive(static_cast<uint8_t>(c), now);
        // The host's ACK for the reply, which the instrument has already put out by now.
        if (isQuery)
            sim.receive(0x06, now);
        return output();
    }

    QByteArray output()
    {
        // Joins the chunks and drops their pauses; a test of timing has to call takeOutput()
        // itself.
        QByteArray all;
        for (const auto& chunk : sim.takeOutput())
            all += chunk.bytes;
        return all;
    }

    QByteArray query(const QByteArray& command)
    {
        const QByteArray bytes = exchange(command, true);
        return bytes.mid(2, bytes.size() - 4); // between ACK+STX and ETX+BCC
    }

    // True means only that both ENQ and the frame were acknowledged. A CA refused in the error
    // state returns true as well, so its effect has to be read from status().
    bool command(const QByteArray& text) { return exchange(text, false) == "\x06\x06"; }

    void wait(std::chrono::milliseconds ms)
    {
        now += ms;
        sim.advance(now);
    }

    SimInstrument sim;
    Clock::time_point now = Clock::time_point() + 1h;
};

TEST_F(SimTest, RepliesCarryTwoLeadingCharacters)
{
    EXPECT_EQ(exchange("QB", true), QByteArray("\x06") + Frame("AB00"));
    EXPECT_EQ(query("QA"), "AAORVANTEC, DIDUZOVI KESTRIX V1.20");
    EXPECT_EQ(query("QT"), "AT1");
    EXPECT_EQ(query("QQ"), "AQ0");
    EXPECT_EQ(query("QF"), "AF0/0/0");
    EXPECT_EQ(sim.commands(), QStringList({"QB", "QA", "QT", "QQ", "QF"}));
}

TEST_F(SimTest, AFrameWithAWrongCheckByteIsIgnored)
{
    QByteArray frame = Frame("CC");
    // Flipping one bit makes sure the check byte differs from the right one.
    frame[frame.size() - 1] = char(frame.back() ^ 0x40);
    for (char c : QByteArray("\x05") + frame)
        sim.receive(static_cast<uint8_t>(c), now);
    // This single ACK answers ENQ; the frame itself gets nothing.
    EXPECT_EQ(output(), "\x06");
    EXPECT_TRUE(sim.commands().isEmpty());
    EXPECT_FALSE(sim.lineOn());
}

TEST_F(SimTest, StepRunsPausesAndEndsOnItsTestTime)
{
    ASSERT_TRUE(command("PF0/0/5"));
    ASSERT_TRUE(command("CC"));
    ASSERT_TRUE(command("CA"));
    // 0x02 for running and 0x10 for line on.
    EXPECT_EQ(sim.status(), 0x12);
    wait(2500ms);
    // After 2.5 s two whole seconds count as elapsed, so 5 - 2 = 3 are left.
    EXPECT_EQ(query("QF"), "AF0/0/3"); // the timer counts the step's time down
    ASSERT_TRUE(command("CA"));
    // The reply sends the low hex digit first, so 0x92 arrives as "29".
    EXPECT_EQ(query("QB"), "AB29"); // running + paused + line on: 0x92
    // Paused time does not count: elapsed stays at 2, and after CA resumes, 2.5 s + 3 s passes the
    // 5 s test time.
    wait(10s);
    EXPECT_EQ(sim.elapsedSeconds(), 2);
    ASSERT_TRUE(command("CA"));
    wait(3s);
    EXPECT_EQ(sim.status(), 0x14); // ended, line on
    EXPECT_EQ(query("QF"), "AF0/0/0");
    ASSERT_TRUE(command("CB"));
    EXPECT_EQ(sim.status(), 0x10);
}

TEST_F(SimTest, LineOffStopsARunningTest)
{
    ASSERT_TRUE(command("PF0/1/0"));
    ASSERT_TRUE(command("CC"));
    ASSERT_TRUE(command("CA"));
    ASSERT_TRUE(command("CD"));
    EXPECT_EQ(sim.status(), 0x00);
}

TEST_F(SimTest, ErrorAtStartUntilPN)
{
    sim.raiseErrorAtNextStart(6);
    ASSERT_TRUE(command("PF0/1/0"));
    ASSERT_TRUE(command("CA"));
    // The start is acknowledged but ends in the error bit alone, without running.
    EXPECT_EQ(sim.status(), 0x20);
    EXPECT_EQ(query("QQ"), "AQ6");
    ASSERT_TRUE(command("CA")); // refused while in error
    EXPECT_EQ(sim.status(), 0x20);
    ASSERT_TRUE(command("PN"));
    ASSERT_TRUE(command("CA"));
    // No CC was sent, so the line bit 0x10 is missing here.
    EXPECT_EQ(sim.status(), 0x02);
}

TEST_F(SimTest, ParametersAreKept)
{
    ASSERT_TRUE(command("PI0#0"));
    ASSERT_TRUE(command("PD2000"));
    ASSERT_TRUE(command("PD4000"));
    // The first two letters are the key and the rest is the value; a later value replaces the
    // earlier one.
    EXPECT_EQ(sim.parameter("PD"), "4000");
    EXPECT_EQ(sim.parameter("PI"), "0#0");
    EXPECT_FALSE(command("XX"));
}

TEST_F(SimTest, FaultsShapeTheReplies)
{
    sim.setFault(Fault::WrongAck);
    EXPECT_TRUE(exchange("QB", true).startsWith('\x15'));

    sim.setFault(Fault::MissingStx);
    EXPECT_EQ(exchange("QB", true), QByteArray("\x06") + Frame("AB00").mid(1));

    sim.setFault(Fault::WrongBcc);
    const QByteArray wrong = exchange("QB", true);
    EXPECT_NE(wrong.back(), Frame("AB00").back());

    sim.setFault(Fault::Overlong);
    // query() has taken off four bytes, so 259 were sent.
    EXPECT_EQ(query("QB").size(), 255);

    sim.setFault(Fault::Gap);
    for (char c : QByteArray("\x05") + Frame("QB"))
        sim.receive(static_cast<uint8_t>(c), now);
    // Taken chunk by chunk, before the host's ACK, because output() would lose the pause.
    const auto chunks = sim.takeOutput();
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_GT(chunks[2].pauseBefore, 500ms);

    sim.setFault(Fault::Silence);
    exchange("QB", true);
    EXPECT_TRUE(output().isEmpty());
}

// Runs the same fixture with other options, under which the identity and the QT answer change but
// the framing does not.
class OlderSimTest : public SimTest
{
protected:
    OlderSimTest() : SimTest({1, true, 1.0}) {}
};

TEST_F(OlderSimTest, OlderIdentityAndModelOne)
{
    EXPECT_EQ(query("QA"), "AAORVANTEC, PALDOR KESTRIX V0.90");
    EXPECT_EQ(query("QT"), "AT0");
}

} // namespace
