#pragma once

#include "data/SafeFile.h"

#include <sys/resource.h>

// Files this process writes may grow to nBytes only, as under "ulimit -f",
// while it exists: a write beyond fails as on a full disk.
class ProcessFileSizeLimit
{
public:
    explicit ProcessFileSizeLimit(rlim_t nBytes)
    {
        SafeFile::IgnoreFileSizeLimitSignal();
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        const rlimit limit{nBytes, m_before.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ProcessFileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_before); }
    ProcessFileSizeLimit(const ProcessFileSizeLimit&) = delete;
    ProcessFileSizeLimit& operator=(const ProcessFileSizeLimit&) = delete;

private:
    rlimit m_before{};
};
