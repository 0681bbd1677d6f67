// Extracts and clozes: a selected fragment of the edited text becomes a new
// child element (a topic or task, or a cloze item), the fragment is marked in
// the parent, and the parent is shown again as it was.
#include "elementwindow/ElWind.h"

#include "components/web/Web.h"
#include "components/web/WebText.h"
#include "database/seams/ContentsServices.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/text/HtmlText.h"
#include "core/numeric/RandomNumbers.h"
#include "core/text/StrUtils.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/elements/ItemInfo.h"
#include "elementwindow/ElWindForm.h"
#include "elementwindow/reading/ReadingRules.h"
#include "database/seams/MemoryServices.h"
#include "memory/priority/Priority.h"
#include "memory/older/OlderServices.h"
#include "database/seams/PlanningServices.h"
#include "registries/references/ReferenceFormat.h"
#include "registries/references/ReferenceRegistry.h"
#include "registries/text/TextRegistry.h"
#include "database/seams/SleepServices.h"
#include "planning/Tasklist.h"
#include "platform/EventHold.h"

#include <QCoreApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace {

// NoReadPoint set for one display call, cleared on every way out.
class TNoReadPoint {
public:
    explicit TNoReadPoint(TElWind &window) : FWindow(window) { FWindow.NoReadPoint = true; }
    ~TNoReadPoint() { FWindow.NoReadPoint = false; }

private:
    TElWind &FWindow;
};

// The task of a task extract, in the collection's current tasklist; the
// extract is dismissed (it lives in the tasklist, not in learning).
void makeTask(TDatabase &db, int X, double time, const QString &description)
{
    db.SetEType(X, etTask, false, false);
    int task = 0;
    if (db.Tasklist)
        task = db.Tasklist->AddTask(TNewTask{X, 10.0, time, description});
    db.SetTaskData(X, task, CurrentTasklistNo);
    db.DismissElement(X);
}

// Leaves the characters S..S+L of the document alone (L clamped to the
// text), marked modified.
void keepOnly(QTextDocument &doc, int S, int L)
{
    const int size = int(doc.characterCount()) - 1;
    S = std::clamp(S, 0, size);
    QTextCursor c(&doc);
    c.setPosition(std::min(S + std::max(0, L), size));
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.setPosition(0);
    c.setPosition(S, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    doc.setModified(true);
}

// Stores a text of a new child, the page ChildPage makes of Body, as the HTML
// component's save stores an edited text: a member named as it names it,
// without the reference block. Its position, 0 when none.
int storeChildText(TDatabase &db, const QString &Body, bool FullHTML, const QString &Direction)
{
    TTextRegistry *texts = db.TextRegistryExt();
    if (!texts)
        return 0;
    const QString name = HTMLMemberName(HTMLToPlainText(Body), [&Body] { return Body; });
    if (name.isEmpty())
        return 0;
    QString reference, rest;
    SplitReferences(name, reference, rest);
    int position = 0, slot = 0;
    bool shut = false;
    texts->OpenRegistryFiles(shut);
    texts->SaveHTMLToBestPosition(ChildPage(Body, FullHTML, Direction), rest, position, slot);
    texts->CloseRegistryFiles(shut);
    return position;
}

} // namespace

void TElWind::GenerateExtract(TElementType EType, bool Memorize, bool WithInterval)
{
    try {
        // An extract is a child of the element shown: none without one (the
        // template window shows a template).
        if (FTheElement == 0)
            return;
        const int CompNo = GetEditedTextCompNo();
        if (CompNo == 0)
            return;
        TTypeAheadScope typing;
        SleepServices().RegisterTimelineActivity();
        TheCurrentComponent = uint8_t(CompNo);
        const int parent = FTheElement;
        if (GetType(CompNo) == ctHTM)
            ExtractSelection(EType, Memorize, WithInterval);
        else
            ExtractPlainSelection(EType, Memorize, WithInterval);
        if (typing.Typed() && FTheElement == parent && GetEditedTextCompNo() == CompNo)
            CaretAfterFragment(CompNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Extract error"), e);
    }
}

void TElWind::ExtractSelection(TElementType EType, bool Memorize, bool WithInterval)
{
    TDatabase *db = OpenCollection();
    const int C = GetEditedTextCompNo();
    TWeb *web = C ? Web(C) : nullptr;
    if (!db || !web)
        return;
    try {
        if (!web->GetTextRange())
            return;
        if (web->GetHTMLSelection().isEmpty())
            return;
        TheCurrentComponent = uint8_t(C);
        int S = 0, L = 0;
        GetTextSelection(C, S, L);
        SetReadPoint(S, L);
        if (L == 0)
            return;
        const int scroll = web->GetScrollTop();
        TUpdateLockScope lock(*this);
        const QString F = web->GetHTMLSelection();
        if (web->MarkSelection(ExtractMarking(F)))
            web->Modified = true;
        else
            web->SetBackgroundColor(RGBColor(123, 225, 225));
        const QString rtl = web->GetRTL();
        const TLearningMode mode = LearningMode;
        // The window goes on showing the parent: its views wait for it, and
        // the child's text is stored, not shown.
        TParentViewsKept kept(*this, C);
        SetElementState(stDisplay);

        const int P = FTheElement;
        TItemInfo record;
        db->GetItemInfo(P, record);
        const int R = record.RootArticle ? record.RootArticle : P;
        const double A = record.AF.ToDouble();
        const double ordinal = NextOrdinal(db->ItemInfoSize(), db->GetChildrenCount(P), record.Ordinal.ToDouble());
        SaveEditors();
        const double p = GetElementPriority(P) * 0.995;
        SetElementPriority(P, p);

        ContentsServices().UnRestore(P);
        const int X = db->AddNewElement(-1, P, dmOnNode, EType);
        if (X <= 0)
            return;
        kept.Child(X);
        // The new child alone is selected in the tree.
        ContentsServices().MakeVisible(X, true);
        {
            TNoReadPoint noReadPoint(*this);
            CopyElement(P, X);
        }
        // The child's text is the fragment alone.
        SetState(C, stEdit);
        SetTextItem(C, storeChildText(*db, ProgramSource(F), ComponentData->GetFullHTML(C), rtl));
        ApplyBestExtractTemplate(X, C);
        SaveEditors();
        const int T = GetTextLength(C);
        if (EType == etTask)
            makeTask(*db, X, T / 1000.0, QString());
        db->SetAFactor(X, NewExtractAFactor(T, A));
        db->SetAFactor(P, ParentAFactorAfterExtract(A));
        db->SetOrdinal(X, ordinal);
        db->SetRootArticle(X, R);
        ContentsServices().ExpandNode(P);
        AdjustTitle();

        bool cancelled = false;
        if (Memorize) {
            const double xp = RandomPriorityNear(L, p);
            SetElementPriority(X, xp);
            RememberElement(icOptimum);
            if (WithInterval) {
                cancelled = !MemoryServices().EditElementPriority(X);
                if (FTheElement != X)
                    NewElement(X);
            } else {
                SetElementPriority(X, xp);
            }
        } else {
            if (EType != etTask && db->Pending)
                db->Pending->Add(X, Unique);
            Services().MainWindow().NewParameters(X);
        }
        if (cancelled) {
            QCoreApplication::processEvents();
            SaveComponents();
            DeleteElementExt(false);
            QCoreApplication::processEvents();
        }

        {
            TNoReadPoint noReadPoint(*this);
            NewElement(P);
        }
        LearningMode = mode;
        SetState(C, stEdit);
        BringToFront();
        TWeb *parent = Web(C);
        if (!parent)
            return;
        parent->WaitLoad(false);
        if (cancelled) {
            // The fragment loses its marking (the text inside stays as it is).
            QString source = parent->SourceText(false);
            if (UnmarkExtract(source, F)) {
                parent->SetHTMLText(source);
                parent->Modified = true;
            } else {
                parent->SetSelection(S, L);
                parent->SetBackgroundColor(clWhite);
            }
            parent->SetScrollTop(scroll);
            TheCurrentComponent = uint8_t(C);
            SetReadPoint();
        } else {
            // The read-point goes on the fragment's last character, which
            // selecting the read-point selects.
            parent->SetScrollTop(scroll);
            TheCurrentComponent = uint8_t(C);
            SetReadPoint(S + L - 1, 1);
        }
        SelectReadPoint();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error extracting selection"), e);
    }
}

int TElWind::ExtractPlainSelection(TElementType EType, bool Memorize, bool WithInterval)
{
    TDatabase *db = OpenCollection();
    const int C = GetEditedTextCompNo();
    if (!db || C == 0)
        return 0;
    try {
        int S = 0, L = 0;
        GetTextSelection(C, S, L);
        if (L == 0)
            return 0;
        const TDisplayState state = ElementState;
        const TLearningMode mode = LearningMode;
        const uint8_t grade = RecentGrade;
        const bool rich = GetType(C) == ctRTF;
        SaveEditors();
        SetElementState(stDisplay);
        TUpdateLockScope lock(*this);
        const int firstLine = rich && RichEdit(C) ? RichEdit(C)->verticalScrollBar()->value() : 0;
        QString E = GetElementReferenceText();
        if (E.isEmpty())
            E = BuildTextReferenceTag(C);

        const int P = FTheElement;
        ContentsServices().UnRestore(P);
        const int X = db->AddNewElement(-1, P, dmOnNode, EType);
        if (X <= 0)
            return 0;
        ContentsServices().ExpandNode(P);
        {
            TNoReadPoint noReadPoint(*this);
            CopyElement(P, X);
        }
        NewTitle(QStringLiteral("Child: ") + WindowCaption());

        SetState(C, stEdit);
        QTextDocument *doc = Memo(C) ? Memo(C)->document() : RichEdit(C) ? RichEdit(C)->document() : nullptr;
        if (doc) {
            keepOnly(*doc, S, L);
            if (!E.isEmpty()) {
                QTextCursor c(doc);
                c.movePosition(QTextCursor::End);
                const int at = c.position();
                c.insertText(QStringLiteral("\n") + E);
                if (QTextEdit *edit = rich ? RichEdit(C) : nullptr) {
                    c.setPosition(at);
                    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
                    edit->setTextCursor(c);
                    SetProcessedFont(C, 3);
                }
            }
        }
        SaveEditors();
        if (EType == etTask)
            makeTask(*db, X, GetTextLength(C) / 1000.0, QStringLiteral("-"));
        ContentsServices().ExpandNode(P);
        AdjustTitle();
        if (Memorize) {
            RememberElement(WithInterval ? icAsk : icOptimum);
        } else {
            if (EType != etTask && db->Pending)
                db->Pending->Add(X, Unique);
            Services().MainWindow().NewParameters(X);
        }

        {
            TNoReadPoint noReadPoint(*this);
            NewElement(P);
        }
        SetTextSelection(C, S, L);
        if (rich) {
            SetProcessedFont(C, 1);
            SetModified(ModifyFlags(modSource));
            if (QTextEdit *edit = RichEdit(C))
                edit->document()->setModified(true);
        }
        LearningMode = mode;
        RecentGrade = grade;
        ElementState = state;
        SetState(C, stEdit);
        if (rich && RichEdit(C))
            RichEdit(C)->verticalScrollBar()->setValue(firstLine);
        SetTextSelection(C, S + L - 1, 1);
        TheCurrentComponent = uint8_t(C);
        SetReadPoint();
        return X;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error extracting text selection"), e);
        return 0;
    }
}

QString TElWind::GetElementReferenceText()
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0 || db->GetReferenceNo(FTheElement) <= 0 || !db->ReferenceRegistry)
        return QString();
    int reference = db->GetReferenceNo(FTheElement);
    QString html = db->ReferenceRegistryExt() ? db->ReferenceRegistryExt()->GetReferenceHTML(reference) : QString();
    html.remove(QStringLiteral("#Quorvalen Reference:"));
    html.replace(QStringLiteral("<br>"), QStringLiteral("\r\n"), Qt::CaseInsensitive);
    return HTMLToPlainText(html).trimmed();
}

QString TElWind::BuildTextReferenceTag(int CompNo)
{
    // The references a plain text carries itself ("#Title: ..." lines).
    try {
        const QString text = ComponentData->GetText(CompNo);
        TReference fields;
        ParseReference(FTheElement, fields, text, ComponentData->GetTextItem(CompNo));
        if (fields.Subject.isEmpty() && fields.Author.isEmpty() && fields.Date.isEmpty() && fields.Source.isEmpty()
            && fields.Link.isEmpty() && fields.Comment.isEmpty())
            return QString();
        QString block = BuildReferenceHTML(fields, 0);
        block.remove(QLatin1Char('\n'));
        block.replace(QLatin1Char('\r'), QStringLiteral("<br>\r\n"));
        return block;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error generating reference tag"), e);
        return QString();
    }
}

void TElWind::GenerateClozeDeletion(bool Memorize, bool WithInterval)
{
    try {
        TDatabase *db = OpenCollection();
        if (!db || FTheElement == 0)
            return;
        if (GetElementType() == etItem) {
            InfoMsg(QStringLiteral("You cannot execute cloze deletion on items!"));
            SetDefaultFocus();
            return;
        }
        const int CompNo = GetEditedTextCompNo();
        if (CompNo == 0)
            return;
        TTypeAheadScope typing;
        SleepServices().RegisterTimelineActivity();
        TheCurrentComponent = uint8_t(CompNo);
        const int parent = FTheElement;
        // The HTML cloze leaves the caret after the fragment itself; the plain
        // one leaves the fragment selected.
        if (GetType(CompNo) == ctHTM) {
            ClozeDeletion(Memorize, WithInterval);
        } else {
            PlainClozeDeletion(Memorize, WithInterval);
            if (typing.Typed() && FTheElement == parent && GetEditedTextCompNo() == CompNo)
                CaretAfterFragment(CompNo);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error at cloze deletion"), e);
    }
}

void TElWind::ClozeDeletion(bool Memorize, bool WithInterval)
{
    TDatabase *db = OpenCollection();
    const int C = GetEditedTextCompNo();
    if (!db || C == 0)
        return;
    if (GetType(C) != ctHTM) {
        ErrorMsg(QStringLiteral("Cannot execute HTML cloze deletion on non-HTML text"));
        return;
    }
    try {
        SaveEditors();
        TWeb *web = Web(C);
        if (!web)
            return;
        int S = 0, L = 0;
        GetTextSelection(C, S, L);
        if (L == 0)
            return;
        const QString F = web->GetHTMLSelection();
        const QString D = web->GetRTL();
        const int Y = ComponentData->GetStyleItem(C);
        const bool H = ComponentData->GetFullHTML(C);
        // The parent marks the fragment as clozed the way an extract is
        // marked (within each paragraph of a fragment of whole ones); the
        // question has the gap in place of the marked text.
        web->MarkSelection(ClozedMarking(F));
        web->Modified = true;
        // The marker stands in for the marked fragment in a copy of the text:
        // the text on screen never shows it.
        QString Question = web->SourceWithSelectionAs(ClozeMarker);
        ReplaceAllText(Question, ClozeMarker, ClozeGapHTML);
        StripProcessedSpans(Question);

        const TDisplayState state = ElementState;
        const TLearningMode mode = LearningMode;
        const int P = FTheElement;
        TItemInfo record;
        db->GetItemInfo(P, record);
        const int R = record.RootArticle ? record.RootArticle : P;
        const double ordinal = NextOrdinal(db->ItemInfoSize(), db->GetChildrenCount(P), record.Ordinal.ToDouble());

        TUpdateLockScope lock(*this);
        // The window goes on showing the parent: its views wait for it, and
        // the child's texts are stored, not shown.
        TParentViewsKept kept(*this, C);
        int AnswerComp = 0;
        const bool NeedAnswer = LocateAnswerComponent(C, AnswerComp);
        ContentsServices().UnRestore(P);
        const double p = GetElementPriority(P) * (1 - 0.1 * Random());
        SetElementPriority(P, p);
        const int reference = db->GetReferenceNo(P);
        const int X = db->AddNewElement(-1, P, dmOnNode, etItem);
        if (X <= 0)
            return;
        kept.Child(X);
        SetElementPriority(X, NewClozePriority(p));
        db->SetReferenceNo(X, reference);
        ContentsServices().ExpandNode(P);
        {
            TNoReadPoint noReadPoint(*this);
            CopyElement(P, X);
        }
        SetState(C, stEdit);
        ComponentData->SetFullHTML(C, H);
        if (TWeb *q = Web(C))
            q->FullHTML = H;
        SetTextItem(C, storeChildText(*db, Question, H, QString()));
        if (NeedAnswer) {
            AddAnswerComponent(C, ctHTM);
            AnswerComp = ComponentNo();
            ComponentData->SetStyleItem(AnswerComp, Y);
            SetModified(ModifyFlags(modDetach));
        }
        if (AnswerComp) {
            SetState(AnswerComp, stEdit);
            if (GetType(AnswerComp) == ctHTM) {
                ComponentData->SetFullHTML(AnswerComp, H);
                QString answer = ProgramSource(F);
                StripProcessedSpans(answer);
                SetTextItem(AnswerComp, storeChildText(*db, answer, H, D));
            } else {
                SetPlainText(AnswerComp, HTMLToPlainText(F));
            }
        }
        SaveEditors();
        SetModified(ModifyFlags(modSource));
        SaveComponents();
        SetTemplateUsed(0);
        SetModified(0);
        db->SetOrdinal(X, ordinal);
        db->SetRootArticle(X, R);
        ContentsServices().ExpandNode(P);
        ContentsServices().MakeVisible(X, true);
        if (Memorize) {
            RememberElement(WithInterval ? icAsk : icCloze);
        } else {
            if (db->Pending)
                db->Pending->Add(X, NotUnique);
            Services().MainWindow().NewParameters(X);
        }

        {
            TNoReadPoint noReadPoint(*this);
            NewElement(P);
        }
        // The new cloze takes the template its concept asks for.
        ApplyTemplatePerRequest(X, db->GetConceptGroup(X));
        // The parent shows its text as it was saved before the copy: with the
        // fragment marked.
        SetState(C, stEdit);
        LearningMode = mode;
        ElementState = state;
        // The caret stands right after the clozed fragment, outside its
        // marking: a selection left over its last character would paint that
        // letter in the selection's colour instead of the marking's, and the
        // keys typed next would replace it. The view that came back still
        // has the marking selected; one loaded anew selects its end first.
        if (!kept.EditedViewCameBack())
            SetTextSelection(C, S + L - 1, 1);
        CaretAfterFragment(C);
        // The keys go on to the parent's text, those typed during the cloze
        // first.
        TheCurrentComponent = uint8_t(C);
        SetDefaultFocus();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error generating cloze deletion"), e);
    }
}

void TElWind::PlainClozeDeletion(bool Memorize, bool WithInterval)
{
    TDatabase *db = OpenCollection();
    const int C = GetEditedTextCompNo();
    if (!db || C == 0)
        return;
    try {
        SaveEditors();
        int S = 0, L = 0;
        GetTextSelection(C, S, L);
        if (L == 0)
            return;
        const TDisplayState state = ElementState;
        const TLearningMode mode = LearningMode;
        const bool rich = GetType(C) == ctRTF;
        TUpdateLockScope lock(*this);
        int AnswerComp = 0;
        const bool NeedAnswer = LocateAnswerComponent(C, AnswerComp);
        const int P = FTheElement;
        ContentsServices().UnRestore(P);
        const int X = db->AddNewElement(-1, P, dmOnNode, etItem);
        if (X <= 0)
            return;
        ContentsServices().ExpandNode(P);
        {
            TNoReadPoint noReadPoint(*this);
            CopyElement(P, X);
        }
        NewTitle(QStringLiteral("Child: ") + WindowCaption());
        if (NeedAnswer) {
            AddAnswerComponent(C, ctRTF);
            AnswerComp = ComponentNo();
            SetModified(ModifyFlags(modDetach));
        }
        if (AnswerComp) {
            // The answer starts as the question's whole text (its own copy:
            // the question's member stays the parent's).
            SetState(C, stEdit);
            SetState(AnswerComp, stEdit);
            if (QPlainTextEdit *to = Memo(AnswerComp)) {
                to->setPlainText(Memo(C) ? Memo(C)->toPlainText()
                                         : RichEdit(C) ? RichEdit(C)->toPlainText() : ComponentData->GetText(C));
            } else if (QTextEdit *to = RichEdit(AnswerComp)) {
                if (QTextEdit *from = RichEdit(C))
                    to->setHtml(from->toHtml());
                else
                    to->setPlainText(Memo(C) ? Memo(C)->toPlainText() : ComponentData->GetText(C));
            }
            if (QPlainTextEdit *memo = Memo(AnswerComp))
                keepOnly(*memo->document(), S, L);
            else if (QTextEdit *edit = RichEdit(AnswerComp))
                keepOnly(*edit->document(), S, L);
        }
        SetState(C, stEdit);
        SetTextSelection(C, S, L);
        DeleteSelection(C);
        ReplaceSelectionMarked(C, QStringLiteral("[...]"), 4);
        SetTextSelection(C, S + 5, 0);
        if (QPlainTextEdit *memo = Memo(C))
            memo->document()->setModified(true);
        else if (QTextEdit *edit = RichEdit(C))
            edit->document()->setModified(true);
        SetModified(OwnDataFlags());
        AdjustTitle();
        ContentsServices().ExpandNode(P);
        if (Memorize) {
            RememberElement(WithInterval ? icAsk : icOptimum);
        } else {
            if (db->Pending)
                db->Pending->Add(X, NotUnique);
            Services().MainWindow().NewParameters(X);
        }
        SaveComponents();

        {
            TNoReadPoint noReadPoint(*this);
            NewElement(P);
        }
        // The new cloze takes the template its concept asks for.
        ApplyTemplatePerRequest(X, db->GetConceptGroup(X));
        SetTextSelection(C, S, L);
        if (rich) {
            SetProcessedFont(C, 2);
            if (QTextEdit *edit = RichEdit(C))
                edit->document()->setModified(true);
            SetModified(ModifyFlags(modSource));
        }
        LearningMode = mode;
        ElementState = state;
        SetTextSelection(C, S, L);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error generating non-HTML cloze deletion"), e);
    }
}

void TElWind::CaretAfterFragment(int CompNo)
{
    if (TWeb *web = Web(CompNo)) {
        web->CaretAfterMarking();
        return;
    }
    int S = 0, L = 0;
    GetTextSelection(CompNo, S, L);
    SetTextSelection(CompNo, S + L, 0);
}

bool TElWind::LocateAnswerComponent(int QuestionComp, int &AnswerComp)
{
    AnswerComp = 0;
    try {
        for (int n = 1; n <= ComponentNo(); ++n) {
            if (n == QuestionComp)
                continue;
            const TComponentType type = GetType(n);
            if (((type == ctText || type == ctHTM) && ComponentData->IsAnswer(n)) || type == ctSpell) {
                AnswerComp = n;
                return false;
            }
        }
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot locate answer component"), e);
        return true;
    }
}

void TElWind::ExtractPortion()
{
    const int n = GetEditedTextCompNo();
    if (n != 0) {
        MakeCurrent(n);
        MIRememberExtractClick();
    } else if (!ExtractPendingYouTubeExtracts() && !ExtractCurrentYouTubeSelection()) {
        // No text edited and no video: the element's first picture, wherever
        // the current component is (a question text shown in learning).
        if (const int c = GetFirstComponent(1, {ctImage})) {
            MakeCurrent(c);
            StartPictureExtract();
        }
    }
    BringToFront();
}
