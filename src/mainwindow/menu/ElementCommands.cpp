// The main window's commands on the element window whose handlers decide
// something themselves: the Esc chain, going to an element by number, adding
// components, the guarded reading keys, the edit-first entries and the menus
// that pop up elsewhere.
#include "components/TranslationEditor.h"
#include "contents/BrowserWindow.h"
#include "contents/browser/Browser.h"
#include "contents/Contents.h"
#include "database/seams/ContentsServices.h"
#include "core/Fonts.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/dialogs/InputDialogs.h"
#include "core/text/DateText.h"
#include "database/Database.h"
#include "database/elements/ElementEnums.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/menu/ElementTarget.h"
#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/startup/StartupWindows.h"
#include "registries/lexicon/AddPronunciation.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QStyle>
#include <QToolBar>

namespace {

void enableEntry(TMainMenu *menu, const char *name, bool enabled)
{
    if (QAction *item = menu ? menu->Item(QLatin1String(name)) : nullptr)
        item->setEnabled(enabled);
}

int typeBits(std::initializer_list<TComponentType> types)
{
    // Each type sets the bit of its own enum value: the values 1 and 3 give 2 + 8 = 10. A type
    // named twice changes nothing, and the values must be below 31 to fit an int.
    int bits = 0;
    for (TComponentType t : types)
        bits |= 1 << t;
    return bits;
}

} // namespace

// ---- The Esc chain ----

void TQVMain::Escape()
{
    TElementTarget &target = ElementTarget();
    try {
        // One press of Esc ends at the first step that has something to close. A find dialog that
        // was showing uses up the key, and the element window just gets the focus back.
        if (ContentsServices().HideFindDialog()) {
            target.SetDefaultFocus();
            return;
        }
        BringElementWindowUp();
        // Closing the title editor uses up the key as well. Hiding the translation editor does
        // not: the element's own Esc handling follows in any case.
        if (target.CloseTitleEditor())
            return;
        HideTranslationEditor();
        target.Escape();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error processing Esc code"), &e);
    }
}

void TQVMain::BringElementWindowUp()
{
    try {
        TElementTarget &target = ElementTarget();
        // A window that is already active is left alone.
        if (!target.IsActiveWindow())
            target.BringToFront();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error bringing windows to front"), &e);
    }
}

// ---- Go to element ----

int TQVMain::GetElementNoDlg(int Current)
{
    try {
        if (!FDatabase || !FDatabase->Opened())
            return 0;
        const int count = FDatabase->ItemInfoSize();
        QString proposed = QString::number(Current);
        // The question is repeated until the answer is in range, the user cancels or the element
        // turns out to be deleted. Callers see the last two as 0, which is never a valid element
        // number.
        for (;;) {
            QString answer = proposed;
            const bool ok = InputTextDefault(QStringLiteral("Element number"),
                                             QStringLiteral("Element number [1..%1]").arg(count), answer);
            const int64_t number = ParseIntLoose(answer);
            // If the clipboard holds exactly the text of the answer, it gets a leading "#": "123"
            // becomes "#123". Text that already starts with "#" is not marked twice. This comes
            // before the test for Cancel, so it applies to a cancelled answer too.
            if (number != 0 && !answer.startsWith(QLatin1Char('#'))) {
                QClipboard *clipboard = QGuiApplication::clipboard();
                if (clipboard && clipboard->text() == answer)
                    clipboard->setText(QLatin1Char('#') + answer);
            }
            if (!ok)
                return 0;
            // The comparison is made in 64 bits, before the number is narrowed to int, so a very
            // large entry cannot wrap into the valid range. With 50 elements an answer of 80
            // brings the question back with 80 proposed.
            if (number < 1 || number > count) {
                proposed = QString::number(number);
                continue;
            }
            if (FDatabase->IsDeleted(int(number))) {
                InfoMsg(QStringLiteral("Element #%1 has been deleted").arg(number));
                return 0;
            }
            return int(number);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error processing element number"), &e);
    }
    return 0;
}

void TQVMain::MIGoToClick()
{
    TElementTarget &target = ElementTarget();
    // With no element chosen the focus goes back to the element window, since the dialog had taken
    // it.
    if (const int element = GetElementNoDlg(target.TheElement()); element != 0)
        target.NewElement(element);
    else
        target.SetDefaultFocus();
}

// ---- Adding components ----

void TQVMain::AddComponentCommand(TComponentType type, TDisplayState state, double fraction)
{
    ElementTarget().AddComponent(type, state, fraction);
}

void TQVMain::ComposeComponent(TComponentType type, double fraction)
{
    ElementTarget().AddComponentExt(type, stDrag, ctTile, fraction);
}

// ---- Forwarding ----

void TQVMain::ElementOperation(const QString &operation, bool toFront)
{
    TElementTarget &target = ElementTarget();
    if (!target.Exists())
        return;
    // The operation is looked up by its name in a string, so the compiler cannot catch a misspelt
    // one.
    target.Run(operation);
    if (toFront)
        target.BringToFront();
}

// ---- Edit text ----

void TQVMain::EditFirstText(QChar Key)
{
    TElementTarget &target = ElementTarget();
    target.BringToFront();
    target.EditFirst(Key);
}

void TQVMain::Title1Click()
{
    TElementTarget &target = ElementTarget();
    auto *contents = qobject_cast<TContents *>(StartupWindows().Contents.data());
    // When the command comes from the contents window, the element selected there is shown first,
    // so that its title is the one edited. The test must come before BringToFront, which changes
    // the active window.
    if (contents && QApplication::activeWindow() == contents)
        if (const int element = contents->CurrentElementNo(); element > 0)
            target.NewElement(element);
    target.BringToFront();
    target.Run(QStringLiteral("MITitleClick"));
}

void TQVMain::MIEditTextClick()
{
    TElementTarget &target = ElementTarget();
    TMainMenu *menu = TheMainMenu();
    enableEntry(menu, "MIAddPronunciation", FDatabase && FDatabase->Opened() && FDatabase->PhoneticRegistry != nullptr);
    // The types differ on purpose between the entries: spelling components count among the
    // questions but not the answers, and the last entry counts sounds too.
    enableEntry(menu, "MIEditFirstQ", target.HasQuestions(typeBits({ctText, ctSpell, ctRTF, ctHTM})));
    enableEntry(menu, "MIEditFirstA", target.HasAnswers(typeBits({ctText, ctRTF, ctHTM})));
    enableEntry(menu, "MIEditTexts", target.CountTexts({ctText, ctSpell, ctSound, ctRTF, ctHTM}) > 0);
}

void TQVMain::MIAddPronunciationClick()
{
    QString word, transcription;
    AddPronunciation(word, transcription);
}

void TQVMain::ChooseRTFHighlighterFont()
{
    if (!FDatabase || !FDatabase->Opened())
        return;
    // The dialog works on a copy, so cancelling it leaves the highlighter font unchanged.
    TFont font = FDatabase->HighlighterFont;
    if (ChooseFont(font))
        FDatabase->HighlighterFont = font;
}

// ---- Guarded reading keys ----

void TQVMain::Cloze1Click()
{
    TElementTarget &target = ElementTarget();
    // The component number is used as an index below, so it must be known to be valid first.
    if (!target.Exists() || !target.ValidCurrentComponent())
        return;
    const int n = target.CurrentComponent();
    const TComponentType type = target.ComponentType(n);
    // The key acts on text, RTF or HTML that is being edited; in other cases it does nothing and
    // gives no message.
    if ((type == ctText || type == ctRTF || type == ctHTM) && target.ComponentState(n) == stEdit)
        target.GenerateClozeDeletion(true, false);
}

void TQVMain::Reference1Click()
{
    TElementTarget &target = ElementTarget();
    if (!target.Exists() || !target.ValidCurrentComponent())
        return;
    const int n = target.CurrentComponent();
    if (target.ComponentType(n) == ctHTM && target.ComponentState(n) == stEdit)
        target.Run(QStringLiteral("MISelectReferenceClick"));
}

void TQVMain::MIInsertHRClick()
{
    TElementTarget &target = ElementTarget();
    if (!target.Exists())
        return;
    const int n = target.CurrentComponent();
    // Unlike the two keys above, this command tells the user why it cannot act.
    if (n == 0 || !target.ValidCurrentComponent()) {
        InfoMsg(QStringLiteral("No component selected"));
        return;
    }
    if (target.ComponentType(n) != ctHTM) {
        InfoMsg(QStringLiteral("Only HTML components support horizontal lines"));
        return;
    }
    // A component that is merely displayed is switched to editing first, because the line is put
    // in at the selection of its editor.
    if (target.ComponentState(n) != stEdit)
        target.SetComponentState(n, stEdit);
    target.ReplaceSelection(n, QStringLiteral("<hr>"));
}

void TQVMain::MIProcessImageOptionsClick()
{
    TElementTarget &target = ElementTarget();
    if (!target.Exists())
        return;
    const int n = target.FirstImageComponent();
    if (n == 0) {
        InfoMsg(QStringLiteral("No images to process"));
        target.SetDefaultFocus();
        return;
    }
    // Run gets just the name of a command and no component, so the image has to be made the
    // current component beforehand.
    target.MakeCurrent(n);
    target.Run(QStringLiteral("MIZoomOptionsClick"));
}

void TQVMain::Plaintext1Click()
{
    // The command may close the window that is active now. The QPointer then becomes null, and the
    // attempt to bring that window back is skipped.
    QPointer<QWidget> active = QApplication::activeWindow();
    ElementTarget().Run(QStringLiteral("MIPlainTextClick"));
    if (active) {
        active->raise();
        active->activateWindow();
    }
}

void TQVMain::Component1Click()
{
    // Tab is the element window's only while it is the active window; else
    // the entry stays disabled and the key moves the focus as usual.
    enableEntry(TheMainMenu(), "Nextcomponent1", ElementTarget().IsActiveWindow());
}

void TQVMain::Nextcomponent1Click()
{
    // Tested again because the state that Component1Click gave the entry may be out of date.
    // MINextComponentClick has no such test: it brings the element window to the front itself.
    if (ElementTarget().IsActiveWindow())
        MINextComponentClick();
}

void TQVMain::MINextComponentClick()
{
    TElementTarget &target = ElementTarget();
    if (!target.Exists())
        return;
    target.BringToFront();
    target.Run(QStringLiteral("SelectNextComponent"));
}

void TQVMain::ActAddTaskExecute()
{
    TElementTarget &target = ElementTarget();
    if (!target.Exists())
        return;
    target.BringToFront();
    // A cancelled task is taken back by deleting the element; with any other result it stays.
    if (target.AddNewTask() == TElementTarget::taCancelled)
        target.DeleteElementExt(false);
}

void TQVMain::MIEMailCatClick()
{
    TElementTarget &target = ElementTarget();
    if (!target.Exists())
        return;
    // Only a pasted mail is scheduled: else the shown element would be.
    if (target.AddNewEMail())
        target.ScheduleInInterval(1);
}

void TQVMain::MIAddArticleClick()
{
    ElementOperation(QStringLiteral("PasteArticle"), false);
}

// ---- Menus popping up on other windows ----

void TQVMain::PopUpElementMenu()
{
    ElementTarget().PopUpElementMenu();
}

void TQVMain::MIComponentMenuClick()
{
    TElementTarget &target = ElementTarget();
    if (!target.Exists())
        return;
    target.OpenComponentMenu(target.CurrentComponent());
    target.BringToFront();
}

void TQVMain::MIContentsMenuClick()
{
    auto *contents = qobject_cast<TContents *>(StartupWindows().Contents.data());
    if (!contents)
        return;
    // The window is brought up first, and the menu is then placed by the window's position on the
    // screen.
    contents->BringToFront(true);
    if (!contents->PopupMenu1)
        return;
    const int titleBar = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int bar = contents->TopBar ? contents->TopBar->height() : 0;
    // The menu opens at the left edge, below the bars: with a title bar of 30 pixels and a top bar
    // of 40 it starts 70 pixels down. A missing top bar counts as 0.
    contents->PopupMenu1->popup(contents->mapToGlobal(QPoint(0, 0)) + QPoint(0, titleBar + bar));
}

void TQVMain::MIRegistryMenuClick()
{
    if (!RegistryWindows().Active)
        ShowFirstRegistryWindow();
    // Read again, since showing a window may have made it the active one. If there is still none,
    // the loop takes the first registry window that exists, in the order of the types.
    TRegistryForm *form = RegistryWindows().Active;
    if (!form) {
        for (int type = 0; type < RegistryTypeCount && !form; ++type)
            form = RegistryWindowOf(type);
        if (!form)
            return;
    }
    form->ShowRegistry();
    form->PopUpButtonClick();
}

void TQVMain::MIBrowserMenuClick()
{
    if (!ActiveBrowser())
        ShowFirstBrowser();
    // ShowFirstBrowser activates the browser it shows, so the second look can find one. With no
    // browser open at all, the command ends here.
    TBrowserWindow *browser = ActiveBrowser();
    if (!browser)
        return;
    browser->ShowBrowser();
    browser->MenuButtonClick();
}

void TQVMain::PathListButtonClick()
{
    TElementTarget &target = ElementTarget();
    QWidget *ancestors = StartupWindows().Ancestors;
    if (!ancestors)
        return;
    // The list is filled before the window appears. showNormal brings it back from a minimised
    // state, and the element window is raised last so that it ends up in front.
    ContentsServices().ShowAncestors(target.TheElement(), false);
    ancestors->showNormal();
    ancestors->show();
    ancestors->raise();
    target.BringToFront();
}

void TQVMain::CompMenu2Click()
{
    TElementTarget &target = ElementTarget();
    // The hint is meant for an element that has no components yet; with at least one the click
    // does nothing.
    if (!target.Exists() || target.ComponentCount() > 0)
        return;
    const QPoint mouse = QCursor::pos();
    // The hint opens 20 pixels up and to the left of the pointer: a click at 300, 200 puts it at
    // 280, 180.
    ShowInfoAt(mouse.x() - 20, mouse.y() - 20, QStringLiteral("Use Edit : Add components to add texts, pictures, sounds, etc."));
}
