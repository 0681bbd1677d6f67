// The messages that other windows post to the main window, and the first
// element of a freshly opened collection.
#include "mainwindow/QVMain.h"

#include "contents/ContentsServices.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/NumberDateFormat.h"
#include "core/WindowMessages.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "mainwindow/Layouts.h"
#include "mainwindow/ProgramSettings.h"
#include "mainwindow/StartupWindows.h"
#include "platform/EventHold.h"
#include "platform/Rounding.h"
#include "statistics/StatisticsServices.h"

bool TQVMain::event(QEvent *event)
{
    const int type = int(event->type());
    auto *message = type > QEvent::User && type <= QEvent::User + 74 ? dynamic_cast<TWindowMessage *>(event) : nullptr;
    if (!message)
        return QMainWindow::event(event);
    switch (message->Number()) {
    case WM_QV_SETLEVEL:
        SetLevel(int(message->WParam));
        break;
    case WM_QV_DATEWARNING:
        DateWarning();
        break;
    case WM_QV_IMPORTTRANSFER:
        ImportTransfer();
        break;
    case WM_QV_SHOWFIRSTELEMENT:
        ShowFirstElement();
        break;
    case WM_QV_PARAMETERSCHANGED:
        ParametersChanged(int(message->LParam));
        break;
    case WM_QV_RESTOREFROMTRAY:
        RestoreFromTray();
        break;
    case WM_QV_SHOWQOD:        // the question of the day
    case WM_QV_OPENREGISTRYAT: // a registry window at a member
    case WM_QV_FAVORITES:      // the favourite collections
    case WM_QV_MERCY:          // the mercy dialog
        // Taken, and left to the windows that are not there yet.
        break;
    default:
        return QMainWindow::event(event);
    }
    return true;
}

void TQVMain::ShowFirstElement()
{
    if (Recovering || !StartupWindows().ElWind || !FDatabase->Opened())
        return;
    TElementWindowServices &elementWindow = Services().ElementWindow();
    try {
        ShowPleaseWait(QStringLiteral("Loading element"));
        StatisticsServices().Update();
        FDatabase->DeleteOutdatedDrillFile();
        int element = SettingsInForce.DefaultElement;
        if (element == 0 && FDatabase->HistoryQueue)
            element = FDatabase->HistoryQueue->Back(0);
        if (element == 0 || !FDatabase->CorrectElement(element))
            element = 1;
        ApplyDefaultLayout();
        elementWindow.NewElement(element);
        ShowPleaseWait(QString());
        CompleteUpgradeRepair();
        if (QWidget *window = ElementWindow())
            PostWindowMessage(window, WM_QV_STARTAUTOPLAY, 3, element);
        elementWindow.BringToFront();
        FDatabase->AutoPostponeSort(false);
    } catch (const std::exception &e) {
        ShowPleaseWait(QString());
        ErrorMsgExc(QStringLiteral("Error displaying the first element"), &e);
    }
}

void TQVMain::CompleteUpgradeRepair()
{
}

void TQVMain::NewParameters(int element)
{
    if (BulkMode || BulkOperationRunning)
        return;
    PostWindowMessage(this, WM_QV_PARAMETERSCHANGED, 0, element);
}

void TQVMain::ParametersChanged(int element)
{
    if (!StartupWindows().ElWind || !FDatabase->Opened())
        return;
    try {
        StatisticsServices().Update();
        TElementWindowServices &elementWindow = Services().ElementWindow();
        if (FDatabase->CorrectElement(element) && element == elementWindow.TheElement())
            elementWindow.UpdateElementData(element);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error updating element parameters"), &e);
    }
}

void TQVMain::CompareDates()
{
    const TDateTime now = Now();
    const TDateTime last = FDatabase->KNOFileDate;
    if (now < last - 0.5 || now > last + 10)
        PostWindowMessage(this, WM_QV_DATEWARNING);
}

void TQVMain::DateWarning()
{
    if (IsSimplified() || !FDatabase->Opened())
        return;
    try {
        const TDateTime now = Now();
        const TDateTime last = FDatabase->KNOFileDate;
        QString first;
        if (now < last)
            first = QStringLiteral("Warning! Date changed in the system!");
        else if (now > last + 10)
            first = QStringLiteral("Warning! This collection has not been used for ") + QString::number(Round(now - last))
                    + QStringLiteral(" days!") + QStringLiteral("\r\n") + QStringLiteral("Collection name: ")
                    + FDatabase->DatabaseName;
        const QString text = first + QStringLiteral("\r\n") + QStringLiteral("Current date: ")
                             + FormatDateTime(QStringLiteral("mmm d, yyyy, ddd, hh:nn"), now) + QStringLiteral("\r\n")
                             + QStringLiteral("Last used: ")
                             + FormatDateTime(QStringLiteral("ddd, mmm d, yyyy , tt"), last) + QStringLiteral("\r\n")
                             + QStringLiteral("Continue?");
        SafeProcessMessages(kmKeyboard | kmMouse | kmUser);
        Services().ElementWindow().BringToFront();
        if (AskYesNoCancel(text) != mrYes)
            HaltProgram();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error detecting date change"), &e);
    }
}

void TQVMain::ImportTransfer()
{
    // The transfer of elements between collections comes with the collection
    // text import.
}

void TQVMain::SetLevel(int level)
{
    if (level < levBeginner || level > levProfessional || level == QuorvalenLevel())
        return;
    try {
        SetQuorvalenLevel(TQuorvalenLevel(level));
        SetAccessMode();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set level"), &e);
    }
}
