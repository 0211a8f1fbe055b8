// kestrix as a lab engineer would drive it, for end-to-end tests: the
// program's own main, with its messages answered and its buttons pressed by a
// script in place of a person. The first argument says what to do, the rest
// goes to the program:
//   wait         nothing: the program starts and waits
//   slow-start   the application object takes two seconds to make, as on a
//                slow display; "did: starting" says it is being made
//   run          "Test...", START, OK to "Test starting."
//   report       "Test...", "Create Report..."
//   exit-in-run  a run, then exit() once the step runs, as the window system
//                does when the display is lost
// Every message shown is printed on standard output as "message: TEXT" (line
// breaks as " / "), and each thing done as "did: WHAT". KESTRIX_LOCK_BASE, when
// set, is where the single-copy lock goes, so tests can run side by side.
#include "app/InstanceLock.h"
#include "app/KestrixMain.h"
#include "ui/MessageService.h"
#include "ui/ModalRunner.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

QString g_strMode;

void Say(const char* szWhat, const QString& strText)
{
    std::printf("%s: %s\n", szWhat, qPrintable(QString(strText).replace(u'\n', QLatin1String(" / "))));
    std::fflush(stdout);
}

// Calls act with the named enabled button of parent as soon as there is one.
void WhenEnabled(QWidget* pParent, const char* szButton, std::function<void(QPushButton&)> act)
{
    auto* pTimer = new QTimer(pParent);
    QObject::connect(pTimer, &QTimer::timeout, pParent, [pParent, pTimer, szButton, act] {
        QPushButton* pButton = pParent ? pParent->findChild<QPushButton*>(QLatin1String(szButton)) : nullptr;
        if (!pButton || !pButton->isEnabled() || !pButton->isVisible())
            return;
        pTimer->stop();
        act(*pButton);
    });
    pTimer->start(50);
}

void Click(QPushButton& button, const char* szDid)
{
    button.click();
    Say("did", QLatin1String(szDid));
}

// The execution dialog: what the mode asks of it, then the dialog itself.
int RunExecDialog(QDialog& dialog)
{
    if (g_strMode == QLatin1String("report")) {
        WhenEnabled(&dialog, "createReportButton", [](QPushButton& button) { Click(button, "report"); });
    } else if (g_strMode != QLatin1String("wait")) {
        WhenEnabled(&dialog, "startButton", [](QPushButton& button) { Click(button, "start"); });
        if (g_strMode == QLatin1String("exit-in-run")) {
            WhenEnabled(&dialog, "stopButton", [](QPushButton&) {
                Say("did", QStringLiteral("exit"));
                std::exit(1);
            });
        }
    }
    return dialog.exec();
}

// The report is the workbook, as its tests read it.
int ChooseWorkbook(QDialog& dialog)
{
    dialog.findChild<QRadioButton*>(QStringLiteral("workbookChoice"))->setChecked(true);
    dialog.accept();
    return dialog.result();
}

void Drive()
{
    if (g_strMode == QLatin1String("slow-start")) {
        Say("did", QStringLiteral("starting"));
        QThread::sleep(2);
        return;
    }
    MessageService::SetResponder([](const QString& strText, MessageService::Buttons buttons) {
        Say("message", strText);
        switch (buttons) {
        case MessageService::Ok:
        case MessageService::OkCancel:
            return MessageService::AnswerOk;
        default:
            return MessageService::AnswerNo;
        }
    });
    ModalRunner::SetRunner([](QDialog& dialog) {
        if (dialog.objectName() == QLatin1String("reportFormatDialog"))
            return ChooseWorkbook(dialog);
        return dialog.objectName() == QLatin1String("execDialog") ? RunExecDialog(dialog) : dialog.exec();
    });
    if (g_strMode == QLatin1String("wait"))
        return;
    // Once the program's window is there, "Test..." of its setting.
    auto* pTimer = new QTimer(qApp);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer] {
        for (QWidget* pWidget : QApplication::allWidgets()) {
            auto* pTest = qobject_cast<QPushButton*>(pWidget);
            if (pTest && pTest->objectName() == QLatin1String("testButton") && pTest->isVisible()) {
                pTimer->stop();
                QTimer::singleShot(0, pTest, [pTest] { Click(*pTest, "test"); });
                return;
            }
        }
    });
    pTimer->start(50);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s wait|slow-start|run|report|exit-in-run [PROGRAM ARGUMENTS]\n", argv[0]);
        return 2;
    }
    g_strMode = QString::fromLocal8Bit(argv[1]);
    if (const QByteArray base = qgetenv("KESTRIX_LOCK_BASE"); !base.isEmpty())
        InstanceLock::SetBaseFolder(QString::fromLocal8Bit(base));
    argv[1] = argv[0];
    return KestrixMain(argc - 1, argv + 1);
}

// Driven from the moment the program's application object is there.
Q_COREAPP_STARTUP_FUNCTION(Drive)
