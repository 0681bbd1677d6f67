// Texts shown in another form (translations, phonetic transcriptions) and
// the commands that rewrite the selection: units to metric, a time to a
// speed, letter case and the UTF-8 and code-page repairs.
#include "elementwindow/ElWind.h"

#include "components/media/PlayerForm.h"
#include "components/web/Web.h"
#include "core/Messages.h"
#include "core/WindowMessages.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/InputDialogs.h"
#include "core/text/DateText.h"
#include "core/text/ListText.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "elementwindow/editing/ConversionRules.h"
#include "registries/Registry.h"
#include "registries/lexicon/TwinRegistries.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The kinds whose shown text can be exchanged; SetTextExtrinsic has a branch for each of them, and
// a kind added here needs one there.
bool translatable(TComponentType t)
{
    return t == ctText || t == ctSound || t == ctRTF || t == ctHTM;
}

// OneLineSpaces changes its argument, so it works on a copy and the caller's text stays whole for
// the conversion itself.
QString shortened(const QString &s)
{
    QString t = s;
    OneLineSpaces(t);
    return t;
}

} // namespace

// Shows a text that is not the component's own. It goes to the widget or page alone, while the
// stored text stays as it is, and the extrinsic flag records that the two differ until Untranslate
// brings the stored text back.
void TElWind::SetTextExtrinsic(int CompNo, const QString &Text)
{
    // The comparison relies on the order of TDisplayState: stDrag and the states before it are
    // refused, so a borrowed text does not replace one that is being edited.
    if (!validComponent(CompNo) || ComponentData->GetState(CompNo) <= stDrag)
        return;
    ComponentData->SetExtrinsic(CompNo, true);
    QWidget *o = Object(CompNo);
    switch (GetType(CompNo)) {
    case ctText:
        if (auto *label = qobject_cast<QLabel *>(o))
            label->setText(Text);
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(o))
            memo->setPlainText(Text);
        break;
    case ctSound:
        if (TPlayerForm *player = PlayerForm(CompNo))
            player->Memo1->setPlainText(Text);
        break;
    case ctRTF:
        if (QTextEdit *edit = RichEdit(CompNo))
            edit->setPlainText(Text);
        break;
    case ctHTM:
        // The page reads its text as markup, so the plain text is escaped; otherwise a "<" in a
        // translation would start a tag.
        if (TWeb *web = Web(CompNo))
            web->SetText(Text.toHtmlEscaped());
        break;
    default: break;
    }
}

// Gives a borrowed text its font on the widget alone, without touching font members or default
// fonts. Just the name and point size are passed on, and just text and sound components take them;
// ReloadFonts undoes the change later.
void TElWind::SetFontExtrinsic(int CompNo, const TFont &Font)
{
    if (!validComponent(CompNo))
        return;
    ComponentData->SetExtrinsic(CompNo, true);
    QFont f;
    f.setFamilies({Font.Name});
    f.setPointSize(Font.Size);
    if (GetType(CompNo) == ctText) {
        if (QWidget *o = Object(CompNo))
            o->setFont(f);
    } else if (GetType(CompNo) == ctSound) {
        if (TPlayerForm *player = PlayerForm(CompNo))
            player->Memo1->setFont(f);
    }
}

// Components a passing mouse does not translate: those of a multiple-choice
// test and the labels of a drag-and-match exercise in progress.
bool TElWind::skippedUnlessAsked(int CompNo)
{
    return GetMCT(CompNo) != mctNone || (DragMatchMode != dragNone && GetLabelPosit(CompNo) != 0);
}

// Shows the component's translation and returns true if one was put on screen. Always lifts a
// single condition, the skipping of tests and exercise labels; a component that is edited, already
// extrinsic or without a translation is refused either way.
bool TElWind::Translate(int CompNo, bool Always)
{
    try {
        TDatabase *db = Database();
        if (!validComponent(CompNo) || ComponentData->IsExtrinsic(CompNo) || !translatable(GetType(CompNo)) || !db
            || !db->TranslationRegistry)
            return false;
        const TDisplayState state = ComponentData->GetState(CompNo);
        if (state == stEdit || state == stDrag)
            return false;
        if (!Always && skippedUnlessAsked(CompNo))
            return false;
        // The number of the component's text member serves directly as the position in the
        // translation registry, so the two registries must stay in step. Positions past the last
        // translation are refused.
        int p = ComponentData->GetTextItem(CompNo);
        if (p <= 0 || p > db->TranslationRegistry->GetLastPosition())
            return false;
        const QString name = db->TranslationRegistry->GetName(p);
        // An empty name or a lone question mark counts as no translation, and the component keeps
        // its own text.
        if (name.isEmpty() || name == QStringLiteral("?"))
            return false;
        SetTextExtrinsic(CompNo, name);
        if (!db->TranslationFontName.isEmpty()) {
            TFont font;
            font.Name = db->TranslationFontName;
            font.Charset = db->TranslationFontCharset;
            SetFontExtrinsic(CompNo, font);
        }
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot translate component"), &e);
        return false;
    }
}

void TElWind::Untranslate(int CompNo, bool Force)
{
    if (!validComponent(CompNo) || !ComponentData->IsExtrinsic(CompNo))
        return;
    // Without Force a text stays while the cursor is still over it, and a message is posted to
    // bring the matter up again later. Force restores the text at once.
    if (Force || !CursorInComponent(CompNo)) {
        // The flag is cleared before the object is loaded from the stored data, so the component
        // counts as showing its own text again. The fonts follow because SetFontExtrinsic may have
        // changed them.
        ComponentData->SetExtrinsic(CompNo, false);
        ReloadComponentObject(CompNo);
        ReloadFonts(CompNo);
    } else {
        post(WM_QV_UNTRANSLATE);
    }
}

void TElWind::UntranslateAll(bool Force)
{
    try {
        for (int n = ComponentNo(); n >= 1; --n)
            Untranslate(n, Force);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot untranslate a component"), &e);
    }
}

// Starts a transcription that is carried out in steps. It fills the component's record, clears the
// shown text and runs the first step; TransliterateStep then keeps itself going by posted
// messages. True means that the work has begun, not that it is complete.
bool TElWind::Transliterate(int CompNo)
{
    try {
        TDatabase *db = Database();
        if (!db || !db->PhoneticRegistry || !validComponent(CompNo) || !translatable(GetType(CompNo))
            || ComponentData->IsExtrinsic(CompNo))
            return false;
        const TDisplayState state = ComponentData->GetState(CompNo);
        if (state == stEdit || state == stDrag)
            return false;
        Untranslate(CompNo, true);
        // Component numbers start at 1 and the records at 0. The element number stored in the
        // record ties the work to this element, so that later steps notice when another one is
        // shown.
        TTransliterateRec &rec = TransliterateRec[CompNo - 1];
        rec.Rest = GetType(CompNo) == ctHTM ? HTMLToPlainTextOf(CompNo) : ComponentData->GetText(CompNo);
        rec.Result.clear();
        rec.ElementNo = FTheElement;
        // The empty text is more than a cleared display: it sets the extrinsic flag, without which
        // TransliterateStep would drop the record at once.
        SetTextExtrinsic(CompNo, QString());
        if (!db->PhoneticFont.isEmpty()) {
            TFont font;
            font.Name = db->PhoneticFont;
            SetFontExtrinsic(CompNo, font);
        }
        TransliterateStep(CompNo);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot transliterate component"), &e);
        return false;
    }
}

// Transcribes one portion of the text, shows the result so far and posts a message for the next
// portion. Returning to the message loop in between keeps the window responsive during a long
// text.
void TElWind::TransliterateStep(int CompNo)
{
    try {
        TDatabase *db = Database();
        // The array bound is tested apart from validComponent, because the record must still be
        // reached and cleared when the component itself no longer exists.
        if (CompNo < 1 || CompNo > MaxComponents)
            return;
        TTransliterateRec &rec = TransliterateRec[CompNo - 1];
        // A posted step can arrive after the user has moved to another element or brought the
        // original text back. The record is then emptied, no further step is posted and the new
        // content is left alone.
        if (rec.ElementNo != FTheElement || !db || !db->PhoneticRegistry || !validComponent(CompNo)
            || !ComponentData->IsExtrinsic(CompNo)) {
            rec = TTransliterateRec();
            return;
        }
        TTwinRegistries *twins = db->PhoneticRegistry;
        bool shut1 = false, shut2 = false;
        twins->OpenRegistryFiles(shut1, shut2);
        // TranscriptionStep takes its portion off the front of Rest, and the growing Result is
        // shown whole each time. An empty Rest is what ends the chain of messages.
        rec.Result += TranscriptionStep(rec.Rest, [twins](const QString &w) { return twins->GetWordTranscription(w); });
        twins->CloseRegistryFiles(shut1, shut2);
        SetTextExtrinsic(CompNo, rec.Result);
        if (!rec.Rest.isEmpty())
            post(WM_QV_TRANSLITERATESTEP, CompNo);
        else
            rec.ElementNo = 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot transliterate texts"), &e);
    }
}

// Switches each plain text by itself: one that shows a borrowed text goes back to its own, the
// others are translated. In a mixed element the two groups therefore change places. Being asked
// for, the command includes components of tests.
void TElWind::MITranslateClick()
{
    for (int n = 1; n <= ComponentNo(); ++n)
        if (GetType(n) == ctText) {
            if (ComponentData->IsExtrinsic(n))
                Untranslate(n, true);
            else
                Translate(n, true);
        }
}

// Works as a switch like MITranslateClick, but for the four kinds that translatable accepts. A
// component showing a translation is first returned to its own text; a second use of the command
// then transcribes it.
void TElWind::MITransliterateClick()
{
    for (int n = 1; n <= ComponentNo(); ++n)
        if (translatable(GetType(n))) {
            if (ComponentData->IsExtrinsic(n))
                Untranslate(n, true);
            else
                Transliterate(n);
        }
}

void TElWind::MICopyTranscriptionClick()
{
    TDatabase *db = Database();
    if (!db || !db->PhoneticRegistry) {
        ErrorMsg(QStringLiteral("Cannot copy transcription with an empty phonetic registry"));
        return;
    }
    const int c = TheCurrentComponent;
    if (!validComponent(c))
        return;
    // The order matters: the borrowed text is taken off the component, then the editor is saved,
    // and then the stored text is read for the transcription.
    Untranslate(c, true);
    SaveEditor(c);
    const QString text = GetType(c) == ctHTM ? HTMLToPlainTextOf(c) : ComponentData->GetText(c);
    // The whole text is transcribed in one call here, without the steps used for display, because
    // the clipboard needs the finished result.
    QApplication::clipboard()->setText(db->PhoneticRegistry->GetTranscription(text));
}

// ---- Units, speed, letter case ----

void TElWind::PickUnit()
{
    int c = TheCurrentComponent;
    if (GetSelectedTextExt(c, false).isEmpty()) {
        InfoMsg(QStringLiteral("You need to select text first"));
    } else {
        // "T" leads to the speed calculation, which is no unit; other choices are decoded from
        // their first character. The starting value of unit is not used unless UnitFromKey accepts
        // the key, and an empty choice does nothing.
        QString choice;
        ShowChoices(QStringLiteral("Which unit do you want convert?"), UnitChoiceKeys(), choice, UnitChoiceCaptions());
        TImperialUnit unit = convOunce;
        if (choice == QStringLiteral("T"))
            MITimeToSpeedClick();
        else if (!choice.isEmpty() && UnitFromKey(choice[0], unit))
            ConvertUnit(unit);
    }
    // Runs after an empty selection and a dismissed choice as well, so the focus is asked back on
    // each way out.
    post(WM_QV_RESTOREFOCUS, 0, FTheElement);
}

void TElWind::ConvertUnit(TImperialUnit Unit)
{
    int c = TheCurrentComponent;
    const QString selected = GetSelectedTextExt(c, false);
    if (selected.isEmpty()) {
        InfoMsg(QStringLiteral("Selection is empty"));
        return;
    }
    QString result, error;
    // A text that cannot be converted ends in the message supplied by ConvertUnitText, before the
    // selection is touched.
    if (!ConvertUnitText(Unit, selected, result, error)) {
        ErrorMsg(error);
        return;
    }
    ReplaceSelectionMarked(c, result, 8);
}

void TElWind::MITimeToSpeedClick()
{
    int c = TheCurrentComponent;
    const QString selected = GetSelectedTextExt(c, false);
    double hours = 0;
    // Blanks around the time are removed for parsing alone; the message and the final text receive
    // the selection as it was. In the format named below, 1:30:00 stands for 1.5 hours.
    if (!ParseTimeToHours(selected.trimmed(), hours)) {
        ErrorMsg(QStringLiteral("Wrong time: \"+") + selected + QStringLiteral("\"\r\nUse the following format: h:min:sec.ms"));
        return;
    }
    double km = 1;
    // The prompt is built from the parsed time, so the time has to be valid before the distance is
    // asked for. Leaving the prompt without a value keeps the selection unchanged.
    if (!GetValue(TimeToSpeedPrompt(hours), km, 3, TMaxLimit(1000000), TMinLimit(0)))
        return;
    ReplaceSelectionMarked(c, TimeToSpeedText(selected, hours, km), 8);
    FocusComponent(c);
}

void TElWind::ChangeCase(int Mode)
{
    int c = TheCurrentComponent;
    const bool html = validComponent(c) && GetType(c) == ctHTM;
    // The same html flag goes to GetSelectedTextExt and ChangeCaseText, so that both treat the
    // text in the same form. They have to be changed together.
    const QString selected = GetSelectedTextExt(c, html);
    if (selected.isEmpty()) {
        InfoMsg(QStringLiteral("Selection is empty"));
        return;
    }
    ReplaceSelection(c, ChangeCaseText(Mode, selected, html));
    post(WM_QV_RESTOREFOCUS, 0, FTheElement);
}

void TElWind::MIDecodeUTF8Click()
{
    int c = TheCurrentComponent;
    if (!validComponent(c))
        return;
    QString s = GetSelectedTextExt(c, false);
    // Remembered before s is filled with the full text, because the last step depends on it: a
    // selection is replaced in place, while the whole text is written back through SetPlainText.
    const bool whole = s.isEmpty();
    if (whole)
        s = GetType(c) == ctHTM ? HTMLToPlainTextOf(c) : ComponentData->GetText(c);
    const QString d = ToUTF8Ansi(s);
    // An unchanged text ends here, so the question below is asked just when there is a difference
    // to confirm.
    if (d == s) {
        InfoMsg(QStringLiteral("UTF-8 decoding yields no change\r\nText: ") + shortened(s));
        return;
    }
    if (AskYesNo(QStringLiteral("Do you want to convert?\r\nFrom: ") + shortened(s) + QStringLiteral("\r\nTo: ")
                 + shortened(d) + QStringLiteral("\r\n"))
        != mrYes)
        return;
    if (whole)
        SetPlainText(c, d);
    else
        ReplaceSelection(c, d);
}

// Converts the component's whole text through CopyAnsiToACP, whether or not something is selected.
// The result is written after a yes to the question, which shows both forms on one line each.
void TElWind::MIEncodeUTF8Click()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c))
        return;
    const QString t = GetType(c) == ctHTM ? HTMLToPlainTextOf(c) : ComponentData->GetText(c);
    const QString e = CopyAnsiToACP(t);
    if (e == t) {
        InfoMsg(QStringLiteral("UTF-8 decoding yields no change\r\nText: ") + shortened(t));
        return;
    }
    if (AskYesNo(QStringLiteral("Do you want to convert?\r\nFrom: ") + shortened(t) + QStringLiteral("\r\nTo: ")
                 + shortened(e) + QStringLiteral("\r\n"))
        == mrYes)
        SetPlainText(c, e);
}

void TElWind::MIUnicodeClick()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c))
        return;
    int codePage = 1252;
    if (!ChooseCodePage(codePage))
        return;
    const QString t = GetType(c) == ctHTM ? HTMLToPlainTextOf(c) : ComponentData->GetText(c);
    // The conversions are made in advance so that the choice can show their results side by side:
    // d decodes UTF-8, u applies the code page to the original, and b applies it to d, in that
    // order. Nothing is stored yet.
    const QString d = ToUTF8Ansi(t);
    const QString u = DecodeWithCodePage(t, codePage);
    const QString b = DecodeWithCodePage(d, codePage);
    QString choice;
    ShowChoices(QStringLiteral("Choose the correct conversion:"),
                {QStringLiteral("N"), QStringLiteral("U"), QStringLiteral("D"), QStringLiteral("B")}, choice,
                {QStringLiteral("No change: ") + shortened(t), QStringLiteral("Unicode: ") + shortened(u),
                 QStringLiteral("Decoded UTF-8: ") + shortened(d), QStringLiteral("Both conversions: ") + shortened(b)});
    if (choice.isEmpty())
        return;
    // "N", like a key not named here, gives the original text and so ends in the message about no
    // change.
    const QString chosen = choice == QStringLiteral("U") ? u : choice == QStringLiteral("D") ? d : choice == QStringLiteral("B") ? b : t;
    // The one-line forms are compared, so a difference that shortened removes does not count as a
    // change.
    if (shortened(chosen) == shortened(t)) {
        InfoMsg(QStringLiteral("Conversion yields no change!\r\nText: ") + t);
        return;
    }
    if (AskYesNo(QStringLiteral("Do you want to convert?\r\nFrom: ") + shortened(t) + QStringLiteral("\r\nTo: ")
                 + shortened(chosen) + QStringLiteral("\r\n"))
        != mrYes)
        return;
    // An HTML text is replaced as a page: the edit state first, then the full selection, then the
    // new text escaped so that its brackets show as characters. The display state is restored at
    // the end. Other kinds are written through SetPlainText.
    if (GetType(c) == ctHTM) {
        SetState(c, stEdit);
        SelectAllText(c);
        ReplaceSelection(c, chosen.toHtmlEscaped());
        SetState(c, stDisplay);
    } else {
        SetPlainText(c, chosen);
    }
}
