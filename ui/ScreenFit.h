#pragma once

class QDialog;

// A dialog laid out at a fixed size that a large font or scale makes taller
// or wider than the screen's work area gets a scroll area around its
// controls, and becomes resizable, no larger than that area. Tab scrolls to
// the control it reaches. Call once the dialog's controls are there.
namespace ScreenFit {

void FitToScreen(QDialog& dialog);

} // namespace ScreenFit
