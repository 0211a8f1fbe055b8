/*
 * Pairs each failure code with the message shown for it. Refused translates load results, while
 * the other two put a fixed first line before the caller's reason.
 */
#include "data/CDocFileResult.h"

#include "data/LoadResult.h"

CDocFileResult CDocFileResult::Refused(int nLoadResult)
{
    switch (nLoadResult) {
    case LOAD_NOT_OUR_FILE:
        return {DOC_NOT_OUR_FILE, QStringLiteral("This file is not data for KESTRIX.")};
    case LOAD_VERSION_ERROR:
        return {DOC_VERSION_ERROR, QStringLiteral("File version error.")};
    case LOAD_OTHER_MACHINE:
        return {DOC_OTHER_MACHINE, QStringLiteral("This data is for a type different from the connected machine.")};
    // An unlisted code yields the default result, which counts as Ok, so pass only refusals.
    default:
        return {};
    }
}

CDocFileResult CDocFileResult::OpenFailed(Code nCode, const QString& strReason)
{
    return {nCode, QStringLiteral("Failed to open document.\n") + strReason};
}

CDocFileResult CDocFileResult::SaveFailed(const QString& strReason)
{
    return {DOC_FILE_ERROR, QStringLiteral("Failed to save document.\n") + strReason};
}
