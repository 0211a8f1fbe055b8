/*
 * Feeds frames to CFrameReceiver one byte at a time and checks the state it ends in. Frame wraps a
 * text as the receiver expects it, and the table cuts, spoils or overfills such frames. A last
 * test checks the text that is kept.
 */
#include "link/CFrameReceiver.h"

#include <gtest/gtest.h>

namespace {

QByteArray Frame(const QByteArray& text)
{
    // The check byte covers the text and the closing 0x03 but not the leading 0x02, hence this
    // start value. "AB21" XORs to 0, so its check byte is 0x03.
    uint8_t bcc = 0x03;
    for (char c : text)
        bcc ^= static_cast<uint8_t>(c);
    return QByteArray("\x02") + text + '\x03' + char(bcc);
}

struct FrameCase {
    const char* name;
    QByteArray bytes;
    CFrameReceiver::State expected;
};

class FrameReceiverCases : public testing::TestWithParam<FrameCase> {};

TEST_P(FrameReceiverCases, EndsInExpectedState)
{
    CFrameReceiver receiver;
    for (char c : GetParam().bytes)
        receiver.Feed(static_cast<uint8_t>(c));
    EXPECT_EQ(receiver.GetState(), GetParam().expected);
}

QByteArray WithWrongBcc(QByteArray frame)
{
    // Flipping one bit guarantees a different value, whatever the right one was.
    frame[frame.size() - 1] = char(frame.back() ^ 0x01);
    return frame;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameReceiverCases,
    testing::Values(FrameCase{"status", Frame("AB21"), CFrameReceiver::State::Done},
                    FrameCase{"empty_text", Frame(""), CFrameReceiver::State::Done},
                    FrameCase{"text_of_254", Frame(QByteArray(254, 'x')), CFrameReceiver::State::Done},
                    FrameCase{"text_of_255", Frame(QByteArray(255, 'x')), CFrameReceiver::State::Bad},
                    FrameCase{"wrong_bcc", WithWrongBcc(Frame("AB21")), CFrameReceiver::State::Bad},
                    FrameCase{"missing_stx", Frame("AB21").mid(1), CFrameReceiver::State::Bad},
                    FrameCase{"unfinished", Frame("AB21").chopped(1), CFrameReceiver::State::NeedMore}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameReceiver, KeepsTextAndIgnoresBytesAfterTheEnd)
{
    CFrameReceiver receiver;
    for (char c : Frame("AAORVANTEC") + "junk")
        receiver.Feed(static_cast<uint8_t>(c));
    EXPECT_EQ(receiver.GetState(), CFrameReceiver::State::Done);
    EXPECT_EQ(receiver.Text(), "AAORVANTEC");
}

} // namespace
