#pragma once

#include <QMdiSubWindow>

// The window around one setting view. Records the user's minimise, maximise and
// restore in the configuration file, and maximises the first window of a run
// when the file says the user left it maximised.
class CChildFrame : public QMdiSubWindow
{
    Q_OBJECT

public:
    explicit CChildFrame(QWidget* pParent = nullptr);

    // Only the first call of a run consults the file.
    void RestoreChildPlacement();
    // Makes the next RestoreChildPlacement the first of a run again.
    static void ArmPlacementRestore();

    // While one exists, state changes are the program's own and not recorded.
    class ProgramChange
    {
    public:
        ProgramChange() { ++s_nProgramChanges; }
        ~ProgramChange() { --s_nProgramChanges; }
        ProgramChange(const ProgramChange&) = delete;
        ProgramChange& operator=(const ProgramChange&) = delete;
    };

private:
    void OnAboutToActivate();
    void OnWindowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);

    static inline bool s_bPlacementPending = true;
    static inline int s_nProgramChanges = 0;
};
