// Commands that transform whole texts of the element: filtering RTF and HTML
// code, making formatted texts plain, re-parsing tags typed as text, cleaning
// leading markup, choosing the title, and new articles from texts or files.
#include "elementwindow/ElWind.h"
#include "elementwindow/TitleEditor.h"

#include "components/web/Web.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/InputDialogs.h"
#include "core/files/Files.h"
#include "core/files/FileCopy.h"
#include "core/rtf/RtfFilter.h"
#include "core/text/HtmlText.h"
#include "core/text/StrUtils.h"
#include "core/WindowMessages.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "elementwindow/ElWindForm.h"
#include "elementwindow/editing/TextRules.h"
#include "memory/older/OlderServices.h"
#include "planning/Tasklist.h"
#include "platform/EventHold.h"
#include "registries/references/ReferenceFormat.h"
#include "registries/text/TextRegistry.h"
#include "registries/text/TextFormats.h"

#include <QApplication>
#include <QFileInfo>

// Holds the last answer about filtering imported HTML files. AddHTMLArticle reads it to word the
// next question and then overwrites it with the new answer, so a choice carries over to later
// imports while the program runs.
bool FilterHTMLImports = false;

namespace {

// Two format codes count as text without markup. ConvertToPlainText uses this to tell the user
// that nothing needs converting.
bool isPlainFormat(int format)
{
    return format == fmtPlain || format == fmtTXT;
}

} // namespace

// Picks a component, saves its editor and then branches on the stored format of the text, not on
// the component type alone. RTF goes to FilterRTF and HTML or mail to FilterHTMLComponent. Text in
// a component of another type gets a message, and the remaining formats are left alone.
void TElWind::MIFilterClick()
{
    try {
        if (!ComponentData)
            return;
        int c = TheCurrentComponent;
        // A current component that is neither RTF nor HTML is replaced by the first HTML one. An
        // RTF component is therefore filtered only when it is the current one.
        if (!validComponent(c) || (GetType(c) != ctRTF && GetType(c) != ctHTM)) {
            c = GetFirstComponent(1, {ctHTM});
            if (c == 0)
                return;
            TheCurrentComponent = uint8_t(c);
        }
        // Filter requests still queued are dropped, one beep each.
        {
            // The hold lives only in this block, so it ends before the filtering below starts.
            // Events for other receivers or with other message numbers pass through.
            TEventHold hold(ecUser, 0, [this](QObject *receiver, QEvent *event, unsigned) {
                auto *message = dynamic_cast<TWindowMessage *>(event);
                if (receiver == FForm && message && message->Number() == WM_QV_FILTERHTML) {
                    QApplication::beep();
                    return THoldAction::Discard;
                }
                return THoldAction::Pass;
            });
            QCoreApplication::sendPostedEvents(FForm, QEvent::User + WM_QV_FILTERHTML);
        }
        // The filters work on stored texts and files, so text still in an editor has to be saved
        // first or it would be missing from the filtered result.
        SaveEditors();
        const int format = ComponentData->GetFormat(c);
        if (format == fmtRTF) {
            if (GetType(c) == ctRTF)
                FilterRTF(c);
            else
                InfoMsg(QStringLiteral("Cannot filter RTF texts in non-RTF components"));
        } else if (format == fmtHTM || format == fmtEML) {
            if (GetType(c) == ctHTM)
                FilterHTMLComponent(c);
            else
                InfoMsg(QStringLiteral("Cannot filter HTML texts in non-HTML components"));
        }
        SetDefaultFocus();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot filter the source file"), e);
    }
}

// Works on a temporary copy: the registry member is extracted to a file, filtered there and
// integrated back under the same item. The component is then reloaded, and its display state and
// selection are put back. Nothing is changed if the item is missing, its format is not RTF, the
// options dialog is declined or the extraction fails.
void TElWind::FilterRTF(int CompNo)
{
    try {
        TDatabase *db = Database();
        TTextRegistry *texts = db ? db->TextRegistryExt() : nullptr;
        int item = ComponentData->GetTextItem(CompNo);
        if (!texts || item <= 0 || texts->GetFormat(item) != fmtRTF)
            return;
        // State and selection are read before the reload further down, which is why they are
        // restored only after it.
        const TDisplayState state = ComponentData->GetState(CompNo);
        int selStart = 0, selLength = 0;
        GetTextSelection(CompNo, selStart, selLength);
        if (!ChooseRTFFilterOptions())
            return;
        // The name joins element and component numbers: component 2 of element 15 gives 15-2.rtf
        // in the temporary folder.
        const QString file = db->GetTempPath() + QLatin1Char('/') + QString::number(FTheElement) + QLatin1Char('-')
                             + QString::number(CompNo) + QStringLiteral(".rtf");
        if (!texts->ExtractTempRTFFile(QString(), texts->SlotFromPosition(item), texts->GetSlotData(item), file))
            return;
        const int64_t before = GetFileSize(file);
        // The copy keeps the text as it was before filtering. It has to be made before
        // FilterTextFile, which changes the file in place, and its name is the same for every
        // element.
        CopyFileChecked(file, db->GetTempPath() + QStringLiteral("/unfiltered.rtf"));
        FilterTextFile(file, 1);
        const int64_t after = GetFileSize(file);
        texts->IntegrateRTFFile(item, file, false);
        DeleteFileSafe(file);
        ReloadComponentObject(CompNo);
        SetState(CompNo, state);
        SetTextSelection(CompNo, selStart, selLength);
        // The size message depends on the D option and is left out when the file grew. For
        // example, 5000 bytes before and 4200 after reports 800, while equal sizes report 0.
        if (RTFFilterOptions.contains(QLatin1Char('D')) && after <= before)
            InfoMsg(QStringLiteral("File size reduced by ") + QString::number(before - after) + QStringLiteral(" bytes"));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error filtering RTF file"), e);
    }
}

// Offers the Wikipedia cleanup first, and only when nothing is selected and the source holds the
// marker phrase. Otherwise, or when that offer is declined, the general filter options are asked
// for and ApplyHTMLFilter does the work on the selection or on the whole text.
void TElWind::FilterHTMLComponent(int CompNo)
{
    try {
        TWeb *web = Web(CompNo);
        if (!web)
            return;
        const TDisplayState state = ComponentData->GetState(CompNo);
        int selStart = 0, selLength = 0;
        // A selection is read only in edit state. In any other state the length stays 0, so the
        // whole text is filtered.
        if (state == stEdit)
            web->GetSelection(selStart, selLength);
        const QString source = web->SourceText(false);
        if (selLength == 0 && source.contains(QStringLiteral("Wikipedia, the free encyclopedia"))
            && AskYesNo(QStringLiteral("Apply Wikipedia filter?")) == mrYes) {
            // The cleaned text is put in through the editor: edit state first, then the new
            // source, then the modified mark, so that SaveEditors has a change to store. The
            // earlier state is set again at the end.
            SetState(CompNo, stEdit);
            web->SetHTMLText(Services().Exchange().CleanWikipediaHTML(source));
            web->Modified = true;
            SaveEditors();
        } else {
            if (!Services().Exchange().ChooseHTMLFilterOptions()) {
                SetDefaultFocus();
                return;
            }
            ApplyHTMLFilter(CompNo, selLength > 0);
        }
        SetState(CompNo, state);
        if (state == stEdit)
            web->SetSelection(selStart, selLength);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error filtering HTML file"), e);
    }
}

// Has two separate paths. A selection is filtered inside the live editor, while a whole text is
// filtered in its registry file and then reloaded. For the second path the caller must have saved
// the editor, since the file is what gets read.
void TElWind::ApplyHTMLFilter(int CompNo, bool SelectionOnly)
{
    try {
        TWeb *web = Web(CompNo);
        if (SelectionOnly) {
            if (!web)
                return;
            QString filtered;
            Services().Exchange().FilterHTML(web->GetHTMLSelection(), Services().Exchange().HTMLFilterOptions(),
                                             filtered);
            web->ReplaceSelection(filtered);
            return;
        }
        TRegistry *reg = ComponentData->GetPrimaryRegistry(CompNo);
        int item = ComponentData->GetTextItem(CompNo);
        if (!reg || item <= 0)
            return;
        // A member without a file on disk is skipped silently, because the whole-text filter needs
        // a file to rewrite.
        const QString file = reg->FilenameFromPosition(item);
        if (file.isEmpty() || !QFileInfo::exists(file))
            return;
        FilterTextFile(file, 2, Services().Exchange().HTMLFilterOptions());
        ReloadComponentObject(CompNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot filter HTML text"), e);
    }
}

// Handles text, RTF and HTML components and ignores other types. With Confirm set, a text that is
// already plain only produces a message, and a formatted one is previewed before anything changes.
// Without Confirm the conversion runs with no questions.
void TElWind::ConvertToPlainText(int CompNo, bool Confirm)
{
    if (!validComponent(CompNo))
        return;
    const TComponentType t = GetType(CompNo);
    if (t != ctText && t != ctRTF && t != ctHTM)
        return;
    TDatabase *db = Database();
    TTextRegistry *texts = db ? db->TextRegistryExt() : nullptr;
    if (!texts)
        return;
    int item = ComponentData->GetTextItem(CompNo);
    // A component with no registry item counts as plain, so with Confirm set it ends at the
    // message below.
    const int format = item > 0 ? texts->GetFormat(item) : int(fmtPlain);
    // Mail in an HTML component is turned into HTML instead of plain text, and this happens
    // without a question even when Confirm is set.
    if (t == ctHTM && format == fmtEML) {
        if (SaveMailAsHTML(CompNo))
            InfoMsg(QStringLiteral("EML text converted to HTML"));
        return;
    }
    ComponentData->ClearReadPoint();
    SaveEditors();
    QString text = t == ctHTM ? ComponentData->GetText(CompNo) : texts->GetName(item);
    if (isPlainFormat(format) && Confirm) {
        InfoMsg(QStringLiteral("This text contains no formatting:\r\n\r\n\"") + text + QLatin1Char('"'));
        return;
    }
    text = StripReferences(text);
    // The preview is flattened to one line and cut to 540 characters, to keep the question short
    // for long texts. Any answer but yes leaves the text as it is.
    if (Confirm
        && AskYesNoCancel(QStringLiteral("Convert formatted text to plain text?\r\n")
                          + OneLineText(HTMLToPlainText(text)).left(540))
               != mrYes)
        return;
    BringToFront();
    SetState(CompNo, stDisplay);
    if (item > 0)
        texts->MakeSimpleText(item);
    // HTML is converted from the text read before MakeSimpleText ran. The other types read the
    // registry again, so they get the text as that call left it.
    SetPlainText(CompNo, t == ctHTM ? HTMLToPlainText(text) : texts->GetName(item));
    SetDefaultFocus();
}

// Uses the current component if its type can be converted, otherwise the first text component that
// is not empty, and makes that one current. An element without such a text is left untouched.
void TElWind::MIPlainTextClick()
{
    if (!ComponentData)
        return;
    int c = TheCurrentComponent;
    const TComponentType t = validComponent(c) ? GetType(c) : ctNone;
    if (t != ctText && t != ctRTF && t != ctHTM) {
        c = 0;
        for (int i = 1; i <= ComponentNo() && c == 0; ++i)
            if (IsText(i) && !ComponentData->GetText(i).isEmpty())
                c = i;
        if (c == 0)
            return;
        TheCurrentComponent = uint8_t(c);
    }
    ConvertToPlainText(c, true);
}

// Acts differently on an HTML component being edited: there it works on the selection and the
// start of the text instead of converting everything. In the other cases it hands the component to
// ConvertToPlainText with confirmation.
void TElWind::PlainTextBtnClick()
{
    if (!ComponentData)
        return;
    int c = TheCurrentComponent;
    if (!validComponent(c) || !IsText(c))
        c = GetFirstComponent(1, {ctText, ctSpell, ctSound, ctRTF, ctHTM});
    if (c == 0) {
        InfoMsg(QStringLiteral("There are not text components to remove formatting from"));
        return;
    }
    if (GetType(c) == ctHTM && ComponentData->GetState(c) == stEdit) {
        if (TWeb *web = Web(c)) {
            int start = 0, length = 0;
            // Both tests use the position read here, before parsing changes the text. A caret at 0
            // with nothing selected only cleans the start, a selection from 0 does both steps, and
            // a selection from 12 is only parsed.
            web->GetSelection(start, length);
            if (length > 0)
                ParseHTMLSelection(c);
            if (start == 0)
                CleanLeadHTML(c);
        }
        return;
    }
    ConvertToPlainText(c, true);
}

// Parsing needs a live selection, so the command does nothing unless the current component is HTML
// and in edit state.
void TElWind::MIParseHTMLClick()
{
    const int c = TheCurrentComponent;
    if (validComponent(c) && GetType(c) == ctHTM && ComponentData->GetState(c) == stEdit)
        ParseHTMLSelection(c);
}

void TElWind::ParseHTMLSelection(int CompNo)
{
    TWeb *web = Web(CompNo);
    if (!web)
        return;
    int start = 0, length = 0;
    web->GetSelection(start, length);
    if (start == 0) {
        web->SetSelection(0, 0);
        QString s = web->GetHTMLSelection();
        s.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        QString d = web->SourceText(false);
        if (d.startsWith(QStringLiteral("<P>"), Qt::CaseInsensitive)) {
            d.remove(0, 3);
            if (s.startsWith(QStringLiteral("<P>"), Qt::CaseInsensitive))
                s.remove(0, 3);
        }
        QString prefix;
        TakeCommonPrefix(s, d, prefix);
        d = HTMLToPlainText(s) + d;
        web->SetHTMLText(d);
        web->Modified = true;
        SetState(CompNo, stDisplay);
        SetState(CompNo, stEdit);
        web->SetSelection(start, length);
        return;
    }
    // The selected text is put back as HTML source, so tags that were visible as typed characters
    // become markup.
    web->ReplaceSelection(web->SelText());
}

void TElWind::MICleanleadHTMLClick()
{
    if (!ComponentData)
        return;
    const int c = GetFirstComponent(validComponent(TheCurrentComponent) ? TheCurrentComponent : 1, {ctHTM});
    if (c != 0)
        CleanLeadHTML(c);
}

// Switches the component to edit state, rewrites its source through CleanLeadHTMLText and marks
// the change. The selection is read after entering edit state and put back last, because the steps
// between replace the text and change the state.
void TElWind::CleanLeadHTML(int CompNo)
{
    SetState(CompNo, stEdit);
    TWeb *web = Web(CompNo);
    if (!web)
        return;
    int start = 0, length = 0;
    web->GetSelection(start, length);
    web->SetHTMLText(CleanLeadHTMLText(web->SourceText(false)));
    web->Modified = true;
    SetState(CompNo, stDisplay);
    SetState(CompNo, stEdit);
    web->SetSelection(start, length);
    SetModified(ModifyFlags(modSource));
}

// Compares the window caption with texts taken from the element and asks only when there is
// something to choose between. A chosen text goes straight to NewTitle, while editing opens the
// title editor.
void TElWind::ChooseTitle()
{
    // Saving first lets the titles below reflect what was just typed.
    SaveEditors();
    int titleComp = TitleComponent;
    const QString F = OneLineText(TitleText(false, titleComp));
    int current = TheCurrentComponent;
    QString C = OneLineText(TitleText(false, current));
    int first = 1;
    const QString T1 = OneLineText(TitleText(false, first));
    const QString caption = WindowCaption();
    auto editTitle = [this](const QString &title) { OpenTitleEditor(FTheElement, title); };
    if (F.isEmpty() && C.isEmpty()) {
        editTitle(caption);
        return;
    }
    // When the candidates and the caption all agree there is nothing to choose, so the editor
    // opens at once.
    if (F == C && T1 == C && F == caption) {
        editTitle(F);
        return;
    }
    if (C == F)
        C = T1;
    // Closing the dialog without a choice leaves this empty, so no branch below matches and the
    // title stays.
    QString choice;
    ShowChoicesCentered(QStringLiteral("Which title should be used?"),
                        {QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("C")}, choice,
                        {QStringLiteral("&Edit current title: ") + caption, QStringLiteral("Use &first text: ") + F,
                         QStringLiteral("Use &current text: ") + C});
    if (choice == QStringLiteral("E")) {
        TitleComponent = 0;
        editTitle(caption);
    } else if (choice == QStringLiteral("F")) {
        TitleComponent = TheCurrentComponent;
        NewTitle(F);
    } else if (choice == QStringLiteral("C")) {
        TitleComponent = TheCurrentComponent;
        NewTitle(C);
    }
}

// Creates the element first and then fills component 1, from an imported file when Mode is 1 and
// from Text otherwise. The title, the optional task and the A-factor follow, since they depend on
// the content. Returns false if no element with a leading HTML component results or the import
// yields no member.
bool TElWind::AddHTMLArticle(int Mode, int Where, const QString &Text, TElementType EType)
{
    TDatabase *db = Database();
    if (!db)
        return false;
    // A new element of the type at the import place, in the web layout.
    const int element = AddHTMLNote(Where, EType);
    if (element <= 0 || ComponentNo() < 1 || GetType(1) != ctHTM)
        return false;
    int L = 1000;
    if (Mode == 1) {
        // The question is worded so that yes keeps the previous choice: with filtering on it asks
        // to apply the filter, with filtering off it asks to skip it. Any other answer reverses
        // the setting.
        if (FilterHTMLImports)
            FilterHTMLImports = AskYesNo(QStringLiteral("File import: Apply HTML filter?")) == mrYes;
        else
            FilterHTMLImports =
                AskYesNo(QStringLiteral("File import: Skip HTML filtering to retain the orignal format?")) != mrYes;
        const int member = ImportComponentFile(1, false, false);
        if (member == 0)
            return false;
        if (FilterHTMLImports)
            ApplyHTMLFilter(1, false);
        int p = member;
        // L is the length of the imported text and feeds both the task value and the A-factor.
        // Text passed in directly keeps the preset 1000.
        L = int(db->TextRegistry->GetName(p).size());
    } else {
        SetState(1, stEdit);
        if (TWeb *web = Web(1)) {
            web->SetHTMLText(Text);
            // Loading is waited for before the text is marked and saved, so that the save does not
            // meet a half-loaded document.
            web->WaitLoad(false);
            web->Modified = true;
        }
        SaveEditors();
        SaveComponents();
    }
    QString title = HTMLToPlainText(Mode == 1 ? ComponentData->GetText(1) : Text);
    title = OneLineText(title);
    // Without a tasklist a task request still yields the article, only with no task attached.
    if (EType == etTask && db->Tasklist) {
        // The article to read becomes a task of the current tasklist, its
        // time by its length; the user completes it in the parameters dialog.
        const int task = db->Tasklist->AddTask(TNewTask{element, 1, L / 1000.0, title});
        db->SetTaskData(element, task, CurrentTasklistNo);
        EditElementParametersExt();
        // The description is read back after the dialog because the user may have changed it
        // there. An empty one keeps the title taken from the text.
        if (const QString description = db->GetTaskDescription(CurrentTasklistNo, task).trimmed();
            !description.isEmpty())
            title = OneLineText(description);
    }
    // A text with no readable characters, such as one holding only pictures, still gets a title
    // that is not empty.
    if (title.isEmpty())
        title = QStringLiteral("-");
    NewTitle(title);
    db->SetAFactor(element, StartingAFactor(L));
    SetState(1, stDisplay);
    return true;
}
