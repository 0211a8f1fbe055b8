// How the command layer reads replies and writes step commands.
#include "data/CExecData.h"
#include "link/CDiduzovIntl.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusReply, NibblesOfTheThirdAndFourthCharacters)
{
    // The third character gives the low nibble and the fourth the high one, so "AB21" is 0x12, not
    // 0x21.
    const struct {
        const char* reply;
        uint8_t status;
    } cases[] = {
        {"AB21", 0x12}, // running, line on
        {"AB02", 0x20}, // error
        {"AB:0", 0x0A}, // the colon carries nibble 10
        {"AB4", 0x04},  // one status character: high nibble 0
        {"AB", 0x00},   // none at all
        {"", 0x00},
        {"AB08", 0x80},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDiduzovIntl::StatusFromReply(c.reply), c.status) << c.reply;
}

TEST(ErrorReply, CodeLooksUpItsText)
{
    // Reading stops at the first character that does not fit, so " 7x" is 7. Code 0 has no text,
    // and a number too large for an integer must come out as unknown, not wrap round to a known
    // code.
    const struct {
        const char* reply;
        const char* text;
    } cases[] = {
        {"AQ0", ""},
        {"AQ1", "EMERGENCY STOP\nCheck safety."},
        {"AQ4", "LINE SYNC. ERROR\nAC power not connected"},
        {"AQ5", "LINE SYNC ERROR\nTest stopped."},
        {"AQ9", "PULSE OUTPUT ERROR\nServicing required."},
        {"AQ3", "Unknown Error"},
        {"AQ10", "Unknown Error"},
        {"AQ-2", "Unknown Error"},
        {"AQ 7x", "FAN ERROR\nThe fan has failed."},
        {"AQabc", ""}, // no digits read as code 0
        {"A", ""},
        {"AQ99999999999999999999", "Unknown Error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDiduzovIntl::ErrorTextFromReply(c.reply), QString(c.text)) << c.reply;
}

TEST(TimerReply, HoursMinutesSeconds)
{
    // 3725 is 1 * 3600 + 2 * 60 + 5. Both slashes are required, but a field without digits counts
    // as 0. 999999999 hours would overflow an int and are held at INT32_MAX.
    const struct {
        const char* reply;
        bool ok;
        int seconds;
    } cases[] = {
        {"AF1/2/5", true, 3725}, {"AF0/0/0", true, 0},  {"AF12", false, 0},
        {"AF1/2", false, 0},     {"AF/ /", true, 0},    {"", false, 0},
        {"AF9/59/59", true, 35999}, {"AF999999999/0/0", true, INT32_MAX},
    };
    for (const auto& c : cases) {
        // Starts at -1 to show that a refused reply still writes 0.
        int seconds = -1;
        EXPECT_EQ(CDiduzovIntl::SecondsFromReply(c.reply, &seconds), c.ok) << c.reply;
        EXPECT_EQ(seconds, c.seconds) << c.reply;
    }
}

TEST(MachineTypeReply, ExactTextsOnly)
{
    EXPECT_EQ(CDiduzovIntl::MachineTypeFromReply("AT0"), 1);
    EXPECT_EQ(CDiduzovIntl::MachineTypeFromReply("AT1"), 17);
    EXPECT_EQ(CDiduzovIntl::MachineTypeFromReply("AT1 "), 0);
    EXPECT_EQ(CDiduzovIntl::MachineTypeFromReply("at1"), 0);
    EXPECT_EQ(CDiduzovIntl::MachineTypeFromReply("AT2"), 0);
}

TEST(ModelName, KnownAndUnknownCodes)
{
    QString name;
    EXPECT_TRUE(CDiduzovIntl::GetModelName(1, name));
    EXPECT_EQ(name, "KESTRIX LUX");
    EXPECT_TRUE(CDiduzovIntl::GetModelName(17, name));
    EXPECT_EQ(name, "KESTRIX ORB");
    // 0x12 is 18, next to the known 17. An unknown code must also overwrite the name left by the
    // call before.
    for (int code : {-1, 0, 2, 0x12}) {
        EXPECT_FALSE(CDiduzovIntl::GetModelName(code, name));
        EXPECT_EQ(name, "KESTRIX ???");
    }
}

TEST(StepCommands, AsynchronousCdnStep)
{
    CExecData step;
    step.m_nPola = 0;
    step.m_lVolt = 2000;
    // Sent divided by ten with the remainder dropped: 500, not 501.
    step.m_lFreq = 5009;
    step.m_lTestTime = 3725;
    // The mask travels as the character 0x20 above it: 0x03 becomes '#' (0x23), and 0x1F in the
    // next test '?' (0x3F).
    step.m_ulInjLine = 0x03;
    EXPECT_EQ(CDiduzovIntl::StepCommands(step),
              QStringList({"PC0", "PD2000", "PE500", "PF1/2/5", "PG300", "PH75", "PI0#0", "PJ0"}));
}

TEST(StepCommands, SynchronousThreePhaseAndPulseOut)
{
    CExecData step;
    step.m_ulInjLine = 0x1F;
    step.m_nOutputDetail = 1;
    step.m_nSync = 1;
    step.m_lAngle = 270;
    const QStringList sync = CDiduzovIntl::StepCommands(step);
    // An assertion, since sync[8] would lie past the end if PK were missing.
    ASSERT_EQ(sync.size(), 9);
    EXPECT_EQ(sync[3], "PF0/1/0");
    EXPECT_EQ(sync[6], "PI0?1");
    EXPECT_EQ(sync[8], "PK270");

    // With output port 1 the command carries neither mask nor detail, though both are still set in
    // the step.
    step.m_nOutputPort = 1;
    step.m_nSync = 0;
    EXPECT_EQ(CDiduzovIntl::StepCommands(step)[6], "PI1");
}

} // namespace
