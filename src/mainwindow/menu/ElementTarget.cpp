// The main window's commands on the program's element window.
#include "mainwindow/menu/ElementTarget.h"

#include "database/elements/ElementEnums.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/TitleEditor.h"
#include "elementwindow/ElWindForm.h"
#include "elementwindow/MailRules.h"
#include "elementwindow/editing/LayoutRules.h"
#include "core/Services.h"

#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QStyle>
#include <functional>

namespace {

using TOperation = std::function<void(TElWind &)>;

// The forwarding operations the element window offers, by name.
const QHash<QString, TOperation> &operations()
{
    // Built on the first call and shared by later ones. The entries capture nothing and get the
    // window as an argument, so the table stays valid when the element window is closed or
    // replaced, and w.TheCurrentComponent is read when the command runs. Two names may lead to one
    // operation: "ApplyTemplate" and "MIApplyTemplateClick" both call ApplyTemplate(). Keys must
    // differ, because a later entry with the same key would replace the earlier one.
    static const QHash<QString, TOperation> table = {
        {"DeleteCurrentElement", [](TElWind &w) { w.DeleteCurrentElement(); }},
        {"SetCurrentColor", [](TElWind &w) { w.SetCurrentColor(); }},
        {"AlignmentAndSize", [](TElWind &w) { w.AlignmentAndSizeClick(); }},
        {"SaveTemplateAsDefault", [](TElWind &w) { w.SaveTemplateAsDefault(); }},
        {"ApplyTemplate", [](TElWind &w) { w.ApplyTemplate(); }},
        {"MIApplyTemplateClick", [](TElWind &w) { w.ApplyTemplate(); }},
        {"DetachTemplate", [](TElWind &w) { w.DetachTemplate(); }},
        {"MIImposeTemplateClick", [](TElWind &w) { w.ImposeTemplate(true, true); }},
        {"MISwitchModeClick", [](TElWind &w) { w.MISwitchModeClick(); }},
        {"TestRepetition", [](TElWind &w) { w.TestRepetition(); }},
        {"ExtractPortion", [](TElWind &w) { w.ExtractPortion(); }},
        {"MIScheduleExtractClick", [](TElWind &w) { w.MIScheduleExtractClick(); }},
        {"MIRememberClozeClick", [](TElWind &w) { w.MIRememberClozeClick(); }},
        {"MIScheduleClozeClick", [](TElWind &w) { w.MIScheduleClozeClick(); }},
        {"MIExtractTaskClick", [](TElWind &w) { w.MIExtractTaskClick(); }},
        {"MISplitArticleClick", [](TElWind &w) { w.MISplitArticleClick(); }},
        {"MIDeleteBeforeCursorClick", [](TElWind &w) { w.DeleteTextBeforeCaret(w.TheCurrentComponent); }},
        {"MIDeleteAfterTextClick", [](TElWind &w) { w.DeleteAfterComponentText(w.TheCurrentComponent); }},
        {"DeletePriorText", [](TElWind &w) { w.DeleteTextBeforeCaret(w.TheCurrentComponent); }},
        {"DeleteAfterText", [](TElWind &w) { w.DeleteAfterComponentText(w.TheCurrentComponent); }},
        {"MISetReadPointClick", [](TElWind &w) { w.MISetReadPointClick(); }},
        {"MIGoToReadPointClick", [](TElWind &w) { w.MIGoToReadPointClick(); }},
        {"MIClearReadPointClick", [](TElWind &w) { w.MIClearReadPointClick(); }},
        {"SelectReadPoint", [](TElWind &w) { w.SelectReadPoint(); }},
        {"MILinkMemberClick", [](TElWind &w) { w.MILinkMemberClick(); }},
        {"MIDeleteComponentClick", [](TElWind &w) { w.MIDeleteComponentClick(); }},
        {"ComponentOrder1Click", [](TElWind &w) { w.ComponentOrderClick(); }},
        {"Undo", [](TElWind &w) { w.MIUndoClick(); }},
        {"SelectNextComponent", [](TElWind &w) { w.SelectNextComponent(); }},
        {"DragUpClick", [](TElWind &w) { w.Nudge(growUp); }},
        {"DragDownClick", [](TElWind &w) { w.Nudge(growDown); }},
        {"DragLeftClick", [](TElWind &w) { w.Nudge(growLeft); }},
        {"DragRightClick", [](TElWind &w) { w.Nudge(growRight); }},
        {"ForwardButtonClick", [](TElWind &w) { w.ForwardButtonClick(); }},
        {"BackButtonClick", [](TElWind &w) { w.BackButtonClick(); }},
        {"FirstElement", [](TElWind &w) { w.NavigationButtonClick(navFirst); }},
        {"LastElement", [](TElWind &w) { w.NavigationButtonClick(navLast); }},
        {"NextElement", [](TElWind &w) { w.NavigationButtonClick(navNext); }},
        {"PreviousElement", [](TElWind &w) { w.NavigationButtonClick(navPrevious); }},
        {"ParentElement", [](TElWind &w) { w.NavigationButtonClick(navParent); }},
        {"EditElementParameters", [](TElWind &w) { w.EditElementParameters(); }},
        {"MIDuplicateClick", [](TElWind &w) { w.MIDuplicateClick(); }},
        {"MITitleClick", [](TElWind &w) { w.MITitleClick(); }},
        {"AddNewClick", [](TElWind &w) { w.AddNewClick(); }},
        {"MIPasteElementClick", [](TElWind &w) { w.PasteElement(); }},
        {"MITransferElementClick", [](TElWind &w) { w.MITransferElementClick(); }},
        {"CopyElementSource", [](TElWind &w) { w.CopyElementSource(); }},
        {"MICopyQAClick", [](TElWind &w) { w.MICopyQAClick(); }},
        {"MICopyTextClick", [](TElWind &w) { w.MICopyTextClick(); }},
        {"MIDeprecateClick", [](TElWind &w) { w.MIDeprecateClick(); }},
        {"MIEditReferenceClick", [](TElWind &w) { w.MIEditReferenceClick(); }},
        {"MIShowReferencesClick", [](TElWind &w) { w.MIShowReferencesClick(); }},
        {"MISelectReferenceClick", [](TElWind &w) { w.MISelectReferenceClick(); }},
        {"MISwapClick", [](TElWind &w) { w.SwapQuestionAnswer(); }},
        {"MISwitchImageSizeClick", [](TElWind &w) { w.MISwitchStretchClick(); }},
        {"MIRememberClick", [](TElWind &w) { w.MIRememberClick(); }},
        {"MIDismissClick", [](TElWind &w) { w.MIDismissClick(); }},
        {"MIDrillClick", [](TElWind &w) { w.MIDrillClick(); }},
        {"MIJumpIntervalClick", [](TElWind &w) { w.MIJumpIntervalClick(); }},
        {"MILaterTodayClick", [](TElWind &w) { w.MILaterTodayClick(); }},
        {"MIForceRepetitionClick", [](TElWind &w) { w.ForceRepetition(); }},
        {"DoneClick", [](TElWind &w) { w.DoneClick(); }},
        {"MISpellCheckClick", [](TElWind &w) { w.MISpellCheckClick(); }},
        {"MIDismemberClick", [](TElWind &w) { w.MIDismemberClick(); }},
        {"MIFitComponentSizeClick", [](TElWind &w) { w.MIFitComponentSizeClick(); }},
        {"MITileComponentsClick", [](TElWind &w) { w.MITileComponentsClick(); }},
        {"MIAddToSubsetClick", [](TElWind &w) { w.MIAddToSubsetClick(); }},
        {"MIPathClick", [](TElWind &w) { w.ShowPath(); }},
        {"MIUnzoomClick", [](TElWind &w) { w.Unzoom(w.TheCurrentComponent); }},
        {"MIZoomClick", [](TElWind &w) { w.ZoomMode(); }},
        {"GoNeural", [](TElWind &w) { w.GoNeural(); }},
        {"AlignLeft", [](TElWind &w) { w.SetCompAlignment(w.TheCurrentComponent, taLeftJustify); }},
        {"AlignCenter", [](TElWind &w) { w.SetCompAlignment(w.TheCurrentComponent, taCenter); }},
        {"AlignRight", [](TElWind &w) { w.SetCompAlignment(w.TheCurrentComponent, taRightJustify); }},
        {"SetBulletting", [](TElWind &w) { w.SetBulletting(w.TheCurrentComponent); }},
        {"ToggleBullet", [](TElWind &w) { w.ToggleBullet(); }},
        {"SetNumbering", [](TElWind &w) { w.SetNumbering(w.TheCurrentComponent); }},
        {"Indent", [](TElWind &w) { w.Indent(w.TheCurrentComponent, true); }},
        {"Outdent", [](TElWind &w) { w.Indent(w.TheCurrentComponent, false); }},
        {"SetSubscript", [](TElWind &w) { w.SetSubscript(w.TheCurrentComponent); }},
        {"SetSuperscript", [](TElWind &w) { w.SetSuperscript(w.TheCurrentComponent); }},
        {"SetFontColor", [](TElWind &w) { w.SetFontColor(); }},
        {"MIEditFontClick", [](TElWind &w) { w.MIEditFontClick(); }},
        {"MIIgnoreTextClick", [](TElWind &w) { w.SetTextStyle(QStringLiteral("Ignore")); }},
        {"MIImportClick", [](TElWind &w) { w.MIImportClick(); }},
        {"MILinkExternalClick", [](TElWind &w) { w.MILinkExternalClick(); }},
        {"MIViewFileClick", [](TElWind &w) { w.MIViewFileClick(); }},
        {"MIEditFileClick", [](TElWind &w) { w.MIEditFileClick(); }},
        {"MIViewSourceClick", [](TElWind &w) { w.MIViewSourceClick(); }},
        {"MISaveFileClick", [](TElWind &w) { w.MISaveFileClick(); }},
        {"ImportAFile", [](TElWind &w) { w.ImportAFile(); }},
        {"MIHyperlinkClick", [](TElWind &w) { w.MIHyperlinkClick(); }},
        {"MILinkTextToElementNoClick", [](TElWind &w) { w.MILinkTextToElementNoClick(); }},
        {"MIFilterClick", [](TElWind &w) { w.MIFilterClick(); }},
        {"MIPlainTextClick", [](TElWind &w) { w.MIPlainTextClick(); }},
        {"MIParseHTMLClick", [](TElWind &w) { w.MIParseHTMLClick(); }},
        {"MICleanleadHTMLClick", [](TElWind &w) { w.MICleanleadHTMLClick(); }},
        {"MICompressImagesClick", [](TElWind &w) { w.MICompressImagesClick(); }},
        {"MIFitPictureSizeClick", [](TElWind &w) { w.MIFitPictureSizeClick(); }},
        {"MIFitAllPicturesClick", [](TElWind &w) { w.MIFitAllPicturesClick(); }},
        {"MIZoomOptionsClick", [](TElWind &w) { w.MIZoomOptionsClick(); }},
        {"MIRepleatAutoPlayClick", [](TElWind &w) { w.MIRepleatAutoPlayClick(); }},
        {"ChooseHighlighter", [](TElWind &w) { w.ChooseHighlighter(); }},
        {"MICaseCapitalizedClick", [](TElWind &w) { w.MICaseCapitalizedClick(); }},
        {"MICreateConceptClick", [](TElWind &w) { w.MICreateConceptClick(); }},
        {"MIDownloadImagesClick", [](TElWind &w) { w.MIDownloadImagesClick(); }},
        {"MIEMailClick", [](TElWind &w) { w.SendEMail(mailResponse); }},
        {"MIEMailFAQClick", [](TElWind &w) { w.SendEMail(mailFAQ); }},
        {"MILinkBranchClick", [](TElWind &w) { w.MILinkBranchClick(); }},
        {"MILinkConceptClick", [](TElWind &w) { w.MILinkConceptClick(); }},
        {"MITransliterateClick", [](TElWind &w) { w.MITransliterateClick(); }},
        {"MIWebSearchClick", [](TElWind &w) { w.MIWebSearchClick(); }},
        {"PasteArticle", [](TElWind &w) { w.PasteArticle(); }},
        {"PickUnit", [](TElWind &w) { w.PickUnit(); }},
        {"SendEMailElement", [](TElWind &w) { w.SendEMail(mailElement); }},
        {"SendEMailResponse", [](TElWind &w) { w.SendEMail(mailResponse); }},
        {"MILearnBranchClick", [](TElWind &w) { w.BranchOperation(QStringLiteral("learn")); }},
        {"MIPostponeClick", [](TElWind &w) { w.BranchOperation(QStringLiteral("postpone")); }},
        {"MIModifyPriorityClick", [](TElWind &w) { w.EditPriority(); }},
        {"MICopyToClipboardClick", [](TElWind &w) { w.CopyElementSource(); }},
        {"MILinkFontClick", [](TElWind &w) { w.MILinkFontClick(); }},
        {"ApplyHighlighter", [](TElWind &w) { w.SetTextStyle(QStringLiteral("Highlight")); }},
        {"RenameFirstComponent", [](TElWind &w) { w.RenameFirstComponent(); }},
        {"ShowHighlights", [](TElWind &w) { w.ShowHighlights(); }},
        {"ClearHighlights", [](TElWind &w) { w.ClearHighlights(); }},
        {"MISearchTextClick", [](TElWind &w) { w.MISearchTextClick(); }},
        {"MIDeleteComponentsClick", [](TElWind &w) { w.MIDeleteComponentsClick(); }},
    };
    // Callers get a reference to the one table, not a copy, so an iterator taken from one call can
    // be compared with the end taken from another, as Run does.
    return table;
}

// The adapter over the program's element window. It keeps no pointer of its own and asks ElWind()
// afresh in its calls, so it can outlive the window and find it again later. Without a window the
// commands do nothing and the queries give a neutral value: 0, false, ctNone, stDisplay or taNone.
// CloseTitleEditor differs, since it goes to a global function without asking for the window.
class TElWindTarget : public TElementTarget {
public:
    // Compares the pointer only. A window that exists but shows no element still counts, so
    // ComponentCount can be 0 while this is true.
    bool Exists() const override { return ElWind() != nullptr; }
    bool Run(const QString &operation) override
    {
        // The match is exact and case-sensitive: "Undo" finds the entry that calls MIUndoClick,
        // while "undo" finds nothing.
        const auto it = operations().constFind(operation);
        TElWind *w = ElWind();
        // Both tests must come before the call below: an end iterator may not be dereferenced, and
        // the operation takes a reference, which needs a real window. The caller gets the same
        // false for an unknown name and for a missing window; Exists tells the two apart.
        if (!w || it == operations().constEnd())
            return false;
        (*it)(*w);
        // True says that the operation was found and called. The table's functions return void, so
        // whether the operation changed something is not reported.
        return true;
    }

    int TheElement() const override { return ElWind() ? ElWind()->TheElement() : 0; }
    // The lambda may capture the argument by reference because call() runs it before returning.
    // The other commands with arguments rely on the same rule.
    void NewElement(int element) override { call([&](TElWind &w) { w.NewElement(element); }); }
    void BringToFront() override { call([](TElWind &w) { w.BringToFront(); }); }
    void SetDefaultFocus() override { call([](TElWind &w) { w.SetDefaultFocus(); }); }
    bool IsActiveWindow() const override
    {
        // The window object and its form are tested separately, since Form() may be null while the
        // window exists. The answer is then false, the same as for a form that is not active.
        TElWind *w = ElWind();
        return w && w->Form() && w->Form()->isActiveWindow();
    }
    void Escape() override { call([](TElWind &w) { w.Escape(); }); }
    // The leading :: picks the global function. Without it the name would resolve to this method,
    // which would call itself without end.
    bool CloseTitleEditor() override { return ::CloseTitleEditor(); }
    void SetElementState(TDisplayState state) override { call([&](TElWind &w) { w.SetElementState(state); }); }

    int ComponentCount() const override
    {
        TElWind *w = ElWind();
        // Element 0 means that nothing is displayed, so the count is reported as 0 without asking
        // ComponentNo(). Callers that loop from 1 to the count then do no passes.
        return w && w->TheElement() != 0 ? w->ComponentNo() : 0;
    }
    int CurrentComponent() const override { return ElWind() ? ElWind()->TheCurrentComponent : 0; }
    bool ValidCurrentComponent() override { return ElWind() && ElWind()->ValidCurrentComponent(); }
    // ctNone covers only the missing window. With a window, the number is passed on as it is and
    // the answer is that of GetType.
    TComponentType ComponentType(int compNo) override { return ElWind() ? ElWind()->GetType(compNo) : ctNone; }
    TDisplayState ComponentState(int compNo) override
    {
        TElWind *w = ElWind();
        // Component numbers start at 1 and include the count: with three components, 1 to 3 reach
        // GetState, while 0 and 4 give stDisplay. The tests run from left to right, so
        // ComponentData is known to be set before it is used. A caller can't tell the fallback
        // from a component that really is in stDisplay, so it should check the number first where
        // that matters.
        return w && w->ComponentData && compNo >= 1 && compNo <= w->ComponentNo() ? w->ComponentData->GetState(compNo)
                                                                                  : stDisplay;
    }
    void SetComponentState(int compNo, TDisplayState state) override
    {
        call([&](TElWind &w) { w.SetState(compNo, state); });
    }
    void MakeCurrent(int compNo) override { call([&](TElWind &w) { w.MakeCurrent(compNo); }); }
    // 0 serves both as the answer without a window and as "no image component". That works because
    // component numbers start at 1, so 0 can't be mistaken for a component.
    int FirstImageComponent() override { return ElWind() ? ElWind()->GetFirstImageComponent() : 0; }
    void ReplaceSelection(int compNo, const QString &text) override
    {
        call([&](TElWind &w) { w.ReplaceSelection(compNo, text); });
    }
    void AddComponent(TComponentType type, TDisplayState state, double fraction) override
    {
        call([&](TElWind &w) { w.AddComponent(type, state, fraction); });
    }
    void AddComponentExt(TComponentType type, TDisplayState state, TCreateType create, double fraction) override
    {
        call([&](TElWind &w) { w.AddComponentExt(type, state, create, fraction); });
    }
    bool HasQuestions(int types) override { return ElWind() && ElWind()->HasQuestions(types); }
    bool HasAnswers(int types) override { return ElWind() && ElWind()->HasAnswers(types); }
    int CountTexts(TComponentTypeSet types) override { return ElWind() ? ElWind()->CountTexts(types) : 0; }

    void GenerateClozeDeletion(bool memorize, bool withInterval) override
    {
        call([&](TElWind &w) { w.GenerateClozeDeletion(memorize, withInterval); });
    }
    void EditFirst(QChar key) override { call([&](TElWind &w) { w.EditFirst(key); }); }
    void SwapFontStyle(int style) override { call([&](TElWind &w) { w.SwapFontStyle(style); }); }
    void ChangeFontSize(int increment) override { call([&](TElWind &w) { w.ChangeFontSize(increment); }); }
    void SetSourceView(bool on) override { call([&](TElWind &w) { w.SetSourceView(on); }); }
    void ShowLabels(bool on) override { call([&](TElWind &w) { w.ShowLabels(on); }); }
    TTaskAdding AddNewTask() override
    {
        TElWind *w = ElWind();
        // The window's AddNewTask fills these in by reference. The element and task numbers are
        // needed only for the call and are dropped; just the cancelled flag reaches the caller,
        // through the result.
        int element = 0, task = 0;
        bool cancelled = false;
        // A missing window and a failed addition both end as taNone. The cancelled flag is looked
        // at only after a successful addition, so taCancelled implies that the element was added:
        // a result of true with cancelled set gives taCancelled, and true without it gives
        // taAdded.
        if (!w || !w->AddNewTask(element, task, cancelled))
            return taNone;
        return cancelled ? taCancelled : taAdded;
    }
    void DeleteElementExt(bool ask) override { call([&](TElWind &w) { w.DeleteElementExt(ask); }); }
    bool AddNewEMail() override
    {
        TElWind *w = ElWind();
        // The place of insertion is fixed here to the current leaf. False can also mean that there
        // is no window to paste into.
        return w && w->AddNewEMail(imCurrentLeaf);
    }
    void ScheduleInInterval(int days) override { call([&](TElWind &w) { w.ScheduleInInterval(days); }); }
    void PopUpElementMenu() override
    {
        TElWind *w = ElWind();
        // The menu belongs to the form and is placed relative to it, so without a form there is
        // nothing to open.
        if (!w || !w->Form())
            return;
        TElWindForm *form = w->Form();
        // The form is brought to the front and activated before the menu opens. Done afterwards,
        // activating another window could take the focus from the popup and close it.
        form->raise();
        form->activateWindow();
        // At the window's left edge, below its title bar and navigation bar.
        const int titleBar = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
        // popup() expects screen coordinates, hence the mapping of the form's origin. With the
        // origin at (100, 50), a title bar metric of 24 and a navigation bar 30 high, the menu
        // opens at (100, 104).
        const QPoint at = form->mapToGlobal(QPoint(0, 0)) + QPoint(0, titleBar + form->NavBar->height());
        // Called before the menu is shown, so that changes it makes to the menu are in place when
        // the user sees it.
        form->ElementMenuPopup();
        // popup() returns at once and doesn't wait for a choice. Code that follows a call of
        // PopUpElementMenu therefore runs while the menu is still open.
        form->ElementMenu->popup(at);
    }
    void OpenComponentMenu(int compNo) override { call([&](TElWind &w) { w.OpenComponentMenu(compNo, 0, 0); }); }

private:
    // The common path of the commands without a result. The function is run at most once, before
    // call() returns, and isn't stored; the lambdas that capture arguments by reference depend on
    // this. Deferring the call, for example through the event queue, would leave them with
    // dangling references.
    static void call(const std::function<void(TElWind &)> &f)
    {
        // ElWind() is read once, so the pointer that was tested is the one used. Without a window
        // the command is dropped silently.
        if (TElWind *w = ElWind())
            f(*w);
    }
};

// The target that replaces the element window, or nullptr for the normal case. The pointer doesn't
// own its object: nothing here deletes it, so whoever installs a target must keep it alive until
// another one, or nullptr, has been installed.
TElementTarget *installed = nullptr;

} // namespace

// Chooses the target anew at each call. Callers should ask again for each command and not keep the
// reference, because a kept one still leads to the old target after SetElementTarget.
TElementTarget &ElementTarget()
{
    // Created on the first call, even when another target is installed, and kept until the program
    // ends. This costs little, as the adapter has no data and looks up the window only when used.
    static TElWindTarget program;
    return installed ? *installed : program;
}

// Swaps the pointer and hands back the old one, so that a temporary target can be undone.
// Installing a double over the normal state returns nullptr, and passing that nullptr back
// restores the element window. Nested installs must be undone in reverse order.
TElementTarget *SetElementTarget(TElementTarget *target)
{
    // Must be read before the assignment below, or the caller would get back the target it has
    // just installed.
    TElementTarget *previous = installed;
    installed = target;
    return previous;
}
