// References in the element window: label marking in articles, editing,
// linking, deleting and deprecating references, citations, the reference
// button and its hint, and the title command.
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "elementwindow/TitleEditor.h"
#include "elementwindow/reading/ReferenceRules.h"
#include "exchange/mail/MailText.h"

#include "components/media/PlayerPage.h"
#include "components/web/Web.h"
#include "database/seams/ContentsServices.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/InputDialogs.h"
#include "core/text/HtmlText.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "exchange/web/WebImportDialog.h"
#include "registries/references/ReferenceFormat.h"
#include "registries/references/ReferenceRegistry.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QRegularExpression>
#include <QUrl>
#include <QToolButton>

namespace {

// The two strings differ so that the start and the end of the marked selection can be told apart
// in the page source. MarkReferenceLabel puts them around the selection, searches for them and
// removes them again, so the wording must stay the same throughout and must not occur in an
// article.
const QString PlaceholderBefore = QStringLiteral("...<!--zzz33TagReferenceString33zzz111-->");
const QString PlaceholderAfter = QStringLiteral("<!--zzz33TagReferenceString33zzz222-->...");

} // namespace

// Settles what happens when a field already has a value: the new one, the old one or both joined
// in either order. An empty result means that the user cancelled or an error was reported, and the
// caller must then change nothing.
QString TElWind::ChooseReferenceValue(const QString &New, const QString &Old)
{
    // There is nothing to ask when both values agree, or when the old one is only the "Web import"
    // text.
    if (New == Old || Old == QLatin1String("Web import"))
        return New;
    try {
        const auto quoted = [](const QString &s) { return QStringLiteral(" \"") + s + u'"'; };
        // The shortened forms serve the dialog alone; the values returned below are built from the
        // full texts.
        const QString joined = ShortenReference(Old, 40) + QStringLiteral(" : ") + ShortenReference(New, 40);
        const QString reversed = ShortenReference(New, 40) + QStringLiteral(" : ") + ShortenReference(Old, 40);
        QString choice;
        ShowChoicesCentered(QStringLiteral("Which reference should be used?"),
                            {QStringLiteral("J"), QStringLiteral("N"), QStringLiteral("O"), QStringLiteral("R"),
                             QStringLiteral("C")},
                            choice,
                            {QStringLiteral("&1") + quoted(joined), QStringLiteral("&2") + quoted(ShortenReference(New, 75)),
                             QStringLiteral("&3") + quoted(ShortenReference(Old, 75)), QStringLiteral("&4") + quoted(reversed),
                             QStringLiteral("Cancel")});
        if (choice == QLatin1String("J"))
            return Old + QStringLiteral(" : ") + New;
        if (choice == QLatin1String("N"))
            return New;
        if (choice == QLatin1String("O"))
            return Old;
        if (choice == QLatin1String("R"))
            return New + QStringLiteral(" : ") + Old;
        return QString();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error chaining references"), e);
        return QString();
    }
}

// Makes the selection in an HTML component the value of a reference field. It cleans the
// selection, settles a conflict with an existing value, marks the place in the article, rebuilds
// the reference block around the new line, and saves. Until the placeholders go in, the article is
// untouched, so the early returns need no undoing.
void TElWind::MarkReferenceLabel(const QString &Label)
{
    const int C = TheCurrentComponent;
    if (C < 1 || C > ComponentNo() || GetType(C) != ctHTM)
        return;
    TWeb *web = Web(C);
    if (!web)
        return;
    try {
        int S = 0, L = 0;
        web->GetSelection(S, L);
        const QString selection = web->GetHTMLSelection();
        // The selection is kept as HTML beside its cleaned copy, because the original markup goes
        // back between the placeholders.
        QString value = selection;
        CleanReferenceField(value, Label);
        if (value.isEmpty()) {
            InfoMsg(QStringLiteral("The selection is empty"));
            return;
        }
        // Only these four labels look for an older value and ask about it. For the others the new
        // line is added directly, and AddReferenceLine re-tags the one that was there.
        if (Label == QLatin1String("Title") || Label == QLatin1String("Source") || Label == QLatin1String("Author")
            || Label == QLatin1String("Date")) {
            QString old = ExtractReferenceField(HTMLToPlainText(web->SourceText(true)),
                                                QStringLiteral("#") + Label + u':');
            // For an extract whose caption begins with "Ex: ", the caption takes the place of the
            // title found in the reference block as the old value.
            if (Label == QLatin1String("Title") && WindowCaption().startsWith(QLatin1String("Ex: ")))
                old = WindowCaption();
            CleanReferenceField(old, Label == QLatin1String("Date") ? QString() : Label);
            if (!old.isEmpty())
                value = ChooseReferenceValue(value, old);
        }
        // Reached when ChooseReferenceValue was cancelled: the selection is set again from S and
        // L, and neither the title nor the text has been changed.
        if (value.isEmpty()) {
            web->SetSelection(S, L);
            return;
        }
        if (Label == QLatin1String("Title")) {
            NewTitle(value);
            TitleComponent = 0;
        }
        // S and L count positions in the displayed text and cannot index the HTML source, so the
        // placeholders carry the place over into SourceText. They must be in the page before the
        // source is read below.
        web->ReplaceSelection(PlaceholderBefore + selection + PlaceholderAfter);
        QString lines, rest;
        // The reference lines are taken out of the page so that the new line can go first;
        // InsertReferenceBlock later wraps them in a fresh block.
        CutHTMLReferences(web->SourceText(true), lines, rest);
        lines = AddReferenceLine(lines, Label, value);
        // The browser writes the block's separator as an attribute; it goes
        // with the block.
        static const QRegularExpression separator(QStringLiteral("(<br\\s*/?>\\s*)*<hr\\s+quorvalen[^>]*>"),
                                                  QRegularExpression::CaseInsensitiveOption);
        // InsertReferenceBlock writes a separator of its own, so one left here would add another
        // with every label marked.
        rest.remove(separator);
        const qsizetype from = rest.indexOf(PlaceholderBefore);
        const qsizetype to = rest.indexOf(PlaceholderAfter);
        // Replaces everything from the first placeholder through the end of the second, the
        // selection between them included. Without both in the right order the article keeps its
        // text, and only the reference line is added.
        if (from >= 0 && to > from)
            rest.replace(from, to + PlaceholderAfter.size() - from, ReferenceLabelMarking(Label, value));
        // Clears whichever placeholder is left when the replacement above did not take place, so
        // that none stays in the article.
        rest.remove(PlaceholderBefore);
        rest.remove(PlaceholderAfter);
        web->SetHTMLText(InsertReferenceBlock(rest, lines));
        web->Modified = true;
        // Queued events are handled before the caret is set, so that work queued by the new text
        // does not come after it.
        QCoreApplication::processEvents();
        // The marking reads as label, colon, space and value, and the 2 stands for the colon and
        // the space. For "Date" and "1999" the caret lands at S + 10, right behind the value.
        web->SetSelection(S + int(Label.size() + value.size()) + 2, 0);
        SetModified(OwnDataFlags());
        // The new text is saved before the hint is rebuilt, as the hint is made from the element's
        // reference text.
        SaveEditors();
        FocusComponent(C);
        UpdateReferenceHint();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error marking reference label"), e);
    }
}

void TElWind::MISelectReferenceClick()
{
    // The choices come back as single letters, not as label names. Comment uses "M" because "C" is
    // taken by Cancel.
    QString choice;
    ShowChoices(QStringLiteral("Select the reference label"),
                {QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("E"),
                 QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("C")},
                choice,
                {QStringLiteral("&Title"), QStringLiteral("&Date"), QStringLiteral("&Author"), QStringLiteral("&Source"),
                 QStringLiteral("&E-mail"), QStringLiteral("&Link"), QStringLiteral("Co&mment"), QStringLiteral("&Cancel")});
    static const QHash<QString, QString> labels{{QStringLiteral("T"), QStringLiteral("Title")},
                                                {QStringLiteral("D"), QStringLiteral("Date")},
                                                {QStringLiteral("A"), QStringLiteral("Author")},
                                                {QStringLiteral("S"), QStringLiteral("Source")},
                                                {QStringLiteral("E"), QStringLiteral("E-mail")},
                                                {QStringLiteral("L"), QStringLiteral("Link")},
                                                {QStringLiteral("M"), QStringLiteral("Comment")}};
    // "C" is not in the table, so cancelling, like any unknown answer, just returns the focus to
    // the current component.
    if (labels.contains(choice))
        MarkReferenceLabel(labels.value(choice));
    else
        FocusOnCurrent();
}

// Ties the element to a member of the reference registry; MIDeleteReferenceClick passes 0 to
// release it. The components are reloaded, and the hint rebuilt, only after the number is stored.
void TElWind::SetReferenceNo(int ReferenceNo)
{
    if (TDatabase *db = OpenCollection(); db && FTheElement != 0) {
        db->SetReferenceNo(FTheElement, ReferenceNo);
        ReloadComponents(true);
        UpdateReferenceHint();
    }
}

// Decides by content what an edited text means. With a "#" it is a set of labelled lines for the
// registry; without one, as in "A short history", it is a bare title; a blank one leads to
// deletion, which still asks for confirmation.
void TElWind::applyEditedReference(const QString &Text)
{
    TDatabase *db = OpenCollection();
    if (!db)
        return;
    if (Text.trimmed().isEmpty()) {
        MIDeleteReferenceClick();
    } else if (Text.contains(u'#')) {
        if (db->ReferenceRegistryExt())
            db->ReferenceRegistryExt()->UpdateReferenceText(FTheElement, Text);
        ReloadComponents(true);
        UpdateReferenceHint();
    } else {
        SetTitleReference(Text);
    }
}

void TElWind::MIEditReferenceClick()
{
    if (FTheElement == 0)
        return;
    // Edits still pending in the components are stored first, because applying the reference can
    // end in ReloadComponents, which reads them anew.
    SaveComponents();
    QString text = GetElementReferenceText();
    if (!InputMemoText(QStringLiteral("Editing references"), QStringLiteral("Reference labels:"), text))
        return;
    applyEditedReference(text);
}

void TElWind::MIAddReferenceClick()
{
    if (FTheElement == 0)
        return;
    // A text selection turns the command into label marking. Only without one does it open the
    // editor for the whole reference.
    int comp = 0;
    if (!GetSelectedTextExt(comp, false).isEmpty()) {
        MISelectReferenceClick();
        return;
    }
    QString text = GetElementReferenceText();
    if (!text.isEmpty()) {
        // Yes starts from an empty text, No goes on with the current one, and Cancel leaves. The
        // stored reference stays as it is until the edited text is applied.
        const int answer = AskYesNoCancel(QStringLiteral("Abandon current reference?\r\n\r\n") + text);
        if (answer == mrCancel)
            return;
        if (answer == mrYes)
            text.clear();
    }
    if (!InputMemoText(QStringLiteral("Editing references"), QStringLiteral("Reference labels:"), text))
        return;
    // A blank text ends the command without effect here, whereas in MIEditReferenceClick it leads
    // to the question about deletion.
    if (!text.trimmed().isEmpty())
        applyEditedReference(text);
}

// Gives one cleaned text to both the element's title and its reference, so that the two agree.
// Without a reference registry only the title changes.
void TElWind::SetTitleReference(const QString &Text)
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    const QString title = TidyTitleReference(Text);
    NewTitle(title);
    TitleComponent = 0;
    // The "#Title: " label turns the bare text into a labelled line, the form in which
    // applyEditedReference also hands its text to the registry.
    if (db->ReferenceRegistryExt())
        db->ReferenceRegistryExt()->UpdateReferenceText(FTheElement, QStringLiteral("#Title: ") + title);
    ReloadComponents(true);
    UpdateReferenceHint();
}

void TElWind::MIDeleteReferenceClick()
{
    // The element is tested first, so the question does not appear when there is none.
    if (FTheElement != 0 && AskYesNo(QStringLiteral("Do you want to delete element's references?")) == mrYes)
        SetReferenceNo(0);
}

void TElWind::MILinkReferenceClick()
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    // The registry window must be open before RegistryWindowOf is asked for it. The element's
    // present reference number goes along with the request to link.
    if (!Services().MainWindow().OpenReg(rtReference))
        return;
    if (TRegistryForm *form = RegistryWindowOf(rtReference))
        form->OpenRegistryLink(lsInsertReference, this, FTheElement, 0, db->GetReferenceNo(FTheElement));
}

// Marks the source link of the element's reference as out of date by renaming its member in the
// text registry, and on request carries the new name into texts. Each check that fails ends with a
// message before anything has been renamed.
void TElWind::MIDeprecateClick()
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    SaveComponents();
    int reference = db->GetReferenceNo(FTheElement);
    TReferenceRegistry *registry = db->ReferenceRegistryExt();
    if (reference <= 0 || !registry) {
        InfoMsg(QStringLiteral("There are no references associated with the present element"));
        return;
    }
    const TReferenceRecord record = registry->GetReferenceRecord(reference);
    // Link is the number of a member in the text registry, not the address itself, so 0 or less
    // means that no link is recorded.
    if (record.Link <= 0 || !db->TextRegistry) {
        InfoMsg(QStringLiteral("Reference source link is empty"));
        return;
    }
    int linkMember = record.Link;
    QString name = db->TextRegistry->GetName(linkMember);
    // Copied before DeprecationRefusal can normalise name, because the replacement below has to
    // search for the link as it was stored.
    const QString old = name;
    if (const QString refusal = DeprecationRefusal(name); !refusal.isEmpty()) {
        InfoMsg(refusal);
        return;
    }
    QString mode;
    AskReferenceDeprecationMode(name, mode);
    // "L" renames the link only, and "R" also opens the replacement in texts. Any other answer
    // leaves everything as it was.
    if (mode != QLatin1String("L") && mode != QLatin1String("R"))
        return;
    const QString deprecated = DeprecatedLink(name);
    // The name belongs to the registry member, so other references that hold the same member
    // number get the new name as well.
    db->TextRegistry->RenameMember(linkMember, deprecated, false);
    ReloadComponents(true);
    if (mode == QLatin1String("R")) {
        // The "#Link: " label on both sides confines the search to reference lines, so the same
        // address elsewhere in a text does not match.
        ContentsServices().SetFindTexts(QStringLiteral("#Link: ") + old, QStringLiteral("#Link: ") + deprecated);
        ContentsServices().ShowReplaceTexts();
        // A second reload is needed, as the first one ran before the texts were replaced.
        ReloadComponents(true);
    }
}

void TElWind::MICopyReferencesClick()
{
    QGuiApplication::clipboard()->setText(GetElementReferenceText());
}

void TElWind::MIShowReferencesClick()
{
    QString text = GetElementReferenceText();
    // Works on a local copy, so the "#" of the labels disappears only from the message.
    InfoMsg(text.replace(u'#', u' '));
}

QString TElWind::GetCitationText()
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return QString();
    // The second argument is false for text shown in a message and true in MIInsertCitationClick,
    // where the result becomes part of a page.
    return FormatCitation(db->GetReferences(FTheElement), false);
}

void TElWind::MIShowCitationClick() { InfoMsg(GetCitationText()); }

void TElWind::MIDownloadClick()
{
    // Set before the call, so that it is already in force when the download starts.
    ForcedReferenceDownload = true;
    DownloadYouTubeReferences(FTheElement);
}

void TElWind::MIInsertCitationClick()
{
    TDatabase *db = OpenCollection();
    const int C = TheCurrentComponent;
    if (!db || C < 1 || C > ComponentNo() || GetType(C) != ctHTM)
        return;
    if (TWeb *web = Web(C)) {
        // Replaces the current selection, if there is one, with the citation as a paragraph of its
        // own.
        web->ReplaceSelection(QStringLiteral("<p>") + FormatCitation(db->GetReferences(FTheElement), true)
                              + QStringLiteral("</p>"));
        web->Modified = true;
        // The web component and the element each keep their own changed state, so both have to be
        // set.
        SetModified(OwnDataFlags());
    }
}

// An empty result stands for no element, no link or a reported error, and ReferenceBtnClick treats
// these cases alike.
QString TElWind::GetPageURL()
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return QString();
    try {
        return db->GetReferences(FTheElement).Link;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get page URL"), e);
        return QString();
    }
}

// Goes to the source of the element: the root article when one is recorded, otherwise the link of
// its reference. With Ctrl+Shift it only removes the tie to the root article and opens nothing.
void TElWind::ReferenceBtnClick(int Modifiers)
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    const int root = db->GetRootArticle(FTheElement);
    if ((Modifiers & Qt::ShiftModifier) && (Modifiers & Qt::ControlModifier)) {
        if (root > 0) {
            db->SetRootArticle(FTheElement, 0);
            SetModified(ModifyFlags(modSource));
            InfoMsg(QStringLiteral("Link to the originating article has been deleted"));
            UpdateReferenceHint();
        } else {
            InfoMsg(QStringLiteral("This article is not an extract"));
        }
        // Returns in both cases, so a click meant as a reset never moves to another element or
        // opens a page.
        return;
    }
    if (root > 0) {
        // The root is a bare element number that can outlive its element, so it is checked before
        // the jump.
        if (db->CorrectElement(root) && !db->IsDeleted(root)) {
            NewElement(root);
            return;
        }
        // A root that is gone is forgotten at once, so the next click passes over this branch and
        // tries the reference's link. This click only reports the loss, with the reference text if
        // there is any.
        db->SetRootArticle(FTheElement, 0);
        SetModified(ModifyFlags(modSource));
        const QString reference = GetElementReferenceText();
        InfoMsg(QStringLiteral("The element #") + QString::number(root) + QStringLiteral(" is no longer available")
                + (reference.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + reference));
        UpdateReferenceHint();
        return;
    }
    QString link = GetPageURL();
    if (link.isEmpty()) {
        InfoMsg(QStringLiteral("No URL specified as the source of this article"));
        return;
    }
    // Undoes DeprecatedLink for opening only, and the stored link stays deprecated. The 12 is the
    // length of "http(old)://".
    if (link.startsWith(QLatin1String("http(old)://"), Qt::CaseInsensitive))
        link.replace(0, 12, QStringLiteral("http://"));
    // A reference may come from any imported page: only web addresses open
    // without a question.
    const QString scheme = QUrl(link).scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")
        && AskYesNoDefaultNo(QStringLiteral("The source of this article is not a web address:\r\n") + link
                             + QStringLiteral("\r\n\r\nOpen it?"))
               != mrYes)
        return;
    OpenURL(link);
}

// Has to be called after every change of the reference or the root article, since the tooltip is a
// finished text and does not follow the data. Without a database, form or button it does nothing.
void TElWind::UpdateReferenceHint()
{
    TDatabase *db = OpenCollection();
    if (!db || !FForm || !FForm->ReferenceBtn)
        return;
    try {
        const int root = FTheElement != 0 ? db->GetRootArticle(FTheElement) : 0;
        // The description stays empty without a root article, which makes ReferenceButtonHint fall
        // back on the link and leave out the note on resetting.
        const QString description = root > 0 ? db->ElementDescription(root) : QString();
        FForm->ReferenceBtn->setToolTip(ReferenceButtonHint(description, GetElementReferenceText()));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting reference hint"), e);
    }
}

void TElWind::MITitleClick()
{
    const int C = TheCurrentComponent;
    // Selected text becomes the title only in an HTML component while the element is displayed. In
    // every other case, an empty selection included, the command goes on to ChooseTitle.
    if (C >= 1 && C <= ComponentNo() && GetType(C) == ctHTM && ElementState == stDisplay)
        if (TWeb *web = Web(C); web && web->SelLength() > 0) {
            MarkReferenceLabel(QStringLiteral("Title"));
            return;
        }
    ChooseTitle();
}
