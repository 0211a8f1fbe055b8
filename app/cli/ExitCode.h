/*
 * Gives every outcome of a command a fixed number and pairs it with a line of text for people. The
 * enum is unscoped, so commands can return its values as plain int. Nothing ties kExitCodes to the
 * enum: a status added to one needs its entry in the other, or it goes without a text.
 */
#pragma once

// The exit statuses of every kestrix-cli command, listed by --help.
enum ExitCode {
    EXIT_OK = 0,
    EXIT_NOT_OUR_FILE = 1,
    EXIT_VERSION_ERROR = 2,
    EXIT_OTHER_MACHINE = 3,
    EXIT_DAMAGED = 4,
    EXIT_USAGE = 5,
    EXIT_FILE_ERROR = 6,
    EXIT_NOT_WRITTEN = 7,
    EXIT_NO_INSTRUMENT = 8,
    EXIT_LINK_LOST = 9,
    EXIT_INSTRUMENT_ERROR = 10,
    EXIT_TEST_STOPPED = 11,
    EXIT_NOTHING_TO_RUN = 12,
    EXIT_RECORD_INCOMPLETE = 13,
    EXIT_NOT_VERIFIED = 14,
    EXIT_STEPS_FAILED = 15,
};

// The run or plan run completed: every step passed, or some failed.
inline bool Completed(int nExit)
{
    // A failed step is a result, not a breakdown: 0 and 15 give true, while 11, a test that was
    // stopped, gives false.
    return nExit == EXIT_OK || nExit == EXIT_STEPS_FAILED;
}

struct ExitCodeInfo {
    ExitCode code;
    const char* text;
};

// Each entry carries its own code, so a reader need not count on the position in the table.
inline constexpr ExitCodeInfo kExitCodes[] = {
    {EXIT_OK, "success"},
    {EXIT_NOT_OUR_FILE, "not a KESTRIX setting file"},
    {EXIT_VERSION_ERROR, "file version error"},
    {EXIT_OTHER_MACHINE, "setting for another machine type"},
    {EXIT_DAMAGED, "truncated or damaged setting file"},
    {EXIT_USAGE, "bad usage"},
    {EXIT_FILE_ERROR, "a file could not be opened, read or written, or would be replaced"},
    {EXIT_NOT_WRITTEN, "the report workbook could not be written"},
    {EXIT_NO_INSTRUMENT, "no instrument found"},
    {EXIT_LINK_LOST, "communication with the instrument lost"},
    {EXIT_INSTRUMENT_ERROR, "the instrument reported an error"},
    {EXIT_TEST_STOPPED, "the test was stopped"},
    {EXIT_NOTHING_TO_RUN, "the setting has no steps to run"},
    {EXIT_RECORD_INCOMPLETE, "the run's journal could not be kept: its record is incomplete or missing"},
    {EXIT_NOT_VERIFIED, "the run's record does not verify, is not sealed, or cannot be approved"},
    {EXIT_STEPS_FAILED, "the test completed, but a step or a port failed"},
};
