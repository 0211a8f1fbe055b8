/*
 * Lays out a fixed caption and output pair, with no signals to connect and no setting to change.
 */
#include "setup/COutputPulseDlg.h"

#include "ui/DialogUnits.h"

#include <QGroupBox>
#include <QLabel>

COutputPulseDlg::COutputPulseDlg(QWidget* pParent)
    : CChildPage(pParent)
{
    setObjectName(QStringLiteral("pulsePage"));
    const DialogUnits units(font());
    auto* pCaption = new QLabel(QStringLiteral("PULSE OUT"), this);
    // Caption and group use the same rectangles as on the coupling network's page, so both pages
    // line up.
    pCaption->setGeometry(units.Rect(155, 15, 70, 8));
    auto* pGroup = new QGroupBox(this);
    pGroup->setGeometry(units.Rect(225, 0, 150, 30));
    auto* pPair = new QLabel(QStringLiteral("HOT  -  COM"), pGroup);
    pPair->setObjectName(QStringLiteral("outputPair"));
    pPair->setGeometry(units.Rect(6, 11, 109, 10));
}
