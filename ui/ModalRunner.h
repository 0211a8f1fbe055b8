#pragma once

#include <functional>

class QDialog;

// Runs a dialog modally and gives the focus back to the control that had
// it when the dialog closes. Tests install a runner that answers the dialog in
// place of the user (sets its fields, presses its buttons) and returns its
// result without entering a modal loop.
class ModalRunner
{
public:
    using Runner = std::function<int(QDialog& dialog)>;

    static int Run(QDialog& dialog);
    // An empty runner brings back the real modal loop.
    static void SetRunner(Runner runner);
};
