// Bulk operations of incremental reading on the displayed article: the split
// at section markers, the decomposition of an enumeration, the dismembering of
// a multi-component element, deleting processed text and locating extracts.
#include "elementwindow/ElWind.h"

#include "components/web/Web.h"
#include "elementwindow/ElWindForm.h"
#include "database/seams/ContentsServices.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/Queue.h"
#include "core/numeric/RandomNumbers.h"
#include "core/text/HtmlText.h"
#include "core/text/StrUtils.h"
#include "database/BulkCommand.h"
#include "database/Database.h"
#include "database/elements/ItemInfo.h"
#include "elementwindow/reading/ReadingRules.h"
#include "memory/priority/Priority.h"
#include "memory/older/OlderServices.h"
#include "platform/EventHold.h"
#include "platform/Exceptions.h"
#include "platform/SafeWrite.h"
#include "registries/references/ReferenceFormat.h"
#include "registries/text/TextRegistry.h"

#include <QFile>

namespace {

// The background of a text that was processed completely.
constexpr TColor ProcessedBackground = RGBColor(123, 225, 225);

// (1 + 0.15 x Random - 0.15 x Random) x p: a priority near p.
double jitteredPriority(double p)
{
    // Two separate draws push the factor up and down. With draws of 0.8 and 0.2 and p = 50, up is
    // 0.12 and down is 0.03, so the result is 1.09 x 50 = 54.5. The clamp matters near the top:
    // the same draws turn 95 into 103.55, which is cut to 100.
    const double up = 0.15 * Random();
    const double down = 0.15 * Random();
    return std::clamp((1 + up - down) * p, 0.0, 100.0);
}

// Gives the whole text the processed background. The selection is then
// only taken away: clearing it would delete the text it covers.
void markProcessed(TWeb &web)
{
    // The colour goes to what is selected, so the whole text has to be selected before it is set.
    web.SelectAll();
    web.SetBackgroundColor(ProcessedBackground);
    web.SetSelection(0, 0);
}

} // namespace

// SplitHTML makes the children from the stored text. The article itself is coloured as processed
// afterwards, and only if no section was left over, so an interrupted split keeps the children
// made so far but leaves the article's background alone.
void TElWind::MISplitArticleClick()
{
    TDatabase *db = OpenCollection();
    if (!db || !ComponentData || FTheElement == 0)
        return;
    // Falls back to another HTML component when the current one is not HTML. The lookup is handed
    // at least 1, as the current number may be 0.
    int C = TheCurrentComponent;
    if (C < 1 || C > ComponentNo() || GetType(C) != ctHTM)
        C = GetFirstComponent(std::max(1, int(TheCurrentComponent)), TComponentTypeSet{ctHTM});
    if (C == 0)
        return;
    // SplitHTML takes the component from this member and not from a parameter, so the choice has
    // to be stored before it runs.
    TheCurrentComponent = uint8_t(C);
    QString markers;
    if (!Services().Exchange().ChooseSplitMarkers(markers))
        return;
    // Kept in the member because SplitHTML reads it for each cut. A cancelled choice returns above
    // and leaves the earlier markers in place.
    SplitMarkers = markers;
    try {
        TUpdateLockScope lock(*this);
        THourglassScope busy(*this);
        // The text is read from the registry below, so changes still sitting in an editor must be
        // written first, or the children would miss them.
        SaveEditors();
        // A mail message splits as the page it shows.
        if (IsEML(C) && !SaveMailAsHTML(C))
            return;
        TTextRegistry *texts = db->TextRegistryExt();
        const QString HTML = texts ? texts->HTMLFromPosition(ComponentData->GetTextItem(C)) : QString();
        SetElementState(stDisplay);
        bool complete = false;
        {
            TBulkCommandScope automatic(BulkMode);
            complete = SplitHTML(HTML);
        }
        if (complete) {
            if (TWeb *web = Web(C)) {
                SetState(C, stEdit);
                markProcessed(*web);
                // SaveEditor passes over a web text whose Modified is false, so without this the
                // new background would not be stored. For HTML it does not look at the display
                // state, which is why the save can follow the return to stDisplay.
                web->Modified = true;
                SetState(C, stDisplay);
                SaveEditors();
            }
        }
        ComponentData->ClearReadPoint();
        SetModified(ModifyFlags(modSource));
        SaveComponents();
        SetElementState(stDisplay);
        SetDefaultFocus();
        post(WM_QV_APPLYDEFAULTLAYOUT, 0, FTheElement);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot split article"), e);
    }
}

// Cuts sections off the front of a working copy and turns them into children through SplitExtract.
// The result is true when nothing of the copy is left, which the caller takes as leave to mark the
// article.
bool TElWind::SplitHTML(const QString &HTML)
{
    TDatabase *db = OpenCollection();
    if (!db)
        return false;
    // Read once, because SplitExtract displays the article anew after a child is made; all
    // sections then go to the same component number.
    const int C = TheCurrentComponent;
    TProgressBox box;
    box.Show(QStringLiteral("Splitting an article"), HTML.size());
    QString title = db->GetTitle(FTheElement);
    if (const TReference reference = db->GetReferences(FTheElement); !reference.Subject.isEmpty())
        title = reference.Subject;
    // Converted before it is put between tags, so that a title with special characters shows as
    // text and is not read as markup.
    TextToHTML(title);
    const QString heading = QStringLiteral("<strong><font color=\"blue\">") + title + QStringLiteral(" : </font></strong>");
    QString rest = HTML;
    int count = 0, last = 0;
    while (!rest.isEmpty()) {
        // CutNextSection shortens rest, and the loop depends on this to end. Progress is what has
        // gone from it: of 10000 characters with 7500 left, 2500 are shown as done.
        QString section = Services().Exchange().CutNextSection(rest, SplitMarkers);
        box.AddDone(0);
        box.ShowDone(double(HTML.size() - rest.size()));
        // The title and the test for emptiness use the first 5000 characters of the section. A
        // section with no plain text there is dropped unless the markers contain the letter C.
        const QString plain = OneLineText(HTMLToPlainText(section.left(5000)));
        if (!plain.isEmpty() || SplitMarkers.contains(QLatin1Char('C'))) {
            box.Msg(plain);
            const int child = SplitExtract(C, heading + section, plain);
            if (child) {
                // The history gets the first child at once and the last one after the loop; those
                // between are left out. With a single child both calls name the same element.
                last = child;
                if (++count == 1)
                    UpdateHistory(child);
            }
            box.ShowCount(QStringLiteral("Extracts:"), count);
        }
        // Asked after the section was handled, so an interruption falls between two sections. Any
        // answer but Yes resets Quit and the loop goes on. If the break comes after the last
        // section, rest is already empty and the split still counts as complete.
        if (box.Break()) {
            box.hide();
            if (AskYesNo(QStringLiteral("Do you want to interrupt?")) == mrYes)
                break;
            box.Quit = false;
            box.show();
        }
    }
    if (last)
        UpdateHistory(last);
    ContentsServices().RefreshAncestors();
    return rest.isEmpty();
}

// Makes one child topic of the displayed element: a copy of it in which component CompNo holds
// Section. The child is changed through the database and its own component data, without being
// shown, and the parent is displayed again at the end. Returns the child's number, or 0 on
// failure.
int TElWind::SplitExtract(int CompNo, const QString &Section, const QString &Title)
{
    TDatabase *db = OpenCollection();
    const int P = FTheElement;
    if (!db || P == 0)
        return 0;
    try {
        TItemInfo record;
        db->GetItemInfo(P, record);
        const double A = record.AF.ToDouble();
        // Worked out before AddNewElement, so that the children count does not yet include the new
        // child.
        const double ordinal = NextOrdinal(db->ItemInfoSize(), db->GetChildrenCount(P), record.Ordinal.ToDouble());
        // The parent's priority value shrinks a little with each section: 50 becomes 49.75 after
        // one and about 49.5 after two. The child's priority is later drawn near this lowered
        // value.
        const double p = GetElementPriority(P) * 0.995;
        SetElementPriority(P, p);
        ContentsServices().UnRestore(P);
        const int X = db->AddNewElement(-1, P, dmOnNode, etTopic);
        if (X <= 0)
            return 0;
        ContentsServices().MakeVisible(X, false);
        MyDeactivate();
        // The copy comes first because it brings all components of the parent; the text of the one
        // component is then replaced in it.
        db->CopyElement(P, X);
        Services().MainWindow().NewTitle(X, Title);
        {
            auto data = NewComponentData(db);
            if (data->Load(X) && CompNo >= 1 && CompNo <= data->DComponentNo()) {
                TTextRegistry *texts = db->TextRegistryExt();
                const int member = texts ? texts->SaveHTML(Section) : 0;
                if (member > 0)
                    data->SetTextItem(CompNo, member);
                data->SetModified(true);
                data->Save(X);
            }
            data->DisposeData();
        }
        // Both factors are derived from A, the parent's factor read at the start, so the change to
        // the parent does not affect the child.
        db->SetAFactor(X, NewExtractAFactor(int(Section.size()), A));
        db->SetAFactor(P, ParentAFactorAfterExtract(A));
        db->SetOrdinal(X, ordinal);
        ContentsServices().ExpandNode(P);
        // Drawn once and set on both sides of Memorize, so that this same value is the final one
        // whatever priority memorizing leaves behind.
        const double xp = RandomPriorityNear(int(Section.size()), p);
        SetElementPriority(X, xp);
        db->Memorize(X);
        SetElementPriority(X, xp);
        Services().MainWindow().NewParameters(X);
        // Holds while the parent is displayed again. The handler below clears it too, or an
        // exception in NewElement would leave it set for later displays.
        NoReadPoint = true;
        NewElement(P);
        NoReadPoint = false;
        return X;
    } catch (const std::exception &e) {
        NoReadPoint = false;
        ErrorMsgExc(QStringLiteral("Error auto-extracting selection"), e);
        return 0;
    }
}

// Common first step of Decompose and Dismember. Unlike SplitExtract it leaves the window on the
// new child, which the caller then edits and saves before going back with NewElement. A result of
// 0 or less means no child was added. If CopyElement throws, NoReadPoint is cleared by the
// callers' handlers.
int TElWind::AddChildCopy(TDatabase &db, int Parent, TElementType Type, double Priority)
{
    ContentsServices().UnRestore(Parent);
    const int X = db.AddNewElement(-1, Parent, dmOnNode, Type);
    if (X <= 0)
        return X;
    ContentsServices().ExpandNode(Parent);
    NoReadPoint = true;
    CopyElement(Parent, X);
    NoReadPoint = false;
    NewTitle(QStringLiteral("Child: ") + WindowCaption());
    SetElementPriority(X, jitteredPriority(Priority));
    return X;
}

void TElWind::MIDecomposeClick()
{
    TDatabase *db = OpenCollection();
    if (!db || !ComponentData || FTheElement == 0)
        return;
    const int C = GetFirstComponent(1, TComponentTypeSet{ctHTM});
    if (C == 0) {
        InfoMsg(QStringLiteral("Only HTML clozes can be decomposed"));
        return;
    }
    try {
        SaveEditors();
        TWeb *web = Web(C);
        const QString source = web ? web->SourceText(true) : QString();
        const QStringList texts = DecomposeEnumeration(source);
        if (texts.isEmpty()) {
            InfoMsg(QStringLiteral("This text does not include any well-formed enumeration!\r\nExample "
                                   "enumeration:\r\n{water/beer/juice} helps avoid kidney stones"));
            return;
        }
        // Taken before the loop, because the window moves to a child and back in each round. State
        // and mode are put back at the end; number, type and priority must stay the parent's for
        // all children.
        const TDisplayState state = ElementState;
        const TLearningMode mode = LearningMode;
        const int P = FTheElement;
        const TElementType type = GetElementType();
        const double p = GetElementPriority(P);
        TUpdateLockScope lock(*this);
        for (const QString &text : texts) {
            const int X = AddChildCopy(*db, P, type, p);
            if (X <= 0)
                break;
            // The child is a copy, so its text sits under the same component number C as in the
            // parent. Modified has to be set for SaveEditors to store the new text.
            SetState(C, stEdit);
            if (TWeb *child = Web(C)) {
                child->SetHTMLText(text);
                child->Modified = true;
            }
            SetModified(OwnDataFlags());
            SaveEditors();
            AdjustTitle();
            RememberElement(icCloze);
            SaveComponents();
            NoReadPoint = true;
            NewElement(P);
            NoReadPoint = false;
        }
        // The loop has brought the parent back into the window, so this colours the parent's text
        // and not that of the last child.
        if (TWeb *parent = Web(TheCurrentComponent ? TheCurrentComponent : C)) {
            SetState(C, stEdit);
            markProcessed(*parent);
            parent->Modified = true;
        }
        LearningMode = mode;
        SetElementState(state);
        NewTitle(QStringLiteral("Decomposed: ") + WindowCaption());
    } catch (const std::exception &e) {
        NoReadPoint = false;
        ErrorMsgExc(QStringLiteral("Error executing Decompose"), e);
    }
}

// Each component left unticked gets a child holding it together with all ticked ones. With three
// components and the third ticked, one child keeps 1 and 3 and another keeps 2 and 3.
void TElWind::MIDismemberClick()
{
    TDatabase *db = OpenCollection();
    if (!db || !ComponentData || FTheElement == 0)
        return;
    const int count = ComponentNo();
    if (count < 2) {
        InfoMsg(QStringLiteral("You need at least two components to generate elements"));
        return;
    }
    try {
        SaveComponents();
        QStringList captions;
        for (int n = 1; n <= count; ++n) {
            QString text;
            ComponentStr(n, text);
            captions << text;
        }
        QString ticks;
        ChooseChecks(QStringLiteral("Choose components to propagate to all child elements"),
                     QString(count, QLatin1Char('x')), captions, ticks);
        if (ticks.isEmpty())
            return;
        // Components count from 1 and the letters from 0, hence n - 1. The string must hold one
        // letter for each component.
        auto ticked = [&](int n) { return IsCheckedLetter(ticks[n - 1]); };
        const double p = GetElementPriority(FTheElement);
        const TElementType type = GetElementType();
        const int P = FTheElement;
        TUpdateLockScope lock(*this);
        {
            TBulkCommandScope batch(BulkOperationRunning);
            for (int i = 1; i <= count; ++i) {
                if (ticked(i))
                    continue;
                const int X = AddChildCopy(*db, P, type, p);
                if (X <= 0)
                    break;
                // Deleted from the highest number down, since a deletion moves the later
                // components up by one. Going upwards, deleting 1 would make 2 the new 1, and i
                // and the ticks would point to the wrong components.
                for (int n = ComponentNo(); n >= 1; --n)
                    if (n != i && !ticked(n))
                        ComponentData->DeleteComponent(n);
                SetModified(OwnDataFlags());
                AdjustTitle();
                MemorizeCurrentElement(icCloze, true);
                SaveComponents();
                NoReadPoint = true;
                NewElement(P);
                NoReadPoint = false;
            }
        }
        // The window shows the parent again here, so the new title and the dismissal apply to it
        // and not to a child.
        NewTitle(QStringLiteral("Dismembered: ") + WindowCaption());
        DismissCurrentElement();
    } catch (const std::exception &e) {
        NoReadPoint = false;
        ErrorMsgExc(QStringLiteral("Error dismembering multi-component element"), e);
    }
}

// Works on the text's registry file and not on the editor: editing ends, the file is rewritten,
// and the component is reloaded to show the result. A text without an existing file is left as it
// is, without a message.
void TElWind::DeleteProcessedText(int CompNo)
{
    TDatabase *db = OpenCollection();
    if (!db || !ComponentData || CompNo < 1 || CompNo > ComponentNo() || GetType(CompNo) != ctHTM)
        return;
    try {
        SetState(CompNo, stDisplay);
        TTextRegistry *texts = db->TextRegistryExt();
        int posit = ComponentData->GetTextItem(CompNo);
        if (!texts || posit <= 0)
            return;
        TFileStatus status = fsNone;
        const QString file = texts->FileFromPosition(posit, faFirst, status);
        if (file.isEmpty() || status != fsExists)
            return;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Cannot read ") + file);
        const QByteArray before = f.readAll();
        f.close();
        const QByteArray after = RemoveProcessedMarkings(before);
        // The file is written only when the removal changed something; the reload and the clearing
        // of the read point follow in either case.
        if (after != before)
            RewriteFile(file, after);
        ReloadComponent(CompNo);
        ComponentData->ClearReadPoint();
        SetModified(ModifyFlags(modSource));
        SetState(CompNo, stEdit);
        SetDefaultFocus();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot delete processed text"), e);
    }
}

namespace {

bool deleteAround(TElWind &window, int CompNo, bool before)
{
    TDatabase *db = OpenCollection();
    TWeb *web = window.Web(CompNo);
    if (!db || !web || window.GetType(CompNo) != ctHTM)
        return false;
    const QString question = before ? QStringLiteral("Delete text before cursor?\r\nBackup in: ")
                                    : QStringLiteral("Delete text after cursor?\r\nBackup in: ");
    if (AskYesNo(question + db->GetTempPath() + QStringLiteral("/Last text portion delete")) != mrYes)
        return false;
    // Both come before the deletion, so they take effect even if the browser then reports that
    // nothing was deleted.
    window.ComponentData->ClearReadPoint();
    window.SetModified(ModifyFlags(modSource));
    const bool done = before ? web->DeletePriorText() : web->DeleteAfterText();
    PostWindowMessage(window.Form(), WM_QV_RESTOREFOCUS, 0, window.TheElement());
    return done;
}

} // namespace

bool TElWind::DeleteTextBeforeCaret(int CompNo)
{
    return deleteAround(*this, CompNo, true);
}

bool TElWind::DeleteAfterComponentText(int CompNo)
{
    return deleteAround(*this, CompNo, false);
}

void TElWind::MILocateExtractsClick()
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    try {
        TItemInfo record;
        db->GetItemInfo(FTheElement, record);
        // A RootArticle of 0 means that the element is itself the source. Started on element 12
        // with root 0, or on its extract 40 with root 12, the search looks for the same root 12.
        const int root = record.RootArticle ? record.RootArticle : FTheElement;
        const int total = db->ItemInfoSize();
        TProgressBox box;
        box.Show(QStringLiteral("Generating browser"), total);
        TQueue found(QString(), InMemory);
        // The source opens the list, which is why the loop skips it.
        found.Add(root, Unique);
        for (int e = 1; e <= total; ++e) {
            // The box is refreshed and asked for a break at each 200th element. A break ends the
            // scan early, and what was found up to then is still saved and opened.
            if (e % 200 == 0) {
                box.ShowDone(e);
                box.ShowCount(QStringLiteral("Found"), found.Size);
                if (box.Break())
                    break;
            }
            if (e == root || db->GetStatus(e) == esDeleted)
                continue;
            TItemInfo info;
            db->GetItemInfo(e, info);
            if (info.RootArticle == root)
                found.Push(e);
        }
        box.hide();
        const QString file = db->GetSubsetPath() + QStringLiteral("/extracts.sub");
        found.SaveToFile(file);
        Services().MainWindow().OpenSubsetBrowser(file);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot find all extract of the source article"), e);
    }
}
