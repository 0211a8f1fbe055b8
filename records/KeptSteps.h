#pragma once

#include <QString>
#include <cstdint>
#include <map>

// The steps of a kept run as its journal tells them: only the steps that a
// record names take memory, so what a journal claims (two million steps)
// costs nothing until its records show them.
class KeptSteps
{
public:
    struct Step {
        int32_t nResult = 0;
        QString strComment;
        bool bDone = false; // ran to its normal end

        bool operator==(const Step&) const = default;
    };

    // Step nIndex as the records left it.
    Step At(int nIndex) const;
    // Step nIndex, to be changed by a record.
    Step& Edit(int nIndex);
    // Every step is judged nResult; comments and ends stay.
    void JudgeAll(int32_t nResult);
    void DeleteComments();
    int Done() const;

private:
    std::map<int, Step> m_named; // by index
    int32_t m_nOthersResult = 0; // of the steps no record names
};
