// The element window's side of the components: the shown object and the
// editing frame of each component, their display states and the display-at
// rule, the rectangles in the component area, and the load, reload, save and
// destroy cycle of the shown element's components.
#include "elementwindow/ElWind.h"

#include "components/ComponentEditor.h"
#include "components/editors/AlignmentProcedures.h"
#include "components/editors/OrderEditor.h"
#include "components/TranslationEditor.h"
#include "components/images/Image.h"
#include "components/templates/ComponentTexts.h"
#include "components/web/Web.h"
#include "core/Fonts.h"
#include "core/Messages.h"
#include "core/text/StrUtils.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/elements/ItemInfo.h"
#include "elementwindow/ElWindForm.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/PaintBox.h"
#include "platform/Rounding.h"
#include "registries/filespace/Filespace.h"
#include "registries/media/ImageRegistry.h"
#include "registries/Registry.h"
#include "registries/templates/TemplateRegistry.h"
#include "registries/text/TextRegistry.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QToolButton>
#include <QTimer>
#include <utility>

namespace {

// The shown object of an ellipse, a rectangle or a rounded rectangle.
class TShape : public QWidget {
public:
    TShape(QWidget *parent, TComponentType type) : QWidget(parent), FType(type) {}
    QColor Brush = Qt::white;
    Qt::BrushStyle Style = Qt::SolidPattern;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QBrush(Brush, Style));
        // The half-pixel inset keeps the one-pixel outline inside the widget and on pixel centres.
        // A widget of 100 by 50 draws from 0.5, 0.5 to 99.5, 49.5; without the inset half of the
        // line would be clipped at the edges.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (FType == ctEllipse)
            p.drawEllipse(r);
        else if (FType == ctRRect)
            p.drawRoundedRect(r, 8, 8);
        else
            p.drawRect(r);
    }

private:
    TComponentType FType;
};

} // namespace

// Stores the 1-based component number on the object and, recursively, on the child widgets it has
// at this moment. Children made later are not covered, and the number goes stale when a component
// changes place, which is why ApplyComponentOrder tags the objects again.
void TagComponentWidgets(QWidget *object, int CompNo)
{
    object->setProperty("Tag", CompNo);
    for (QWidget *child : object->findChildren<QWidget *>())
        child->setProperty("Tag", CompNo);
}

// ---- Access ----

QWidget *TElWind::Object(int CompNo) const
{
    // The bound is MaxComponents and not the present component count, so that DestroyQVComponents
    // can also reach slots beyond the loaded components. A number out of range and an empty slot
    // both give null, and callers have to test for it.
    return CompNo >= 1 && CompNo <= MaxComponents ? Objects[CompNo - 1].data() : nullptr;
}

TComponentEditor *TElWind::Editor(int CompNo) const
{
    return CompNo >= 1 && CompNo <= MaxComponents ? Editors[CompNo - 1].data() : nullptr;
}

bool TElWind::IsEditorActive(int CompNo) const
{
    const TComponentEditor *editor = Editor(CompNo);
    // isHidden tells whether the frame itself was hidden, not whether it is on screen. An editor
    // therefore still counts as active while the whole window is hidden or minimised.
    return editor && !editor->isHidden();
}

int TElWind::ComponentNo() const
{
    return ComponentData ? ComponentData->DComponentNo() : 0;
}

// True means that the caller must stop. Missing component data gives true without a message, while
// 0, a negative number or one past the end is reported to the user. With three components, 3
// returns false and 4 shows the message with the operation's name.
bool TElWind::InvalidComponentNo(int CompNo, const QString &Operation)
{
    if (!ComponentData)
        return true;
    if (CompNo == 0) {
        ErrorMsg(QStringLiteral("Wrong component index: 0"));
        return true;
    }
    if (CompNo < 0 || CompNo > ComponentNo()) {
        ErrorMsg(QStringLiteral("The component does not exist\r\nOperation: ") + Operation
                 + QStringLiteral("\r\nComponent #") + QString::number(CompNo) + QStringLiteral("\r\nComponent number: ")
                 + QString::number(ComponentNo()));
        return true;
    }
    return false;
}

// Not a pure test: a current component outside 1 to the component count is reset to 0, so later
// code sees "none" and not a stale number.
bool TElWind::ValidCurrentComponent()
{
    if (TheCurrentComponent >= 1 && TheCurrentComponent <= ComponentNo())
        return true;
    TheCurrentComponent = 0;
    return false;
}

TComponentType TElWind::GetType(int CompNo)
{
    // Component 0 is answered here because InvalidComponentNo would report it as an error; here it
    // simply means no component.
    if (CompNo == 0)
        return ctNone;
    if (InvalidComponentNo(CompNo, QStringLiteral("Retrieving component type")))
        return ctNone;
    return ComponentData->GetType(CompNo);
}

void TElWind::ComponentStr(int CompNo, QString &Text)
{
    try {
        QString s = QStringLiteral("Component #") + QString::number(CompNo) + QStringLiteral(" (")
                    + ComponentTypeName(ComponentData->GetType(CompNo)) + QStringLiteral("): \"")
                    + ComponentData->GetRegisteredName(CompNo);
        // The line breaks of the name are handled before the closing quote is added. Text is
        // assigned last, so when something above throws, the caller's string keeps its former
        // value.
        OneLineSpaces(s);
        Text = s + QStringLiteral("\" ");
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get component data"), e);
    }
}

// Searches circularly from StartCompNo and returns the first component whose type is in the set,
// with its item in ItemNo. ItemNo may be 0 for an empty component. When nothing matches, the
// result is 0 and ItemNo stays -1, so the two cases can be told apart.
int TElWind::GetFirstComponentExt(int StartCompNo, TComponentTypeSet TypeSet, int &ItemNo)
{
    ItemNo = -1;
    try {
        const int count = ComponentNo();
        if (StartCompNo < 1 || StartCompNo > count)
            StartCompNo = 1;
        for (int k = 0; k < count; ++k) {
            // Turns the 1-based start and the step into a wrapped 1-based number. With four
            // components and a start of 3 the visits go 3, 4, 1, 2.
            const int i = (StartCompNo - 1 + k) % count + 1;
            if (TypeSet.Contains(ComponentData->GetType(i))) {
                ItemNo = ComponentData->GetComponentItem(i);
                return i;
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error fetching the first component"), e);
    }
    return 0;
}

int TElWind::GetFirstComponent(int StartCompNo, TComponentTypeSet TypeSet)
{
    int item = 0;
    return GetFirstComponentExt(StartCompNo, TypeSet, item);
}

// Finds a component of the wanted types that has no registry item, in the same circular order as
// GetFirstComponentExt, and returns 0 when there is none.
int TElWind::GetFirstEmptyComponent(int StartCompNo, TComponentTypeSet TypeSet)
{
    try {
        const int count = ComponentNo();
        if (count == 0)
            return 0;
        if (StartCompNo < 1 || StartCompNo > count)
            StartCompNo = 1;
        for (int k = 0; k < count; ++k) {
            const int start = (StartCompNo - 1 + k) % count + 1;
            int item = 0;
            const int found = GetFirstComponentExt(start, TypeSet, item);
            // The inner search may skip ahead to a later component. Its result counts only when it
            // stopped at start itself, meaning that this component has the right type; item 0 then
            // says it is empty. Later components get their own turn as start.
            if (found == start && item == 0)
                return found;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error searching for empty components"), e);
    }
    return 0;
}

int TElWind::GetFirstImageComponent()
{
    // The search begins at the current component and wraps, so a selected image wins over earlier
    // ones. With no current component (0) it begins at component 1.
    return GetFirstComponent(TheCurrentComponent, {ctImage});
}

// The comparison is exact, including case. When several components share the name the lowest
// number is returned, and 0 when none has it.
int TElWind::GetComponentFromName(const QString &Name)
{
    for (int i = 1; i <= ComponentNo(); ++i)
        if (ComponentData->GetRegisteredName(i, true) == Name)
            return i;
    return 0;
}

int TElWind::CountComponentType(TComponentTypeSet TypeSet, bool CanBeEmpty)
{
    int n = 0;
    for (int i = 1; i <= ComponentNo(); ++i)
        if (TypeSet.Contains(ComponentData->GetType(i)) && (CanBeEmpty || ComponentData->GetComponentItem(i) != 0))
            ++n;
    return n;
}

// Looks at component 1 alone. For an HTML component the live view is asked first, since it may
// hold a newer text than the data; the stored text is used when no view exists. For other than
// text types the result is empty.
void TElWind::GetFirstHTMLText(QString &Text) const
{
    Text.clear();
    try {
        if (ComponentNo() < 1)
            return;
        switch (ComponentData->GetType(1)) {
        case ctHTM:
            if (auto *web = qobject_cast<TWeb *>(Object(1)))
                Text = web->SourceText(false);
            else
                Text = ComponentData->GetText(1);
            break;
        case ctText:
        case ctRTF:
            Text = ComponentData->GetText(1);
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot retrieve article text"), e);
    }
}

// Returns the stored text of the first text component. htmlSource is filled only when that is
// component 1 and it is HTML: with an image first and an HTML text second, text comes from
// component 2 and htmlSource stays empty.
bool TElWind::FirstTextComponent(QString &text, QString &htmlSource) const
{
    text.clear();
    htmlSource.clear();
    for (int i = 1; i <= ComponentNo(); ++i)
        if (IsTextComponent(ComponentData->GetType(i))) {
            text = ComponentData->GetText(i);
            if (i == 1 && ComponentData->GetType(1) == ctHTM)
                GetFirstHTMLText(htmlSource);
            return true;
        }
    return false;
}

void TElWind::DetectTitleComponent()
{
    TitleComponent = uint8_t(ComponentData ? ComponentData->FindFirstQTextComponent() : 0);
}

bool TElWind::ObjectPresent(int Posit, TComponentType CType)
{
    for (int i = 1; i <= ComponentNo(); ++i)
        if (ComponentData->GetType(i) == CType && ComponentData->GetComponentItem(i) == Posit)
            return true;
    return false;
}

// Hides the widgets without touching the component's display state, so a later ShowObject decides
// anew from that state whether the object appears.
void TElWind::HideComponent(int CompNo)
{
    if (InvalidComponentNo(CompNo, QStringLiteral("Hide component")))
        return;
    if (TComponentEditor *editor = Editor(CompNo))
        editor->hide();
    if (QWidget *o = Object(CompNo))
        o->hide();
}

// ---- Rectangles ----

bool TElWind::IsAnswer(int compNo) const
{
    return compNo >= 1 && compNo <= ComponentNo() && ComponentData->IsAnswer(compNo);
}

bool TElWind::IsScaleable() const
{
    return ComponentData && ComponentData->ElementParameters.Scaleable();
}

// Works without checks: the component data must exist and CompNo must be a valid component.
// RestoreObjectCors tests the number before it calls this.
void TElWind::GetCors(int CompNo, int &X, int &Y, int &W, int &H) const
{
    ComponentData->GetCors(CompNo, X, Y, W, H);
}

// The rectangle is stored first because RestoreObjectCors reads it back from the data to place the
// widgets. ModifyStatus is not touched here; callers that change the layout for the user call
// SetModified themselves.
void TElWind::SetCors(int CompNo, int X, int Y, int W, int H)
{
    ComponentData->SetCors(CompNo, X, Y, W, H);
    RestoreObjectCors(CompNo);
}

// Places the object and its editing frame from the stored rectangle. An object held by its editor
// has another parent and is left to that editor, since area coordinates would misplace it there.
// Negative widths and heights are treated as 0.
void TElWind::RestoreObjectCors(int CompNo)
{
    if (CompNo < 1 || CompNo > ComponentNo())
        return;
    int X, Y, W, H;
    GetCors(CompNo, X, Y, W, H);
    // The component area scrolls as a whole: its children sit at their own
    // coordinates.
    if (QWidget *o = Object(CompNo); o && o->parentWidget() == FForm->ComponentArea)
        o->setGeometry(X, Y, std::max(W, 0), std::max(H, 0));
    if (TComponentEditor *editor = Editor(CompNo)) {
        // The frame surrounds the component by dx and dy on each side. If dx were 4, a component
        // at 100 with width 200 would get a frame at 96 with width 208. AlignmentAndSizeClick does
        // the reverse sum and must stay in step with this one.
        const int dx = TComponentEditor::FrameDX(), dy = TComponentEditor::FrameDY();
        editor->setGeometry(X - dx, Y - dy, std::max(W, 0) + 2 * dx, std::max(H, 0) + 2 * dy);
    }
}

// ---- Load, create, show ----

void TElWind::LoadComponents()
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    try {
        if (LoadedElement == FTheElement) {
            ReloadComponents(false);
            return;
        }
        SetWindowCaption(db->GetTitleExt(FTheElement, true, false));
        // This must come before LoadedElement is set: the teardown uses the old value to decide
        // which HTML views to keep, and then resets it to 0. It also empties the component data
        // that is filled below.
        DestroyQVComponents();
        LoadedElement = FTheElement;
        FTemplateUsed = db->GetTemplate(FTheElement);
        // Viewing the source shows the element's own data alone. Otherwise source and template are
        // merged into ComponentData, and the two separate parts are given up at once because
        // SaveComponents fetches them anew.
        if (ViewSource) {
            ComponentData->Load(FTheElement);
        } else {
            auto source = NewComponentData(db);
            auto templ = NewComponentData(db);
            db->MergeComponentData(FTheElement, *source, *templ, *ComponentData);
            source->DisposeData();
            templ->DisposeData();
        }
        ComponentData->ParentElWind = this;
        UseElementParameters();
        // Clears the data's mark and ModifyStatus together, so that SaveComponents does not take a
        // plain load for an edit.
        SetModified(0);
        CreateComponents();
        DetectTitleComponent();
        MustReloadComponents = false;
        ResizeElWind();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot load components for ") + ElementText(FTheElement), e);
    }
}

void TElWind::CreateComponents()
{
    try {
        // Showing an object can make it current, so the number is cleared before the loop and set
        // to the first component after it. The element therefore starts at component 1 whichever
        // object appeared last.
        TheCurrentComponent = 0;
        for (int i = 1; i <= ComponentNo(); ++i)
            SetState(i, ElementState);
        TheCurrentComponent = ComponentNo() > 0 ? 1 : 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot create components"), e);
    }
}

void TElWind::SetComponentDisplayState()
{
    try {
        for (int i = 1; i <= ComponentNo(); ++i)
            SetState(i, stDisplay);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Failing to set component display state"), e);
    }
}

// Central state change of one component: stores the state, creates and fills its object on first
// need, then either opens the editing frame or closes it and shows the object. Errors are reported
// here and do not reach the caller, so a loop over the components goes on with the next one.
void TElWind::SetState(int CompNo, TDisplayState TheState)
{
    if (InvalidComponentNo(CompNo, QStringLiteral("Setting state")))
        return;
    try {
        THourglassScope busy(*this);
        TUpdateLockScope lock(*this);
        // These facts are taken before anything changes, because the code below creates, loads,
        // shows and hides what they describe. frameActive also tells the closing branch whether
        // there is an edit to end.
        const bool frameAllocated = IsEditorAllocated(CompNo);
        const bool objectLoaded = ComponentData->IsObjectLoaded(CompNo);
        const bool frameActive = IsEditorActive(CompNo);
        ComponentData->SetState(CompNo, TheState);
        if (!Object(CompNo))
            CreateComponentObject(CompNo);
        if (!objectLoaded || !Object(CompNo))
            LoadComponentObject(CompNo);
        switch (TheState) {
        case stEdit:
        case stDrag:
            if (!frameAllocated)
                CreateComponentEditor(CompNo);
            // The handover to the editor is made once, when the frame becomes active. Repeating it
            // on a change between edit and drag would fill the text memo from the data again and
            // lose what was typed, and would give a sound a second memo.
            if (!frameActive)
                SetObjectEditing(CompNo, true);
            if (TComponentEditor *editor = Editor(CompNo)) {
                editor->show();
                editor->SetEditorState();
            }
            if (TheState == stEdit)
                ShowObject(CompNo, true);
            if (TheState == stEdit && ComponentData->GetType(CompNo) == ctOLE)
                ActivateOLE(CompNo);
            // An HTML text is edited in place: its frame stays behind it.
            // While it is dragged, the text lets the mouse through to the
            // frame, which moves and sizes it.
            if (ComponentData->GetType(CompNo) == ctHTM)
                if (QWidget *o = Object(CompNo)) {
                    o->setAttribute(Qt::WA_TransparentForMouseEvents, TheState == stDrag);
                    o->raise();
                }
            break;
        default:
            if (ComponentData->GetType(CompNo) == ctHTM)
                if (QWidget *o = Object(CompNo))
                    o->setAttribute(Qt::WA_TransparentForMouseEvents, false);
            // Saving has to come before SetObjectEditing ends the edit, since for a sound that
            // call deletes the memo without storing its text. The object is shown afterwards, when
            // it is back in the component area.
            if (frameActive) {
                // Leaving the editor keeps what was typed.
                SaveEditor(CompNo);
                Editor(CompNo)->hide();
                SetObjectEditing(CompNo, false);
            }
            ShowObject(CompNo, true);
            break;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting the state of component #") + QString::number(CompNo), e);
    }
}

// Applies the component's current display state to its object. Whether it becomes visible depends
// on the request and on ShouldShow; the rest depends on the type. It does nothing while no object
// exists, so it may be called before the object is created.
void TElWind::ShowObject(int CompNo, bool Showing)
{
    if (!ComponentData || InvalidComponentNo(CompNo, QStringLiteral("Showing object")))
        return;
    try {
        QWidget *o = Object(CompNo);
        if (!o)
            return;
        const bool visible = Showing && ComponentData->ShouldShow(CompNo);
        // Only the step from hidden to visible makes the component current. Calling this again for
        // an object already shown does not move the selection.
        if (visible && o->isHidden())
            MakeCurrent(CompNo);
        o->setVisible(visible);
        const TDisplayState state = ComponentData->GetState(CompNo);
        const bool editing = state == stEdit || state == stDrag;
        switch (ComponentData->GetType(CompNo)) {
        // While a plain text is edited the editor's memo stands in for the label, so the label
        // must not reappear behind or above it.
        case ctText:
            if (editing)
                o->hide();
            break;
        case ctSpell:
            if (editing)
                o->hide();
            else if (auto *memo = qobject_cast<QPlainTextEdit *>(o);
                     memo && state == stNextRepetition && memo->toPlainText().isEmpty())
                memo->setPlainText(ComponentData->GetText(CompNo));
            break;
        case ctSound:
            SetComponentCursor(CompNo);
            // The play time is a set of bits indexed by display state. A value of 4 (binary 100)
            // plays in the state numbered 2: shifted right by 2 it leaves 1. The test does not
            // depend on visible, so a sound that is not shown can play, and each call in such a
            // state starts it again.
            if (ComponentData->GetPlayTime(CompNo) >> state & 1)
                Play(CompNo);
            break;
        case ctRTF:
            if (auto *edit = qobject_cast<QTextEdit *>(o)) {
                // Typing is possible only in the edit state and only when the component itself is
                // not read-only. In every other state the selection is dropped and the keyboard
                // focus is passed on, so keys do not stay with the text.
                edit->setReadOnly(state != stEdit || ComponentData->GetReadOnly(CompNo));
                if (!editing) {
                    QTextCursor cursor = edit->textCursor();
                    cursor.clearSelection();
                    edit->setTextCursor(cursor);
                    if (edit->hasFocus())
                        SetLearnFocus();
                }
            }
            break;
        case ctHTM:
            if (auto *web = qobject_cast<TWeb *>(o)) {
                if (state == stEdit) {
                    web->SetState(true);
                    web->setFocus();
                } else {
                    // Returning to the display state also puts the view back to its stored
                    // rectangle; the other states leave its geometry alone.
                    if (state == stDisplay)
                        RestoreObjectCors(CompNo);
                    web->SetState(false);
                }
            }
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error showing component ") + QString::number(CompNo) + QStringLiteral(" object"), e);
    }
}

// Makes the widget that suits the component's type and puts it in the slot, hidden and without
// content. LoadComponentObject fills it and ShowObject reveals it. The slot should be empty,
// because the pointer in it is simply replaced.
void TElWind::CreateComponentObject(int CompNo)
{
    try {
        QWidget *area = FForm->ComponentArea;
        QWidget *o = nullptr;
        const TComponentType type = ComponentData->GetType(CompNo);
        switch (type) {
        case ctText: {
            auto *label = new QLabel(area);
            label->setWordWrap(true);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            o = label;
            break;
        }
        case ctSpell: {
            auto *memo = new QPlainTextEdit(area);
            memo->setFont(area->font());
            o = memo;
            break;
        }
        case ctImage: {
            auto *image = new TImage(area);
            SetImageStretchMode(image, ComponentData->GetStretch(CompNo));
            o = image;
            break;
        }
        case ctEllipse:
        case ctRect:
        case ctRRect:
            o = new TShape(area, type);
            break;
        case ctScript:
        case ctBinary: {
            auto *b = new QToolButton(area);
            // A click on the button leaves the keyboard focus where it was.
            b->setFocusPolicy(Qt::NoFocus);
            o = b;
            break;
        }
        case ctRTF: {
            auto *edit = new QTextEdit(area);
            edit->setReadOnly(true);
            edit->setLineWrapMode(QTextEdit::WidgetWidth);
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            edit->setFrameShape(QFrame::NoFrame);
            o = edit;
            break;
        }
        case ctHTM: {
            // The parent of an extract or a cloze gets its own view back, with
            // the document it showed (as it was stored).
            TWeb *web = nullptr;
            // Taking the view out of its kept slot passes it to this component. Otherwise
            // DropKeptViews would later delete a view that is on display.
            if (KeptViewsParent != 0 && FTheElement == KeptViewsParent) {
                web = KeptViews[CompNo - 1].data();
                KeptViews[CompNo - 1] = nullptr;
            }
            // A kept view is reused only when it still shows this component's text item.
            // ViewCameBack then tells LoadComponentObject not to load over its document. A view of
            // another text is deleted and a new one made; deleting null is harmless when nothing
            // was kept.
            if (web && web->TheTextPosit == ComponentData->GetTextItem(CompNo)) {
                ViewCameBack[CompNo - 1] = true;
            } else {
                delete web;
                web = new TWeb(area);
                web->Tag = CompNo;
                web->TheParentForm = FForm;
            }
            o = web;
            break;
        }
        case ctSound:
        case ctVideo: {
            auto *player = new TPlayerForm(CompNo, PlayerHost(), area);
            player->SetKind(type);
            player->setAutoFillBackground(true);
            QPalette palette = player->palette();
            palette.setColor(QPalette::Window, ColorToQColor(ScrollBoxColor()));
            palette.setColor(QPalette::Base, ColorToQColor(ScrollBoxColor()));
            player->setPalette(palette);
            // The player is also the context of the connection, so the connection ends with the
            // player and the captured pointer is not used after its deletion.
            connect(player->MediaPlayer1, &TMediaDevice::Notify, player,
                    [this, player](TMPNotifyValues value) { MediaPlayer1Notify(player, value); });
            o = player;
            break;
        }
        case ctOLE:
        default: {
            // OLE containers come with their own code.
            auto *box = new QLabel(area);
            box->setAlignment(Qt::AlignCenter);
            box->setFrameShape(QFrame::Box);
            box->setText(type == ctOLE ? QStringLiteral("Quorvalen OLE") : ComponentTypeName(type));
            o = box;
            break;
        }
        }
        // Hidden until its content is loaded, which avoids showing an empty widget. ShowObject
        // also relies on this to see the change from hidden to visible.
        o->hide();
        o->setObjectName(QStringLiteral("Component%1").arg(CompNo));
        TagComponentWidgets(o, CompNo);
        // Clicks and moves on the object reach the window's mouse handlers.
        o->installEventFilter(FForm);
        for (QWidget *child : o->findChildren<QWidget *>())
            child->installEventFilter(FForm);
        // The slot must be filled before the next two calls, as RestoreObjectCors finds the widget
        // through Object and would otherwise place nothing.
        Objects[CompNo - 1] = o;
        TrackMouseForLanguage(CompNo);
        RestoreObjectCors(CompNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error creating object associated with component #") + QString::number(CompNo), e);
    }
}

// Fills an existing object from the component data and marks it as loaded. It neither shows the
// object nor changes its state. A missing object is skipped, and the component then stays marked
// as not loaded.
void TElWind::LoadComponentObject(int CompNo)
{
    try {
        MarkedComponents[CompNo - 1] = 0;
        QWidget *o = Object(CompNo);
        TDatabase *db = Database();
        if (!o)
            return;
        const TComponentType type = ComponentData->GetType(CompNo);
        switch (type) {
        case ctText:
            UpdateTextLabel(CompNo);
            break;
        case ctSpell: {
            // Showing a pad is not an edit: its display-at set changes for
            // the showing and does not make the element's data modified.
            const bool modified = ComponentData->Modified();
            UpdateSpellPad(CompNo);
            ComponentData->SetModified(modified);
            break;
        }
        case ctImage:
            if (auto *image = qobject_cast<TImage *>(o)) {
                auto *images = db ? dynamic_cast<TImageRegistry *>(db->ImageRegistry) : nullptr;
                int position = ComponentData->GetImageItem(CompNo);
                double l = 0, t = 0, r = 0, b = 0;
                // The four trim percentages stay 0, meaning an untrimmed picture, unless the
                // component has a trim. They are handed to the registry with the image, so the
                // stored picture itself is not cut here.
                if (TrimSet(CompNo))
                    GetTrimPercent(CompNo, l, t, r, b);
                SetImageStretchMode(image, ComponentData->GetStretch(CompNo));
                if (images && position > 0)
                    images->SetZoomImage(image, position, false, l, t, r, b);
                else
                    image->ClearPicture();
            }
            break;
        case ctScript:
        case ctBinary:
            if (auto *b = qobject_cast<QToolButton *>(o))
                b->setText(ComponentData->GetPlayButtonText(CompNo));
            break;
        case ctOLE:
            // No OLE containers here: the placeholder names the member.
            if (auto *label = qobject_cast<QLabel *>(o)) {
                const QString name = ComponentData->GetRegisteredName(CompNo);
                label->setText(name.isEmpty() ? QStringLiteral("Quorvalen OLE") : name);
            }
            break;
        case ctSound:
            LoadSoundObject(CompNo);
            break;
        case ctVideo:
            LoadVideoObject(CompNo);
            break;
        case ctEllipse:
        case ctRect:
        case ctRRect:
            UpdateShapeColors(CompNo);
            break;
        case ctRTF:
            if (auto *edit = qobject_cast<QTextEdit *>(o)) {
                try {
                    const int item = ComponentData->GetTextItem(CompNo);
                    TTextRegistry *texts = db ? db->TextRegistryExt() : nullptr;
                    edit->clear();
                    if (texts && item > 0) {
                        texts->LoadRichEditFromPosition(edit, item);
                        // A document that is still empty after the load is reported, and the
                        // member's name is shown in its place so that the component is not blank.
                        // A component without a text item is just cleared, with no message.
                        if (edit->document()->isEmpty()) {
                            ErrorMsg(QStringLiteral("Empty RTF text found\r\n") + texts->MemberStr(item));
                            int named = item;
                            edit->setPlainText(texts->GetName(named));
                        }
                    }
                } catch (const std::exception &e) {
                    ErrorMsgExc(QStringLiteral("Error updating RTF object"), e);
                }
            }
            break;
        case ctHTM:
            if (auto *web = qobject_cast<TWeb *>(o)) {
                try {
                    web->ReadOnly = ComponentData->GetReadOnly(CompNo);
                    if (web->ReadOnly)
                        web->QuorvalenMenu = false;
                    web->Answer = ComponentData->IsAnswer(CompNo);
                    web->FullHTML = ComponentData->GetFullHTML(CompNo);
                    if (!web->FullHTML)
                        web->SetBorderType(btInner);
                    // The font an empty text takes when it is edited: the
                    // component's font member (or the question or answer
                    // font) when the collection uses fonts in HTML.
                    if (SettingsInForce.UseHTMLFont) {
                        int font = ComponentData->GetFontItem(CompNo);
                        // SetDefaultFont may change the number it is given. The earlier value is
                        // kept for comparison, so the component data is written, and possibly
                        // marked as modified, only when the font really became another one.
                        const int linked = font;
                        web->SetDefaultFont(font);
                        if (font != linked)
                            ComponentData->SetFontItem(CompNo, font);
                    }
                    // The member's format chooses the view: its page, its
                    // message, its text, or (RTF) its text until the
                    // formatted text is pasted in.
                    int item = ComponentData->GetTextItem(CompNo);
                    // Three cases are told apart: a view that came back keeps its document, a new
                    // child gets none, and otherwise the text registry loads the member. The
                    // exchange clears the mark while reading it, so the next reload of the same
                    // component loads normally.
                    if (std::exchange(ViewCameBack[CompNo - 1], false)) {
                        // The parent's view with its document.
                    } else if (ChildWithoutDocuments != 0 && FTheElement == ChildWithoutDocuments) {
                        // The new child of an extract or a cloze, never seen.
                    } else if (TTextRegistry *texts = db ? db->TextRegistryExt() : nullptr; texts && item > 0) {
                        const int stored = item;
                        texts->LoadHTMFromPosition(web, item);
                        // The load can hand back another item number. The component is then
                        // pointed at that item, and left untouched when the number is the same.
                        if (item != stored)
                            ComponentData->SetTextItem(CompNo, item);
                    } else if (texts) {
                        texts->LoadWebText(web, 0);
                    }
                    RestoreObjectCors(CompNo);
                } catch (const std::exception &e) {
                    ErrorMsgExc(QStringLiteral("Error updating HTML object"), e);
                }
            }
            break;
        default:
            break;
        }
        // Errors in the RTF and HTML branches are caught inside them, so such a component counts
        // as loaded and SetState does not try again by itself; ReloadComponent does. An error from
        // another type skips this line and leaves the component to be loaded at the next SetState.
        ComponentData->SetObjectLoaded(CompNo, true);
        SetComponentCursor(CompNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error loading object associated with component #") + QString::number(CompNo), e);
    }
}

void TElWind::CreateComponentEditor(int CompNo)
{
    try {
        auto *editor = new TComponentEditor(FForm->ComponentArea, this, CompNo);
        // The editor borrows the window's component data and does not own it, so it has to be
        // freed before that data object goes away.
        editor->Data = ComponentData.get();
        editor->SetType(ComponentData->GetType(CompNo), Object(CompNo));
        // Stored before the rectangle is applied, because RestoreObjectCors sizes the frame
        // through Editor.
        Editors[CompNo - 1] = editor;
        RestoreObjectCors(CompNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot create component #") + QString::number(CompNo) + QStringLiteral(" editor"),
                    e);
    }
}

// Hands the component over to its editor or takes it back, in a way that depends on the type. HTML
// stays where it is, a plain text is copied into the editor's memo, a sound gets a temporary memo,
// and for other types the object itself moves into the frame and out again. Nothing happens unless
// both editor and object exist.
void TElWind::SetObjectEditing(int CompNo, bool Editing)
{
    TComponentEditor *editor = Editor(CompNo);
    QWidget *o = Object(CompNo);
    if (!editor || !o)
        return;
    // An HTML component is edited in place; its frame only sizes it.
    if (ComponentData->GetType(CompNo) == ctHTM)
        return;
    const TComponentType type = ComponentData->GetType(CompNo);
    if (type == ctText && editor->TheMemo) {
        // A plain text is edited in the editor's own memo, which takes the
        // text and the look of the shown label and gives them back; the label
        // waits behind it.
        QPlainTextEdit *memo = editor->TheMemo;
        auto *label = qobject_cast<QLabel *>(o);
        if (Editing) {
            memo->setFont(o->font());
            memo->setPlainText(ComponentData->GetText(CompNo));
            // Filling the memo must not count as typing. On the way back the document's modified
            // flag alone decides whether the text is written to the component.
            memo->document()->setModified(false);
            memo->setProperty("Editing", true);
            memo->show();
            o->hide();
        } else {
            memo->setProperty("Editing", false);
            if (memo->document()->isModified()) {
                const QString text = memo->toPlainText();
                if (label)
                    label->setText(text);
                SetPlainText(CompNo, text);
            }
            o->show();
        }
        return;
    }
    if (type == ctSound) {
        // A sound's text is edited in a memo laid over the player.
        if (Editing) {
            auto *memo = new QPlainTextEdit(editor);
            memo->setObjectName(QStringLiteral("Memo%1").arg(CompNo));
            memo->setFont(o->font());
            memo->setPlainText(ComponentData->GetText(CompNo));
            memo->document()->setModified(false);
            editor->TheMemo = memo;
            editor->Hold(memo);
            memo->show();
        } else if (QPlainTextEdit *memo = editor->TheMemo) {
            // The editor lets go of the memo and forgets its pointer before the memo is deleted,
            // so it is never left with a dead one. The text is not stored here; SetState saves the
            // editor beforehand.
            editor->Hold(nullptr);
            editor->TheMemo = nullptr;
            delete memo;
        }
        return;
    }
    if (Editing) {
        editor->Hold(o);
        if (auto *edit = qobject_cast<QTextEdit *>(o))
            editor->TheRichEdit = edit;
    } else {
        editor->Hold(nullptr);
        editor->TheRichEdit = nullptr;
        // Qt hides a widget when its parent changes, so the object stays invisible until
        // ShowObject is called, as SetState does next. The rectangle can be restored only after
        // this move, since RestoreObjectCors places objects whose parent is the component area.
        o->setParent(FForm->ComponentArea);
        RestoreObjectCors(CompNo);
    }
}

// ---- Reloading ----

void TElWind::ReloadComponents(bool Force)
{
    if (!MustReloadComponents && !Force)
        return;
    try {
        for (int i = 1; i <= ComponentNo(); ++i)
            ReloadComponent(i);
        MustReloadComponents = false;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot reload components"), e);
    }
}

void TElWind::ReloadComponent(int CompNo)
{
    // Number 0 stands for all components. ReloadComponents calls back with numbers from 1 up, so
    // the recursion ends after one level.
    if (CompNo == 0) {
        ReloadComponents(true);
        return;
    }
    try {
        switch (GetType(CompNo)) {
        case ctEllipse:
        case ctRect:
        case ctRRect:
        case ctScript:
        case ctBinary:
        // The types above show no content from a registry, so there is nothing to fetch again;
        // their colours and captions are not refreshed by this call.
        case ctNone:
            break;
        default:
            ReloadComponentObject(CompNo);
            break;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error reloading a component"), e);
    }
}

void TElWind::ReloadComponentObject(int CompNo)
{
    try {
        if (!Object(CompNo))
            CreateComponentObject(CompNo);
        // Texts written out for editing are taken back first.
        switch (ComponentData->GetType(CompNo)) {
        case ctText:
        case ctSpell:
        case ctSound:
        case ctHTM:
            ReimportEditedFile(ComponentData->GetTextItem(CompNo), FTheElement, CompNo);
            break;
        default:
            break;
        }
        // Loading comes after the reimport, so that the object shows the text taken back from the
        // edited file and not the older one. ShowObject then applies the present state, which can
        // also start a sound.
        LoadComponentObject(CompNo);
        ShowObject(CompNo, true);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot reload a new member at position #")
                        + QString::number(ComponentData->GetComponentItem(CompNo)),
                    e);
    }
}

// Reloads one component, or all with 0, while sparing what the user is working on. A component in
// the edit state is skipped unless Force is set, and a view that shows YouTube is skipped even
// then. Numbers out of range are ignored without a message.
void TElWind::ReloadDisplayedComponents(int CompNo, bool Force)
{
    if (CompNo == 0) {
        for (int i = 1; i <= ComponentNo(); ++i)
            ReloadDisplayedComponents(i, Force);
        return;
    }
    if (CompNo < 1 || CompNo > ComponentNo())
        return;
    if (ComponentData->GetState(CompNo) == stEdit && !Force)
        return;
    if (auto *web = qobject_cast<TWeb *>(Object(CompNo)); web && web->IsYouTube)
        return;
    ReloadComponent(CompNo);
}

void TElWind::LoadRTFIntoHTML(int CompNo)
{
    if (!ComponentData || CompNo < 1 || CompNo > ComponentNo() || ComponentData->GetType(CompNo) != ctHTM)
        return;
    auto *web = qobject_cast<TWeb *>(Object(CompNo));
    TDatabase *db = Database();
    TTextRegistry *texts = db ? db->TextRegistryExt() : nullptr;
    if (!web || !texts)
        return;
    int item = ComponentData->GetTextItem(CompNo);
    if (item <= 0)
        return;
    texts->LoadRTFToAWeb(web, item);
    // The conversion leaves the component editable; it goes back to the
    // component's own state, framed as a converted text.
    web->SetBorderType(btRTF);
    web->SetState(ComponentData->GetState(CompNo) == stEdit);
    SetDefaultFocus();
}

// ---- Saving ----

void TElWind::SetModified(TModifyStatus Status)
{
    try {
        if (Status == 0) {
            ComponentData->SetModified(false);
            ModifyStatus = 0;
            return;
        }
        // Nothing is done when all the given bits are set already. With 3 on record, 1 returns
        // here because 3 | 1 is still 3, while 4 goes on and makes it 7. The extras below are thus
        // set when an impose bit first arrives.
        if ((ModifyStatus | Status) == ModifyStatus)
            return;
        ComponentData->SetModified(true);
        ModifyStatus |= Status;
        // Without a template the element's own data is the only place a change can go, so it is
        // always included in the save.
        if (FTemplateUsed == 0)
            ModifyStatus |= ModifyFlags(modSource);
        // Imposing on one side includes writing that side, and it also sets how extra components
        // are treated: the template's extras are dropped when the source takes over, the source's
        // extras are skipped when the template does.
        if (Status & ModifyFlags(modImposeOnSource)) {
            ModifyStatus |= ModifyFlags(modSource);
            ComponentData->ElementParameters.SetExtras(TExtrasSet(1u << exDeleteTemplateExtras));
        }
        if (Status & ModifyFlags(modImposeOnTemplate)) {
            ModifyStatus |= ModifyFlags(modTemplate);
            ComponentData->ElementParameters.SetExtras(TExtrasSet(1u << exSkipSourceExtras));
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting modified status of the element"), e);
    }
}

void TElWind::SetTemplateUsed(int templatePosition)
{
    FTemplateUsed = templatePosition;
}

// Changes the template in the database and in the window together, and marks the source for
// saving. SetTemplateUsed, in contrast, changes the window's number alone. Position 0 detaches the
// template; SaveComponents uses that for a while during an impose.
void TElWind::AttachTemplate(int templatePosition)
{
    if (TDatabase *db = OpenCollection(); db && FTheElement != 0)
        db->SetTemplate(FTheElement, templatePosition);
    FTemplateUsed = templatePosition;
    SetModified(ModifyFlags(modSource));
}

// Writes the shown components back to the element, its template or both, as ModifyStatus asks. It
// does nothing unless the current element is the one whose components are loaded, since the data
// would otherwise be stored under the wrong element.
void TElWind::SaveComponents()
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0 || LoadedElement != FTheElement)
        return;
    const int element = FTheElement;
    try {
        // Texts and rectangles in open editors are brought into the component data first. Only
        // then does the modified test below see everything the user changed.
        SaveEditors();
        for (int i = 1; i <= ComponentNo(); ++i)
            SaveEditorCors(i);
        if (!ComponentData->Modified()) {
            if (ModifyStatus != 0) {
                InfoMsg(QStringLiteral("ModifyStatus indicates change while ComponentData is unchanged!"));
                ModifyStatus = 0;
            }
            return;
        }
        // The data can be modified without a recorded reason; the change is then taken as one of
        // the element's own data.
        if (ModifyStatus == 0)
            ModifyStatus = ModifyFlags(modSource);
        if (ModifyStatus & ModifyFlags(modDetach))
            AttachTemplate(0);
        const int T = FTemplateUsed;
        const bool impose = ModifyStatus & ModifyFlags(modImposeOnSource);
        std::unique_ptr<TComponentData> oldSource;
        // Imposing on the source makes the element hold all its data itself. With template 7, T
        // keeps 7 and template 0 is attached, so the record read below has no template and the
        // whole data is copied to the source; at the end template 7 is attached again. The old
        // source is loaded now because its object uses must be given up after the save.
        if (impose) {
            oldSource = NewComponentData(db);
            if (!oldSource->Load(element))
                oldSource->DisposeData();
            AttachTemplate(0);
        }
        TItemInfo record;
        db->GetItemInfo(element, record);
        if (record.EStatus == esDeleted) {
            ErrorMsg(QStringLiteral("Saving data for a deleted element\r\n") + ElementText(element));
            if (oldSource)
                oldSource->DisposeData();
            return;
        }
        bool HasTemplate = record.Template > 0;
        // When the source is viewed alone, the shown data is the complete source and not a merge.
        // It is therefore copied whole, and the template is kept out of the save.
        if (ViewSource) {
            HasTemplate = false;
            ModifyStatus &= TModifyStatus(~ModifyFlags(modTemplate));
        }
        // A mismatch is only reported; the save goes on, and the template number in the element
        // record is the one that decides.
        if (FTemplateUsed != record.Template)
            ErrorMsg(QStringLiteral("Wrong template data\r\nTemplate used=") + QString::number(FTemplateUsed)
                     + QStringLiteral("\r\nElement data template=") + QString::number(record.Template));
        auto source = NewComponentData(db);
        auto merged = NewComponentData(db);
        auto templ = NewComponentData(db);
        db->MergeComponentData(element, *source, *templ, *merged);
        if (ModifyStatus & ModifyFlags(modSource)) {
            // With a template only the element's content is imported, so that the look goes on
            // coming from the template. Without one the source takes a full copy.
            if (HasTemplate)
                source->ImportContent(*ComponentData, mmCopyToSource);
            else
                source->CopyData(*ComponentData, true);
            source->SetModified(true);
            source->Save(element);
        }
        if ((ModifyStatus & ModifyFlags(modTemplate)) && HasTemplate) {
            // The template takes the look of the shown data; its content
            // stays its own (the element's texts and pictures are never
            // written into it, or every new element would bring them).
            if (TTemplateRegistry *templates = db->TemplateRegistryExt()) {
                merged->CopyData(*ComponentData, false);
                templates->WriteTemplate(record.Template, *merged, *templ,
                                         ModifyStatus & ModifyFlags(modImposeOnTemplate));
            }
        }
        if (impose) {
            // The uses of the new data are registered before those of the old source are given up,
            // so a member found in both keeps a user all the way through.
            ComponentData->SetParentElement(element);
            ComponentData->RegisterObjects();
            // Only the uses the element still holds go: a member it let go of
            // before this save keeps its other users.
            oldSource->UnRegisterHeldObjects();
            oldSource->DisposeData();
            AttachTemplate(T);
        }
        source->DisposeData();
        merged->DisposeData();
        templ->DisposeData();
        ComponentData->SetModified(false);
        // Has to come last: AttachTemplate marks the source as modified again, and this clears
        // what the save itself has set.
        SetModified(0);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save components at ") + ElementText(element), e);
    }
}

// ---- Destroying ----

void TElWind::FreeComponentObject(int CompNo)
{
    try {
        if (QWidget *o = Object(CompNo)) {
            // The slot is emptied before the widget is deleted, so code that runs during the
            // deletion and asks for the object finds null and not a half-destroyed widget.
            Objects[CompNo - 1] = nullptr;
            o->hide();
            delete o;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error freeing component #") + QString::number(CompNo), e);
        FForm->AutoplayTimer->stop();
    }
}

// Deletes the frame together with any child widgets it still has, as Qt does for every parent. An
// object that is to survive must have been returned to the component area first;
// ApplyComponentOrder goes to the display state for this before it frees the editors.
void TElWind::FreeEditor(int CompNo)
{
    if (TComponentEditor *editor = Editor(CompNo)) {
        Editors[CompNo - 1] = nullptr;
        delete editor;
    }
}

// Tears down the widgets and data of the loaded element. The order matters: the loop still asks
// the component data for types, so the data is disposed of after it. All MaxComponents slots are
// visited, which also clears any beyond the present component count.
void TElWind::DestroyQVComponents()
{
    try {
        // The old number is needed for the comparison with KeptViewsParent, while LoadedElement is
        // already 0 so that code called during the teardown does not take the element for loaded.
        const int shown = LoadedElement;
        LoadedElement = 0;
        HideTranslationEditor();
        SetDefaultFocus();
        for (int i = 1; i <= MaxComponents; ++i) {
            // The HTML views of the parent of an extract or a cloze wait for
            // it, with their documents.
            auto *web = shown != 0 && shown == KeptViewsParent && i <= ComponentNo() && GetType(i) == ctHTM
                            ? qobject_cast<TWeb *>(Object(i))
                            : nullptr;
            // Only a view that has a document is worth keeping, and YouTube views are freed like
            // other objects. A kept view leaves its object slot, so FreeComponentObject cannot
            // delete it, and it replaces an older one kept for the same component.
            if (web && web->HasDocument() && !web->IsYouTube) {
                Objects[i - 1] = nullptr;
                ReleaseKeyboardHook(web);
                web->hide();
                delete KeptViews[i - 1].data();
                KeptViews[i - 1] = web;
            } else {
                FreeComponentObject(i);
            }
            FreeEditor(i);
        }
        if (ComponentData)
            ComponentData->DisposeData();
        TheCurrentComponent = 0;
        MarkedComponents.fill(0);
        HideShadow();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error destroying components"), e);
    }
}

// For the lifetime of this object the window keeps the parent's HTML views when it moves to
// another element. DestroyQVComponents sets them aside, CreateComponentObject gives them back when
// the parent is loaded again, and the destructor frees the rest. The element shown at construction
// is taken as the parent.
TParentViewsKept::TParentViewsKept(TElWind &window, int Edited)
    : FWindow(window), FParent(window.TheElement()), FEdited(Edited)
{
    FWindow.KeptViewsParent = FParent;
    FEditedView = FWindow.Web(FEdited);
    if (FEditedView)
        FEditedView->KeepsPageEditable = true;
}

TParentViewsKept::~TParentViewsKept()
{
    // Dropping the kept views first removes those that never came back and ends the special
    // treatment. The view looked up next is therefore the one really on display, if the window has
    // returned to the parent.
    FWindow.DropKeptViews();
    // The parent's text, shown again, is edited as it was, or leaves editing
    // in its page too.
    if (TWeb *web = FWindow.TheElement() == FParent ? FWindow.Web(FEdited) : nullptr) {
        web->KeepsPageEditable = false;
        if (!web->Editable)
            web->SetState(false);
    }
}

void TParentViewsKept::Child(int X)
{
    // Loading this element will leave its HTML views without documents, see LoadComponentObject.
    // One child is remembered at a time, and DropKeptViews resets it.
    FWindow.ChildWithoutDocuments = X;
}

bool TParentViewsKept::EditedViewCameBack() const
{
    // Compares the view itself and not its content: a new view with the same text gives false. It
    // is also false when the edited view was deleted meanwhile or the window shows another
    // element.
    return FEditedView && FWindow.TheElement() == FParent && FWindow.Web(FEdited) == FEditedView.data();
}

// Frees the views still waiting and resets all marks of the keeping. Views already taken back have
// left their slots, so they are not affected; empty slots hold null, which delete accepts.
void TElWind::DropKeptViews()
{
    for (QPointer<TWeb> &web : KeptViews) {
        delete web.data();
        web = nullptr;
    }
    ViewCameBack.fill(false);
    KeptViewsParent = 0;
    ChildWithoutDocuments = 0;
}

// ---- New components ----

int TElWind::CreateNewComponent(TComponentType CType, int X, int Y, int W, int H)
{
    const int n = ComponentNo() + 1;
    if (n > MaxComponents || !ComponentData->CreateNewComponent(n, CType))
        return 0;
    // The rectangle goes straight into the data because no widget exists yet; SetState creates the
    // object, and its creation reads the rectangle from there.
    ComponentData->SetCors(n, X, Y, W, H);
    SetState(n, ElementState);
    return n;
}

void TElWind::AddAnswerComponent(int QuestionCompNo, TComponentType CType)
{
    if (InvalidComponentNo(QuestionCompNo, QStringLiteral("Adding answer component")))
        return;
    int X, Y, W, H;
    GetCors(QuestionCompNo, X, Y, W, H);
    const TColor color = ComponentData->GetColor(QuestionCompNo);
    const int paintHeight = FForm->PaintBox1->height();
    const int paintWidth = FForm->PaintBox1->width();
    const int A = int(Round(0.8 * paintHeight));
    // The answer goes into the lower part of the paint box, in line with the question's left edge.
    // In a paint box of 1000 by 600 it starts at 480 and is 500 wide and 90 high.
    const int n = CreateNewComponent(CType, X, A, int(Round(0.5 * paintWidth)), int(Round(0.15 * paintHeight)));
    if (n == 0)
        return;
    if (CType != ctHTM)
        ComponentData->SetColor(n, color);
    // The answer mark comes after the component has been created and shown, so ShowObject is
    // called again to apply the display rule that now holds for it.
    ComponentData->MakeAnswer(n);
    ShowObject(n, true);
    // Makes room when the question would reach into the answer: first it moves up, then it shrinks
    // if that is not enough. With the answer at 480, a question at 20 of height 500 would move to
    // -30, is stopped at 5, still ends too low, and gets height 470. It is never made lower than
    // 30.
    if (Y + H + 10 > A) {
        Y = std::max(A - H - 10, 5);
        if (Y + H + 10 > A)
            H = std::max(A - 10, 30);
        SetCors(QuestionCompNo, X, Y, W, H);
    }
    SetModified(ModifyFlags(modSource));
}

// ---- Order ----

void TElWind::ComponentOrderClick()
{
    if (!ComponentData || ComponentNo() == 0)
        return;
    try {
        // Editing is ended and saved before the dialog opens, so the order is chosen from settled
        // data. Scripts and players are stopped in the callback, before the objects they belong to
        // get other numbers.
        SetElementState(stDisplay);
        SaveComponents();
        TOrderEditor editor(FForm, *ComponentData, [this](const QVector<int> &order) {
            StopScripts();
            StopPlayers();
            ApplyComponentOrder(order);
        });
        ShowModal(&editor);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot change the component order"), e);
    }
}

// order lists old numbers by new place: with 3, 1, 2 the old component 3 becomes number 1. Each
// old number must occur once. A list whose length differs from the component count is ignored.
void TElWind::ApplyComponentOrder(const QVector<int> &order)
{
    const int N = ComponentNo();
    if (order.size() != N)
        return;
    SetElementState(stDisplay);
    // Each editor was made for a fixed component number, so the editors are freed here and made
    // again on demand. The objects are kept and only renumbered.
    for (int i = 1; i <= N; ++i)
        FreeEditor(i);
    // The pointers are collected in a separate array first; moving them within Objects would
    // overwrite entries that are still to be read.
    std::array<QPointer<QWidget>, MaxComponents> objects{};
    for (int i = 1; i <= N; ++i)
        objects[i - 1] = Objects[order[i - 1] - 1];
    // The data is reordered by the same list as the objects, so that slot and data with the same
    // number go on describing one component.
    ComponentData->ApplyOrder(order);
    for (int i = 1; i <= N; ++i) {
        Objects[i - 1] = objects[i - 1];
        if (QWidget *o = Objects[i - 1])
            TagComponentWidgets(o, i);
    }
    bool extra = false;
    for (int i = 1; i <= N; ++i)
        extra = extra || ComponentData->TemplateExtra(i) || ComponentData->SourceExtra(i);
    // When a component is an extra of the template or of the source, and a template is in use, the
    // change goes through ImposeTemplateData. Otherwise the new order is saved to both the
    // template and the element.
    if (extra && FTemplateUsed != 0) {
        ImposeTemplateData();
    } else {
        SetModified(modTemplate | modSource);
        SaveComponents();
    }
    RefreshElement();
}

void TElWind::UpdateShapeColors(int CompNo)
{
    // A dynamic_cast is needed because TShape has no Q_OBJECT macro of its own. It gives null for
    // a missing object and for other types, which are then left alone.
    auto *shape = dynamic_cast<TShape *>(Object(CompNo));
    if (!shape)
        return;
    const TColor color = ComponentData->GetColor(CompNo);
    // The value -1 stands for no colour and leaves the brush as it was, which is white for a new
    // shape.
    if (color != -1)
        shape->Brush = ColorToQColor(color);
    // The place in this table is the stored brush number, so the order must not change: 2 gives
    // horizontal lines and 6 a cross pattern. A number outside 0 to 7 falls back to a solid fill.
    static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
                                            Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    const int style = ComponentData->GetBrush(CompNo);
    shape->Style = style >= 0 && style < 8 ? styles[style] : Qt::SolidPattern;
    shape->update();
}

int32_t TElWind::GetColor(int compNo)
{
    if (!validComponent(compNo))
        return clWindow;
    // A component without a colour of its own (none, or the default -1) is
    // shown in the window's colour.
    const TColor color = ComponentData->GetColor(compNo);
    return color == clNone || color == -1 || color == clDefault ? clWindow : color;
}

// ---- Alignment ----

namespace {

// The element window as the alignment procedures see it: the editors of the
// components in the edit or drag state.
class TElWindAlignment : public TAlignWindow {
public:
    TElWindAlignment(TElWind &window, QWidget *form, QWidget *paintBox)
        : FWindow(window), FForm(form), FPaintBox(paintBox)
    {
    }
    int ComponentCount() const override { return FWindow.ComponentNo(); }
    // A component takes part only when it is in the edit or drag state and has an editor, so
    // EditorRect and SetEditorRect normally work on a real frame.
    bool IsSelected(int c) const override
    {
        const TDisplayState state = FWindow.ComponentData->GetState(c);
        return (state == stEdit || state == stDrag) && FWindow.Editor(c);
    }
    QRect EditorRect(int c) const override { return FWindow.Editor(c) ? FWindow.Editor(c)->geometry() : QRect(); }
    // Moves the frame alone. The component's stored rectangle follows in AlignmentAndSizeClick,
    // and only when the dialog is accepted.
    void SetEditorRect(int c, const QRect &rect) override
    {
        if (TComponentEditor *editor = FWindow.Editor(c))
            editor->setGeometry(rect);
    }
    int WindowWidth() const override { return FForm->width(); }
    int WindowHeight() const override { return FForm->height(); }
    int PaintBoxHeight() const override { return FPaintBox ? FPaintBox->height() : FForm->height(); }
    void MakeCurrentAgain() override
    {
        if (TComponentEditor *editor = FWindow.Editor(FWindow.TheCurrentComponent))
            editor->raise();
        FWindow.ShowSize(FWindow.TheCurrentComponent);
    }

private:
    TElWind &FWindow;
    QWidget *FForm;
    QWidget *FPaintBox;
};

} // namespace

void TElWind::AlignmentAndSizeClick()
{
    if (!ComponentData)
        return;
    // The procedures act on this window while its dialog runs; afterwards no
    // window is left behind that could be freed.
    TElWindAlignment alignment(*this, FForm, FForm->PaintBox1);
    // AlignWindow points at a local object, so it must be cleared before this function returns.
    // The dialog is modal, which keeps the object alive for as long as it is used.
    AlignWindow = &alignment;
    TAlignDlg dialog(FForm);
    if (ShowModal(&dialog) == QDialog::Accepted) {
        const int dx = TComponentEditor::FrameDX(), dy = TComponentEditor::FrameDY();
        for (int c = 1; c <= ComponentNo(); ++c)
            if (alignment.IsSelected(c)) {
                // The frame's rectangle is read before SetCors, which moves the frame again, and
                // its border is taken off on each side. If dx were 4, a frame at 96 with width 208
                // would give a component at 100 with width 200, the reverse of RestoreObjectCors.
                const QRect r = Editor(c)->geometry();
                SetCors(c, r.x() + dx, r.y() + dy, r.width() - 2 * dx, r.height() - 2 * dy);
            }
        SetModified(modTemplate | modSource);
    }
    AlignWindow = nullptr;
}
