// New topics from the clipboard (articles, e-mails) and notes, the web
// commands, and the element sent by mail: the texts, the attachments, a reply
// to the selection, a picture; every mail sent is noted in the comment.
#include "elementwindow/ElWind.h"

#include "components/VideoLinks.h"
#include "components/templates/ComponentTexts.h"
#include "components/web/Web.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/dialogs/InputDialogs.h"
#include "core/files/FileCopy.h"
#include "core/text/DateText.h"
#include "core/text/HtmlText.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "database/Database.h"
#include "database/elements/ElementEnums.h"
#include "elementwindow/MailRules.h"
#include "exchange/mail/MailSending.h"
#include "elementwindow/MailSeams.h"
#include "elementwindow/ElWindForm.h"
#include "components/editors/StylesheetEditor.h"
#include "core/ProcessValues.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/dialogs/FAQDlg.h"
#include "memory/older/OlderServices.h"
#include "registries/Registry.h"
#include "registries/references/ReferenceFormat.h"
#include "registries/text/TextRegistry.h"
#include "components/images/ImageFormats.h"

#include "core/InterfaceState.h"
#include "core/WindowMessages.h"
#include "core/text/NumberDateFormat.h"
#include "platform/EventHold.h"
#include "registries/text/TextFormats.h"

#include <QFile>
#include <QTextEdit>
#include <QFileInfo>

namespace {

// The component kinds whose content the commands below read as text. Callers still branch on
// ctHTM, which goes through HTMLToPlainTextOf, while the others are read with GetText.
bool isText(TComponentType t)
{
    return t == ctText || t == ctSpell || t == ctRTF || t == ctHTM;
}

} // namespace


// ---- New topics ----

// A new topic appended where the import mode says, shown; 0 when none was made.
static int appendTopic(TElWind &w, int Where)
{
    return w.AppendElementExt(etTopic, TImportMode(Where), false, true);
}

// Pastes into component 1 and reads the text back to choose the state: text is shown in display
// state, while a component without text is left open for editing. Both cases return true, so
// success does not mean that any text arrived.
bool TElWind::PasteIntoNewTopic(int Where)
{
    try {
        const TClipboardFormat kind = ClipboardContentKind();
        // With an element on the clipboard no topic is appended first, and Where plays no part.
        if (kind != fElement && appendTopic(*this, Where) == 0)
            return false;
        if (!ComponentData)
            return false;
        Paste(1);
        // The text is read back through the component data below, so the editors are saved first.
        SaveEditors();
        TDatabase *db = Database();
        const QString text = ComponentNo() >= 1 && isText(GetType(1))
                                 ? (GetType(1) == ctHTM ? HTMLToPlainTextOf(1) : ComponentData->GetText(1))
                                 : QString();
        if (!text.trimmed().isEmpty()) {
            // Uses the length of the whole text, with the surrounding blanks that the test above
            // ignores.
            if (db)
                db->SetAFactor(FTheElement, StartingAFactor(int(text.size())));
            AdjustTitle();
            SetState(1, stDisplay);
            SetElementState(stDisplay);
        } else if (ComponentNo() >= 1) {
            SetState(1, stEdit);
            SetElementState(stEdit);
        }
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error pasting content"), &e);
        return false;
    }
}

void TElWind::PasteArticle()
{
    // Scheduling depends on success; otherwise the element that was current before the failed
    // paste could be rescheduled instead.
    if (PasteIntoNewTopic(imCurrentLeaf))
        ScheduleInInterval(1);
}

void TElWind::AddNote()
{
    if (appendTopic(*this, imCurrentLeaf) != 0)
        ScheduleInInterval(1);
}

bool TElWind::AddNewEMail(int Where)
{
    BringToFront();
    if (!PasteIntoNewTopic(Where) || ComponentNo() < 1)
        return false;
    // Done before the title is made, so that the title comes from the converted text.
    if (GetType(1) == ctRTF)
        ConvertToPlainText(1, false);
    QString title;
    // The method sets the element's title itself, so the string handed back is not needed here.
    SetEMailTitle(1, title);
    SetState(1, stDisplay);
    KillSelections();
    return true;
}

// Title is both an output and the new title of the element. An invalid component leaves it as the
// caller passed it, and so does an error raised before the title is made.
void TElWind::SetEMailTitle(int CompNo, QString &Title)
{
    try {
        if (!validComponent(CompNo))
            return;
        const QString text = GetType(CompNo) == ctHTM ? HTMLToPlainTextOf(CompNo) : ComponentData->GetText(CompNo);
        Title = EMailTitle(text);
        NewTitle(Title);
        TitleComponent = 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error generating e-mail tag"), &e);
    }
}

// The mail format belongs to the text registry item and not to the component, so a component
// without a registered text (item 0) is never a mail.
bool TElWind::IsEML(int CompNo)
{
    TDatabase *db = Database();
    if (!validComponent(CompNo) || !db || !db->TextRegistryExt())
        return false;
    const TComponentType t = GetType(CompNo);
    int item = ComponentData->GetTextItem(CompNo);
    return (t == ctText || t == ctRTF || t == ctHTM) && item > 0 && db->TextRegistryExt()->GetFormat(item) == fmtEML;
}

// True means that the component holds no mail format afterwards. A text that was not a mail gives
// true at once with nothing saved; a mail outside an HTML component gives false.
bool TElWind::SaveMailAsHTML(int CompNo)
{
    const bool mail = IsEML(CompNo);
    if (!mail || GetType(CompNo) != ctHTM)
        return !mail;
    TWeb *web = Web(CompNo);
    if (!web || ComponentData->IsExtrinsic(CompNo))
        return false;
    // The message's view is kept from being saved back; here it is saved on
    // purpose, as the page it shows.
    web->WaitLoad(false);
    // Marks the page as changed so that SaveEditor has something to store. The wait above comes
    // first, as a page still loading would be saved incomplete.
    web->Modified = true;
    SaveEditor(CompNo);
    SetState(CompNo, stDisplay);
    SaveComponents();
    ReloadComponentObject(CompNo);
    // The browser is looked up again because the reload may have replaced the object that web
    // points to.
    if (TWeb *page = Web(CompNo))
        page->WaitLoad(false);
    // Success is read from the registry format after the save, not assumed from the steps having
    // run.
    return !IsEML(CompNo);
}

// ---- Web commands ----

void TElWind::MIWebSearchClick()
{
    const auto trimmed = [](QString s) {
        TrimCharSet(s, TCharSet{u' ', u'+', u',', u'-', u'.', u';'}, true, true);
        return s;
    };
    int c = TheCurrentComponent;
    QString text = trimmed(GetSelectedTextExt(c, false));
    if (text.isEmpty() && ComponentData) {
        // Without a selection, the first non-empty text from the current component onwards is
        // offered; components before the current one are not tried. The cut to 2100 characters
        // comes before the trimming, so the offered text may be shorter.
        for (int n = validComponent(TheCurrentComponent) ? TheCurrentComponent : 1; n <= ComponentNo() && text.isEmpty(); ++n)
            if (isText(GetType(n)))
                text = trimmed((GetType(n) == ctHTM ? HTMLToPlainTextOf(n) : ComponentData->GetText(n)).left(2100));
    }
    if (InputTextDefault(QStringLiteral("Searching"), QStringLiteral("Searched text:"), text) && !text.isEmpty())
        WebSearchSelection(text);
    SetDefaultFocus();
}

// An RTF component is highlighted with a font chosen in the main window. Everything else goes to
// the style sheet editor, with style 0 when the current component is not HTML.
void TElWind::ChooseHighlighter()
{
    const int c = TheCurrentComponent;
    if (validComponent(c) && GetType(c) == ctRTF) {
        if (auto *main = dynamic_cast<TQVMain *>(MainForm()))
            main->ChooseRTFHighlighterFont();
        return;
    }
    int style = validComponent(c) && GetType(c) == ctHTM ? ComponentData->GetStyleItem(c) : 0;
    EditStyleSheet(style, QStringLiteral("Highlight"));
}

void TElWind::MIDownloadImagesClick()
{
    int c = TheCurrentComponent;
    // Falls back to the first HTML component when the current one is of another kind; with none in
    // the element the command ends silently.
    if (!validComponent(c) || GetType(c) != ctHTM)
        c = GetFirstComponent(1, {ctHTM});
    if (c == 0)
        return;
    MakeCurrent(c);
    ShowImageDownload(Web(c), c, ComponentFilename(c));
    SetDefaultFocus();
}

// ---- Mail ----

void TElWind::AddMailComment(const QString &Address, const QString &Subject, const QString &Text)
{
    // Errors are caught here so that a comment that cannot be written is not reported by SendEMail
    // as a failure to send.
    try {
        if (TDatabase *db = Database())
            db->AppendComment(FTheElement, MailComment(Now(), Address, Subject, Text));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding forward comment"), &e);
    }
}

// The address to confirm: the reference's sender, else its author, else the
// address found elsewhere (Found). False when the user cancelled or the
// address is not one plain address (reported).
static bool confirmAddress(TReference &Ref, const QString &Found, bool Ask, QString &Address)
{
    Address = !Ref.FromAddress.isEmpty() ? Ref.FromAddress : !Ref.Author.isEmpty() ? Ref.Author : Found;
    if (Ask && !InputTextDefault(QStringLiteral("Sending mail"), QStringLiteral("Address:"), Address))
        return false;
    Address = Address.trimmed();
    // Applies with or without the prompt. Without it, the first non-empty candidate must pass by
    // itself, since the next one is not tried.
    if (!IsPlainMailAddress(Address)) {
        ErrorMsg(QStringLiteral("Invalid e-mail address: ") + Address);
        return false;
    }
    // Kept in the reference because the callers use it further: SendEMail hands the same reference
    // to the mail code and the FAQ dialog.
    Ref.FromAddress = Address;
    return true;
}

// Settles the mail type in steps, then builds the text, confirms the address, sends and notes the
// mail. Type is only a request: a YouTube component, a missing text, the selection, a lack of
// files or the user's answers can each change it, so later code must test the local type.
void TElWind::SendEMail(uint8_t Type)
{
    TDatabase *db = Database();
    if (!db || !ComponentData || ComponentNo() == 0)
        return;
    try {
        TMailType type = TMailType(Type);
        SaveComponents();
        int c = validComponent(TheCurrentComponent) ? TheCurrentComponent : 1;
        // Overrides whatever was requested. The selection and file steps below are then skipped,
        // so selection, files and names stay empty.
        if (FirstYouTubeComponent() != 0)
            type = mailYouTube;
        // A reply needs a text to answer; spelling components do not count here, although their
        // texts do go into the body.
        if (type == mailResponse && CountComponentType({ctText, ctRTF, ctHTM}, false) == 0)
            type = mailElement;
        QString selection;
        if (type == mailElement || type == mailAttachment || type == mailResponse || type == mailFAQ) {
            selection = GetSelectedTextExt(c, type == mailFAQ);
            bool ask = false;
            type = MailTypeForSelection(type, int(selection.size()), ask);
            if (ask) {
                // Any answer but yes ends the command; it does not fall back to sending the whole
                // element.
                if (AskYesNo(QStringLiteral("Reply to the selected text?")) != mrYes)
                    return;
                type = mailResponse;
            }
            // One or two characters count as no selection. An FAQ answer then gets the word
            // Question, which is long enough to pass the test below.
            if (selection.size() < 3) {
                selection = type == mailFAQ ? QStringLiteral("Question") : QString();
            }
        }
        if (selection.size() >= 3)
            SetReadPoint();
        SetElementState(stDisplay);
        QStringList files, names;
        if (type == mailElement || type == mailAttachment) {
            // Only these two types collect files. For the others the list stays empty, so nothing
            // is attached and the footer lists no files.
            GetElementFiles(files, names);
            // An attachment mail with nothing to attach becomes an ordinary element mail.
            if (type == mailAttachment && files.isEmpty())
                type = mailElement;
        }
        if (type == mailElement && !files.isEmpty() && CountComponentType({ctHTM}, false) > 0) {
            // The question below is for elements with files and HTML but no plain text. A single
            // registered text in one of the two plain formats is enough to skip it.
            bool plainMember = false;
            for (int n = 1; n <= ComponentNo(); ++n)
                if (isText(GetType(n)) && ComponentData->GetTextItem(n) > 0 && db->TextRegistryExt()) {
                    int item = ComponentData->GetTextItem(n);
                    const int format = db->TextRegistryExt()->GetFormat(item);
                    plainMember = plainMember || format == fmtPlain || format == fmtTXT;
                }
            if (!plainMember) {
                const int answer = AskYesNoCancel(QStringLiteral("Include unformatted texts in the body of the message?"));
                if (answer == mrCancel)
                    return;
                // No switches to an attachment mail; yes keeps the element mail, and cancel has
                // already left the method.
                if (answer == mrNo)
                    type = mailAttachment;
            }
        }
        // The texts of the element, the question before its answer.
        QString questions, answers;
        for (int n = 1; n <= ComponentNo(); ++n) {
            if (!isText(GetType(n)))
                continue;
            const QString t = (GetType(n) == ctHTM ? HTMLToPlainTextOf(n) : ComponentData->GetText(n)).trimmed();
            if (t.isEmpty())
                continue;
            // Texts are joined with a line break only between them, so two questions A and B
            // become A, a break, B, with no break at either end.
            QString &into = IsAnswer(n) ? answers : questions;
            into += (into.isEmpty() ? QString() : QStringLiteral("\r\n")) + t;
        }
        // Labels appear only in element and question-answer mails that have answers. The question
        // 2+2 with the answer 4 is then sent under Question: and Answer: headings; in the other
        // types the 4 simply follows on the next line.
        QString body = questions;
        if ((type == mailElement || type == mailQA) && !answers.isEmpty())
            body = QStringLiteral("Question:\r\n") + questions + QStringLiteral("\r\n\r\nAnswer:\r\n") + answers;
        else if (!answers.isEmpty())
            body += QStringLiteral("\r\n") + answers;
        TReference ref = db->GetReferences(FTheElement);
        const QString subject = ref.Subject.isEmpty() ? WindowCaption() : ref.Subject;
        const QString footer = MailFooter(files.isEmpty() ? QString() : ListFilesWithSizes(files, names),
                                          Services().Collection().CollectionAuthor(), BuildReferenceHTML(ref, rmPlainMail));
        QString share;
        if (type == mailYouTube) {
            const int y = FirstYouTubeComponent();
            MakeYouTubeShareText(ComponentData->GetText(y), share);
        }
        const QString text = MailText(type, body, selection, QuoteReplies, share, footer);
        QString address;
        // An address found in the body is the last resort. An FAQ answer skips the prompt but not
        // the address check, and a refusal leaves before any reply state is set.
        if (!confirmAddress(ref, ExtractMailAddress(body), type != mailFAQ, address))
            return;
        const QString mailSubject = MailSubject(subject, db->DatabaseName, FTheElement);
        bool sent = false;
        // MarkMailFragment inserts whatever these hold, so leftovers are cleared first. A plain
        // reply therefore adds only the stamp after the fragment.
        MailQuestion.clear();
        MailAnswer.clear();
        MailReference() = ref;
        // A reply or an answer marks the answered fragment once it is sent.
        const bool reply = type == mailResponse || type == mailFAQ;
        // No return may be added between here and EndMailReply below, or the reply target would
        // stay set after the command.
        if (reply)
            SetMailReply(FForm, TheCurrentComponent, FTheElement);
        if (type == mailFAQ) {
            // The dialog answers the selected question under the element's
            // subject. The marking that its mail posts waits until the
            // question and answer are known: they go round the fragment.
            TEventHold marking(ecUser, 0, [this](QObject *receiver, QEvent *event, unsigned) {
                return receiver == FForm && event->type() == QEvent::Type(QEvent::User + WM_QV_MARKMAILFRAGMENT)
                           ? THoldAction::Keep
                           : THoldAction::Pass;
            });
            // The dialog works on a copy, so the changed subject and the returned question and
            // answer stay out of ref.
            TReference asked = ref;
            asked.Subject = subject;
            sent = ShowFAQResponse(selection, asked, FTheElement, DialogOwner());
            // Must stay inside this block: the hold on the marking event lasts only as long as the
            // object marking, and the handler needs both texts.
            MailQuestion = asked.Q;
            MailAnswer = asked.A;
        } else {
            sent = SendMail(ref.FromName, address, mailSubject, files, text);
        }
        if (reply)
            EndMailReply();
        // A mail that was not sent leaves no trace in the element's comment.
        if (sent)
            AddMailComment(address, mailSubject, text);
        BringToFront();
        SetDefaultFocus();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error sending e-mail"), &e);
    }
}

void TElWind::MIReplyToSelectionClick()
{
    int c = TheCurrentComponent;
    // Stops only an empty selection. One or two characters pass here, but SendEMail then drops
    // them as too short.
    if (GetSelectedTextExt(c, false).isEmpty())
        InfoMsg(QStringLiteral("No text selected"));
    else
        SendEMail(mailResponse);
}

void TElWind::MIEMailElementClick()
{
    if (!FForm || !FForm->MIMailQA)
        return;
    // Sends nothing: it updates which mail commands are available for the current element. The
    // question-answer mail needs both sides present, while the text mail needs a single text
    // component of any kind.
    FForm->MIMailQA->setEnabled(HasQuestions(0) && HasAnswers(0));
    FForm->MIMailTexts->setEnabled(CountComponentType({ctText, ctSpell, ctRTF, ctHTM}, false) > 0);
}

void TElWind::MISendPictureClick()
{
    TDatabase *db = Database();
    if (!db || !ComponentData)
        return;
    // A picture that is current wins over the first one in the element.
    int c = validComponent(TheCurrentComponent) && GetType(TheCurrentComponent) == ctImage ? TheCurrentComponent
                                                                                            : GetFirstImageComponent();
    if (c == 0) {
        InfoMsg(QStringLiteral("The element does not include pictures"));
        return;
    }
    QString source = ComponentFilename(c);
    if (TrimSet(c)) {
        const int answer = AskYesNoCancel(QStringLiteral("Send only the visible portion of the picture?"));
        if (answer == mrCancel)
            return;
        if (answer == mrYes) {
            double L = 0, T = 0, R = 0, B = 0;
            GetTrimPercent(c, L, T, R, B);
            // Once saved, the visible part takes the place of source, so the size, the limit
            // offered and the compression below refer to the cut-out and not to the full picture.
            const QString zoomed = db->GetTempPath() + QStringLiteral("/ZoomedPicture.jpg");
            if (SaveBitmapAsJPEG(TrimmedPicture(QImage(source), L, T, R, B), zoomed, 80))
                source = zoomed;
        }
    }
    const qint64 size = QFileInfo(source).size();
    // Rounds up to whole kilobytes so that the default limit covers the entire file: 2049 bytes
    // give 3072 / 1024 = 3.
    int maxKB = int((size + 1023) / 1024);
    if (!InputInteger(QStringLiteral("Maximum size of file to send (kB):"), maxKB, TMaxLimit(1e9), TMinLimit(1)))
        return;
    const QString base = db->GetTempPath() + QStringLiteral("/Quorvalen-") + QString::number(FTheElement);
    const QString picture = base + QStringLiteral(".jpg"), page = base + QStringLiteral(".htm");
    QString compression;
    if (PictureMustBeCompressed(size, maxKB)) {
        // CompressPicture works on a copy of the limit, so maxKB keeps what the user entered.
        int kb = maxKB, h = 0, w = 0;
        if (!Services().Media().CompressPicture(source, picture, kb, h, w)) {
            ErrorMsg(QStringLiteral("Cannot compress the picture"));
            return;
        }
        compression = CompressionText(size, QFileInfo(picture).size());
    } else {
        // QFile::copy refuses to overwrite, and the name depends only on the element number, so a
        // file left from an earlier mail would make the copy fail.
        QFile::remove(picture);
        if (!QFile::copy(source, picture)) {
            ErrorMsg(QStringLiteral("Cannot copy the picture"));
            return;
        }
    }
    int named = ComponentData->GetImageItem(c);
    // Without an image registry the file name, less its extension, serves as the picture's name.
    const QString name = db->ImageRegistry ? db->ImageRegistry->GetName(named) : QFileInfo(source).completeBaseName();
    const QString text = PictureMailText(name, Services().Collection().CollectionAuthor(), QFileInfo(picture).size(),
                                         compression, Now(), FileDateText(source), db->DatabaseName,
                                         Services().MainWindow().GetBuildString());
    TReference ref = db->GetReferences(FTheElement);
    QString address;
    // The element's own address is the default.
    if (confirmAddress(ref, GetElementEmailAddress(), true, address)) {
        const QString subject = QStringLiteral("Picture from Quorvalen: ") + ElementText(FTheElement);
        WritePictureDataFile(page, name, compression, 0, 0, QString(), QFileInfo(picture).size(), size,
                             FileDateText(source));
        if (SendMailWithAttachment(ref.FromName, address, subject, picture, text))
            AddMailComment(address, subject, text);
    }
    // Reached after a sent mail, a failed one and a refused address alike. The mail call must be
    // finished with the picture when it returns, as the file is gone after this.
    QFile::remove(picture);
    QFile::remove(page);
}

// Inserts Text right after the selection of the RTF or HTML component in the
// processed font of the kind, the selection left as it was; the length of the
// inserted text in positions (a line break counts one).
static int insertAfterSelection(TElWind &W, int CompNo, const QString &Text, int Kind)
{
    QString text = Text;
    // A line break takes one position in the editors but two characters in the text: a, CR, LF, b
    // has length 4 before the replacement and 3 after it. The positions below rely on the shorter
    // count.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const int length = int(text.size());
    if (QTextEdit *edit = W.GetType(CompNo) == ctRTF ? W.RichEdit(CompNo) : nullptr) {
        QTextCursor cursor = edit->textCursor();
        const int from = cursor.selectionStart(), to = cursor.selectionEnd();
        // Moving without an anchor collapses the selection; otherwise insertText would replace the
        // selected fragment.
        cursor.setPosition(to);
        cursor.insertText(text);
        cursor.setPosition(to);
        // Selects just the inserted text, since SetProcessedFont works on the editor's current
        // selection.
        cursor.setPosition(to + length, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
        W.SetProcessedFont(CompNo, Kind);
        // Puts the original selection back, so the next call inserts right behind the same
        // fragment again.
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
    } else if (TWeb *web = W.Web(CompNo)) {
        int start = 0, selected = 0;
        web->GetSelection(start, selected);
        // An empty selection at the end of the fragment turns the replacement into an insertion.
        web->SetSelection(start + selected, 0);
        // Escaping comes first; in the other order the line break tags would be escaped too and
        // show up as text.
        web->ReplaceSelection(text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
        web->SetSelection(start + selected, length);
        W.SetProcessedFont(CompNo, Kind);
        web->SetSelection(start, selected);
    }
    return length;
}

void TElWind::MarkMailFragment(int CompNo)
{
    // Taken and cleared before anything can return, so the texts serve one marking only, even when
    // the user cancels the prompt.
    const QString question = MailQuestion, answer = MailAnswer;
    MailQuestion.clear();
    MailAnswer.clear();
    try {
        SetReadPoint();
        const int c = CompNo;
        if (!validComponent(c) || (GetType(c) != ctRTF && GetType(c) != ctHTM))
            return;
        QString addressee = LastAddressee;
        if (!InputTextDefault(QStringLiteral("Addressee"), QStringLiteral("Mark mailed text with the addressee stamp:"),
                              addressee))
            return;
        // Remembered as the default for the next marking; a cancelled prompt leaves the earlier
        // addressee in place.
        LastAddressee = addressee;
        // Formats the fragment itself while it is still the selection, before anything is added
        // behind it.
        SetProcessedFont(c, 5);
        // After the fragment: the stamp, then the question, then the answer.
        const QString rule(50, u'_');
        // Each insertion lands directly behind the fragment and pushes the earlier ones down. The
        // pieces therefore go in last to first: answer, question, stamp.
        if (!answer.isEmpty())
            insertAfterSelection(*this, c, rule + QStringLiteral("\r\n") + answer + QStringLiteral("\r\n") + rule
                                               + QStringLiteral("\r\n"), 7);
        if (!question.isEmpty())
            insertAfterSelection(*this, c, QStringLiteral("\r\n") + rule + QStringLiteral("\r\n") + question
                                               + QStringLiteral("\r\n"), 6);
        const QString stamp = QStringLiteral("---[mailto:") + addressee + QStringLiteral("](")
                              + FormatDateTime(QStringLiteral("mmm d, yyyy, ddd, hh:nn"), Now()) + u')';
        // The length is kept because the call leaves the fragment selected, not the stamp. For a
        // fragment ending at position 30 and a stamp of 40 characters, the caret goes to 70.
        const int stampLength = insertAfterSelection(*this, c, stamp, 3);
        // The caret goes after the stamp.
        if (QTextEdit *edit = GetType(c) == ctRTF ? RichEdit(c) : nullptr) {
            QTextCursor cursor = edit->textCursor();
            cursor.setPosition(cursor.selectionEnd() + stampLength);
            edit->setTextCursor(cursor);
        } else if (TWeb *web = Web(c)) {
            int start = 0, length = 0;
            web->GetSelection(start, length);
            web->SetSelection(start + length + stampLength, 0);
        }
        FocusComponent(c);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot mark processed e-mail fragment"), &e);
    }
}

// Returns the new element's number, or 0 when no topic could be appended. The number is returned
// even if no component could be focused for typing.
int TElWind::AddHTMLNote(int Where, TElementType EType)
{
    const int element = appendTopic(*this, Where);
    if (element == 0)
        return 0;
    // appendTopic makes a topic in every case, so another type is set afterwards, before the web
    // template is applied.
    if (EType != etTopic)
        SetElementType(EType, false);
    CreateTemplate(tmpWeb);
    const int html = GetFirstComponent(1, {ctHTM});
    if (html != 0) {
        MakeCurrent(html);
        SetState(html, stEdit);
    }
    // Component 1 is opened for editing instead when the template gave no HTML component or that
    // component did not take the focus. The order of the test keeps FocusComponent from being
    // called with 0.
    if (html == 0 || !FocusComponent(html)) {
        if (ComponentNo() >= 1) {
            SetState(1, stEdit);
            FocusComponent(1);
        }
    }
    return element;
}
