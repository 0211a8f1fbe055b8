#pragma once

#include "setup/CChildPage.h"

// The pulse output's page: it only names the output pair; nothing to edit.
class COutputPulseDlg : public CChildPage
{
    Q_OBJECT

public:
    explicit COutputPulseDlg(QWidget* pParent);
};
