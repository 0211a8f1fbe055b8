/*
 * Lets a person note how the EUT behaves during a step and lists what was noted. Observations,
 * recoveries, resets and typed descriptions go to EutWatch, and none of them touches the list
 * directly. The list is refilled when RunRecord emits EutObserved, so it shows what the record
 * holds. Both objects are held by reference and must outlive the panel.
 */
#include "exec/ObservationPanel.h"

#include "records/RunRecord.h"
#include "run/EutWatch.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

QPushButton* AddButton(QWidget* pParent, const QString& strText, const QString& strName)
{
    auto* pButton = new QPushButton(strText, pParent);
    pButton->setObjectName(strName);
    // In a dialog, an auto-default button could be clicked by the Enter key that is meant to send
    // the text in the field.
    pButton->setAutoDefault(false);
    return pButton;
}

} // namespace

ObservationPanel::ObservationPanel(EutWatch& watch, RunRecord& record, QWidget* pParent)
    : QWidget(pParent)
    , m_watch(watch)
    , m_record(record)
{
    setObjectName(QStringLiteral("observationPanel"));
    m_pObserve = AddButton(this, QStringLiteral("Observe (F2)"), QStringLiteral("observeButton"));
    m_pRecovered = AddButton(this, QStringLiteral("Recovered (F3)"), QStringLiteral("recoveredButton"));
    m_pReset = AddButton(this, QStringLiteral("Needed reset"), QStringLiteral("resetButton"));
    m_pMonitors = AddButton(this, QStringLiteral("Monitors..."), QStringLiteral("monitorsButton"));
    m_pSeen = new QLineEdit(this);
    m_pSeen->setObjectName(QStringLiteral("seenEdit"));
    m_pSeen->setPlaceholderText(QStringLiteral("What was seen (Enter)"));
    m_pSeen->setAccessibleName(QStringLiteral("What was seen"));
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("observationList"));
    m_pList->setAccessibleName(QStringLiteral("Observations of the step"));
    m_pPaused = new QLabel(this);
    m_pPaused->setObjectName(QStringLiteral("eutPauseText"));
    m_pPaused->setWordWrap(true);

    auto* pLayout = new QGridLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pObserve, 0, 0);
    pLayout->addWidget(m_pRecovered, 0, 1);
    pLayout->addWidget(m_pReset, 0, 2);
    pLayout->addWidget(m_pMonitors, 0, 3);
    pLayout->addWidget(m_pSeen, 1, 0, 1, 4);
    pLayout->addWidget(m_pPaused, 2, 0, 1, 4);
    // The list stands beside the other controls over all three rows, and its column takes the
    // spare width.
    pLayout->addWidget(m_pList, 0, 4, 3, 1);
    pLayout->setColumnStretch(4, 1);

    connect(m_pObserve, &QPushButton::clicked, this, &ObservationPanel::Observe);
    connect(m_pRecovered, &QPushButton::clicked, this, &ObservationPanel::Recovered);
    connect(m_pReset, &QPushButton::clicked, &m_watch, &EutWatch::NeededReset);
    connect(m_pSeen, &QLineEdit::returnPressed, this, [this] {
        m_watch.Describe(m_pSeen->text());
        m_pSeen->clear();
    });
    connect(&m_record, &RunRecord::EutObserved, this, &ObservationPanel::OnObserved);
}

// Recorded at once; the text may follow while the run goes on.
void ObservationPanel::Observe()
{
    // The focus moves only when the watch took the observation; what is typed next then describes
    // it, and Enter sends it.
    if (m_watch.Observe())
        m_pSeen->setFocus();
}

void ObservationPanel::Recovered()
{
    m_watch.Recovered();
}

void ObservationPanel::ShowPause(const QString& strWhy)
{
    m_pPaused->setText(strWhy);
}

// The list holds the latest step's observations, as they change.
void ObservationPanel::OnObserved(const EutObservation& observation)
{
    m_nShownStep = observation.nStep;
    // Refilled from the record instead of appended to, because the signal may concern an
    // observation already listed whose text has changed. A step without notes leaves the list
    // empty.
    m_pList->clear();
    for (const EutObservation& shown : m_record.Notes().value(m_nShownStep).eut)
        m_pList->addItem(shown.Text());
    m_pList->scrollToBottom();
}
