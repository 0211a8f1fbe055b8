#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMultiMap>
#include <QShortcut>
#include <QStringList>
#include <QTabBar>

// Who takes each key: the key's text, and the captions that take it.
using KeyOwners = QMultiMap<QString, QString>;

inline void AddKey(KeyOwners& owners, const QKeySequence& key, const QString& strOwner)
{
    if (!key.isEmpty())
        owners.insert(key.toString(), strOwner);
}

inline void AddActions(KeyOwners& owners, const QList<QAction*>& actions)
{
    for (const QAction* pAction : actions) {
        if (pAction->isVisible() && !pAction->isSeparator())
            AddKey(owners, QKeySequence::mnemonic(pAction->text()), pAction->text());
    }
}

inline QStringList Clashes(const KeyOwners& owners)
{
    QStringList clashes;
    for (const QString& strKey : owners.uniqueKeys()) {
        if (owners.count(strKey) > 1)
            clashes << QStringLiteral("%1 is taken by %2").arg(strKey, QStringList(owners.values(strKey)).join(", "));
    }
    return clashes;
}

// What is wrong with the Alt letters of a shown window: a letter that two
// captions, buttons, tabs, menus or chords share, and a caption's letter
// that leads to no control. Only what is shown counts, as only that takes
// its letter; the letters of each menu are its own.
inline QStringList MnemonicProblems(const QWidget& window)
{
    KeyOwners owners;
    QStringList problems;
    for (const QLabel* pLabel : window.findChildren<QLabel*>()) {
        const QKeySequence key = QKeySequence::mnemonic(pLabel->text());
        if (!pLabel->isVisible() || key.isEmpty())
            continue;
        AddKey(owners, key, pLabel->text());
        const QWidget* pBuddy = pLabel->buddy();
        if (!pBuddy || !pBuddy->isVisible() || pBuddy->focusPolicy() == Qt::NoFocus)
            problems << QStringLiteral("\"%1\" leads nowhere").arg(pLabel->text());
    }
    for (const QAbstractButton* pButton : window.findChildren<QAbstractButton*>()) {
        if (pButton->isVisible())
            AddKey(owners, QKeySequence::mnemonic(pButton->text()), pButton->text());
    }
    for (const QGroupBox* pBox : window.findChildren<QGroupBox*>()) {
        if (pBox->isVisible())
            AddKey(owners, QKeySequence::mnemonic(pBox->title()), pBox->title());
    }
    for (const QTabBar* pTabs : window.findChildren<QTabBar*>()) {
        for (int nTab = 0; pTabs->isVisible() && nTab < pTabs->count(); ++nTab)
            AddKey(owners, QKeySequence::mnemonic(pTabs->tabText(nTab)), pTabs->tabText(nTab));
    }
    for (const QShortcut* pShortcut : window.findChildren<QShortcut*>()) {
        if (pShortcut->isEnabled())
            AddKey(owners, pShortcut->key(), pShortcut->objectName());
    }
    for (const QMenuBar* pBar : window.findChildren<QMenuBar*>()) {
        if (pBar->isVisible())
            AddActions(owners, pBar->actions());
    }
    problems << Clashes(owners);
    for (const QMenu* pMenu : window.findChildren<QMenu*>()) {
        KeyOwners menuOwners;
        AddActions(menuOwners, pMenu->actions());
        problems << Clashes(menuOwners);
    }
    return problems;
}
