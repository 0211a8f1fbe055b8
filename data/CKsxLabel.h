#pragma once

#include <cstdio>

// A label or marker text of a setting file with its numbers filled in, e.g.
// CKsxLabel("[m_abUse[%d]]", i). Numbers are plain decimals without grouping.
class CKsxLabel
{
public:
    CKsxLabel(const char* format, int nFirst, int nSecond = 0)
    {
        std::snprintf(m_szText, sizeof m_szText, format, nFirst, nSecond);
    }

    operator const char*() const { return m_szText; }

private:
    char m_szText[64];
};
