// Translations brought up by the mouse: moving over a component shows its
// translation (or starts its transcription) until the mouse leaves it, a
// middle click switches between the component's own text, its translation and
// its transcription, and Ctrl+click opens the translation editor over it.
#include "elementwindow/ElWind.h"

#include "components/TranslationEditor.h"
#include "core/Messages.h"
#include "core/WindowMessages.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "elementwindow/ElWindForm.h"

#include <QPalette>
#include <QPlainTextEdit>
#include <QTextEdit>

// Returns true only when Translate reported success and the message that takes the translation
// away again is queued; LanguageMouseMove reads false as leave to try the transcription instead.
bool TElWind::TranslateOnMouseMove(int CompNo)
{
    if (!SettingsInForce.TranslationOnMouseMove || !validComponent(CompNo))
        return false;
    // Sounds need their own switch on top of the general one; with it off, a sound still falls
    // through to the transcription in LanguageMouseMove.
    if (GetType(CompNo) == ctSound && !SettingsInForce.TranslateSoundsOnMouseMove)
        return false;
    if (!Translate(CompNo, false))
        return false;
    post(WM_QV_UNTRANSLATE, CompNo);
    return true;
}

void TElWind::LanguageMouseMove(int CompNo)
{
    if (!validComponent(CompNo))
        return;
    // The order of the tests gives translation precedence: with both switches on, Transliterate
    // runs only when no translation came up, so a single WM_QV_UNTRANSLATE is posted per call.
    if (!TranslateOnMouseMove(CompNo) && SettingsInForce.PhoneticOnMouseMove && Transliterate(CompNo))
        post(WM_QV_UNTRANSLATE, CompNo);
}

void TElWind::LanguageMiddleClick(int CompNo)
{
    try {
        if (!validComponent(CompNo))
            return;
        const TSettingsInForce &s = SettingsInForce;
        // An extrinsic component goes back to its own text first, then takes the other form only
        // if the mouse move and the middle click are set to opposite forms. With translation on
        // move and transcription on click, a click on a shown translation ends in the
        // transcription; with the click switches alone, it just restores the text.
        if (ComponentData->IsExtrinsic(CompNo)) {
            // What the mouse move showed gives way to the other form.
            Untranslate(CompNo, true);
            if (s.TranslationOnMouseMove && s.PhoneticOnMiddleClick)
                Transliterate(CompNo);
            if (s.PhoneticOnMouseMove && s.TranslationOnMiddleClick)
                Translate(CompNo, true);
            return;
        }
        if (s.PhoneticOnMiddleClick)
            Transliterate(CompNo);
        if (s.TranslationOnMiddleClick)
            Translate(CompNo, true);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error processing middle button click"), &e);
    }
}

// True means the dialog is on screen for this component. Empty text and exceptions are reported to
// the user; the other refusals return false silently.
bool TElWind::OpenTranslationDialog(int CompNo)
{
    try {
        TDatabase *db = Database();
        if (!db || !db->TranslationRegistry || !validComponent(CompNo))
            return false;
        const TComponentType type = GetType(CompNo);
        // The state test relies on the order of the display states: stDrag and those before it are
        // refused.
        if ((type != ctText && type != ctSpell && type != ctSound && type != ctRTF)
            || ComponentData->GetState(CompNo) <= stDrag)
            return false;
        QTextEdit *rich = type == ctRTF ? RichEdit(CompNo) : nullptr;
        const QString text = rich ? rich->toPlainText() : ComponentData->GetText(CompNo);
        if (text.isEmpty()) {
            InfoMsg(QStringLiteral("Cannot translate empty strings"));
            return false;
        }
        TTranslationDlg *dialog = GetTranslationDlg();
        // A visible dialog may still hold edits for another component, so they are saved before
        // ParentCompNo and the memos are overwritten.
        if (dialog->isVisible())
            dialog->SaveContents();
        dialog->ParentCompNo = uint8_t(CompNo);
        int X, Y, W, H;
        GetCors(CompNo, X, Y, W, H);
        // The corner is relative to ComponentArea, while the dialog is given global screen
        // coordinates; width and height need no mapping.
        const QPoint at = FForm->ComponentArea->mapToGlobal(QPoint(X, Y));
        dialog->X = at.x();
        dialog->Y = at.y();
        dialog->W = W;
        dialog->H = H;
        // Both memos look like the component; the translation takes the
        // collection's translation font.
        const TFont font = GetComponentFont(CompNo);
        QPalette palette = dialog->TextMemo->palette();
        palette.setColor(QPalette::Base, ColorToQColor(ComponentData->GetColor(CompNo)));
        palette.setColor(QPalette::Text, ColorToQColor(font.Color));
        TFont translated = font;
        // Name and charset change together; size and colour stay the component's, and an empty
        // name keeps its font whole.
        if (!db->TranslationFontName.isEmpty()) {
            translated.Name = db->TranslationFontName;
            translated.Charset = db->TranslationFontCharset;
        }
        const TAlignment alignment = ComponentData->GetAlignment(CompNo);
        for (QPlainTextEdit *memo : {dialog->TextMemo, dialog->TranslationMemo}) {
            memo->setFont(FontToQFont(memo == dialog->TextMemo ? font : translated));
            memo->setPalette(palette);
        }
        dialog->TextMemo->setPlainText(text);
        AlignMemo(dialog->TextMemo, alignment);
        dialog->PrepareForShowing();
        AlignMemo(dialog->TranslationMemo, alignment);
        dialog->show();
        dialog->raise();
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot open translation dialog"), &e);
        return false;
    }
}

void TElWind::TrackMouseForLanguage(int CompNo)
{
    QWidget *o = Object(CompNo);
    if (!o || !validComponent(CompNo))
        return;
    const TComponentType type = GetType(CompNo);
    if (type != ctText && type != ctSound && type != ctRTF && type != ctHTM)
        return;
    const bool track = SettingsInForce.TranslationOnMouseMove || SettingsInForce.PhoneticOnMouseMove;
    // Qt sends move events with no button pressed only to widgets that track the mouse. With both
    // switches off this turns tracking off again, so a settings change takes effect at the next
    // call.
    o->setMouseTracking(track);
    // Tracking isn't inherited, and the child under the pointer gets the events. The search covers
    // nested children, but ones created later wait for another call.
    for (QWidget *child : o->findChildren<QWidget *>())
        child->setMouseTracking(track);
}
