/*
 * Turns the text of an editable combo box into a chosen item and acts on it. ConnectComboBox
 * routes text changes to autoComplete and, through TComboFilter, key presses and loss of focus to
 * ComboKeyPress and ComboExit. These look the text up with FindComboItem and pass an item's number
 * to ApplyComboSelection, which acts by the box's role, partly through the installed hooks. The
 * role, the next widget and the last accepted number are kept as properties on the box itself.
 */
#include "core/dialogs/ComboBoxes.h"

#include "core/Services.h"
#include "platform/WordCase.h"
#include "platform/widgets/PaintFreeze.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>

#include <algorithm>

// While this is set autoComplete ignores text changes, so a text put in by code does not start
// another selection.
bool ComboGuard = false;

namespace {

TComboHooks defaultHooks;
TComboHooks *installedHooks = nullptr;

const char *const RoleProperty = "ComboRole";
const char *const NextProperty = "ComboNext";
const char *const TagProperty = "Tag";

// Runs the shared key and leaving handlers of a connected box.
class TComboFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QComboBox *>(watched);
        if (!box && watched->parent())
            box = qobject_cast<QComboBox *>(watched->parent());
        if (!box)
            return false;
        // The drop-down opens at a click on the box or at a key (F4, Alt+Down):
        // it shows as many rows as fit the screen below the box.
        if (watched == box && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress))
            FitComboDropDown(box);
        if (event->type() == QEvent::KeyPress) {
            // ComboKeyPress works on this copy and sets it to 0 for a key it has dealt with; only
            // then does the event stop here.
            int key = static_cast<QKeyEvent *>(event)->key();
            ComboKeyPress(box, key);
            return key == 0;
        }
        if (event->type() == QEvent::FocusOut && watched == box->lineEdit() &&
            static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            ComboExit(box);
        return false;
    }
};

} // namespace

// The old hooks are handed back, not deleted, so a caller can reinstall them; null brings the
// default hooks back.
TComboHooks *SetComboHooks(TComboHooks *hooks)
{
    TComboHooks *old = installedHooks;
    installedHooks = hooks;
    return old;
}

TComboHooks &ComboHooks() { return installedHooks ? *installedHooks : defaultHooks; }

void SetComboRole(QComboBox *Box, TComboRole Role, QWidget *Next)
{
    Box->setProperty(RoleProperty, int(Role));
    // A QPointer turns null when its widget is deleted, and ComboExit then leaves the focus alone.
    Box->setProperty(NextProperty, QVariant::fromValue(QPointer<QWidget>(Next)));
}

TComboRole ComboRole(const QComboBox *Box) { return TComboRole(Box->property(RoleProperty).toInt()); }

int ComboTag(const QComboBox *Box) { return Box->property(TagProperty).toInt(); }

void ConnectComboBox(QComboBox *Box, bool GoOn)
{
    Box->setEditable(true);
    Box->setInsertPolicy(QComboBox::NoInsert);
    auto *filter = new TComboFilter(Box);
    Box->installEventFilter(filter);
    Box->lineEdit()->installEventFilter(filter);
    if (GoOn)
        QObject::connect(Box, &QComboBox::editTextChanged, Box, [Box] { ComboAutoCompleteAlt(Box); });
    else
        QObject::connect(Box, &QComboBox::editTextChanged, Box, [Box] { ComboAutoComplete(Box); });
}

namespace {

// Acts only on a text that equals an item: on the way to "Work", typing "Wor" selects nothing.
void autoComplete(QComboBox *Box, bool Go)
{
    if (ComboGuard || Box->view()->isVisible())
        return;
    int value = -1;
    if (FindComboItem(Box, false, value))
        ApplyComboSelection(Box, value, Go);
}

} // namespace

void ComboAutoComplete(QComboBox *Box) { autoComplete(Box, false); }

void ComboAutoCompleteAlt(QComboBox *Box) { autoComplete(Box, true); }

void ComboKeyPress(QComboBox *Box, int &Key)
{
    if (Key == Qt::Key_Tab) {
        Key = 0;
        ComboExit(Box);
    } else if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Escape) {
        Key = 0;
        Box->hidePopup();
        TComboGuardScope guard;
        const TPaintFreeze frozen(Box);
        int value = -1;
        // With Prefix set an item is found unless the box is empty; then value stays -1 and is
        // passed on as it is.
        FindComboItem(Box, true, value);
        ApplyComboSelection(Box, value, true);
    }
}

void ComboExit(QComboBox *Box)
{
    TComboGuardScope guard;
    if (ComboRole(Box) == crTaskManagerTask)
        Box->hidePopup();
    if (QWidget *next = Box->property(NextProperty).value<QPointer<QWidget>>())
        next->setFocus(Qt::TabFocusReason);
    int value = -1;
    if (!FindComboItem(Box, false, value)) {
        // The text is no item: the last accepted item comes back.
        const int tag = ComboTag(Box);
        // If the last accepted number was 7 for "Work" and the text is now "Wrk", the text returns
        // to "Work" and 7 is applied again. When no item has that number any more, this step
        // leaves the text alone.
        const int index = Box->findData(tag);
        if (index >= 0)
            Box->setEditText(Box->itemText(index));
        ApplyComboSelection(Box, tag, true);
    }
    if (Box->lineEdit())
        Box->lineEdit()->deselect();
}

void FitComboDropDown(QComboBox *Box)
{
    const QScreen *screen = Box->screen() ? Box->screen() : QGuiApplication::primaryScreen();
    const int bottom = screen ? screen->availableGeometry().bottom() : 0;
    const int boxBottom = Box->mapToGlobal(QPoint(0, Box->height())).y();
    int rowHeight = Box->view()->sizeHintForRow(0);
    if (rowHeight <= 0)
        rowHeight = Box->fontMetrics().height();
    // With 400 pixels below the box and rows of 20 it allows 20 rows, and it does not go below
    // five however little space is left.
    Box->setMaxVisibleItems(std::max(5, rowHeight > 0 ? (bottom - boxBottom) / rowHeight : 5));
}

// An exact match, case included, wins and leaves the box untouched. Otherwise Prefix takes the
// first item starting with the text in any case, or the first item when none does: among "Home",
// "Work" and "World", "wo" gives "Work" and "x" gives "Home".
bool FindComboItem(QComboBox *Box, bool Prefix, int &Value)
{
    const QString text = Box->currentText();
    for (int i = 0; i < Box->count(); ++i)
        if (Box->itemText(i) == text) {
            Value = Box->itemData(i).toInt();
            return true;
        }
    Value = -1;
    if (!Prefix || Box->count() == 0)
        return false;
    TComboGuardScope guard;
    int chosen = 0;
    for (int i = 0; i < Box->count(); ++i)
        if (StartsWithTextAnyCase(Box->itemText(i), text)) {
            chosen = i;
            break;
        }
    Box->setCurrentIndex(chosen);
    Box->setEditText(Box->itemText(chosen));
    Value = Box->itemData(chosen).toInt();
    return true;
}

void ApplyComboSelection(QComboBox *Box, int Value, bool Go)
{
    TComboGuardScope guard;
    // Taken before the role's action and written back after it; only the task manager role
    // replaces it, with the name of the current tasklist.
    QString text = Box->currentText();
    TComboHooks &hooks = ComboHooks();
    switch (ComboRole(Box)) {
    case crTaskManagerTask: {
        TCollectionContext &collection = Services().Collection();
        collection.AssignCurrentTasklist(Value);
        if (Go)
            GoToNextTask(Value);
        text = collection.CurrentTasklistName();
        break;
    }
    case crParamConcept:
        hooks.UpdateTemplateForCategory(Value);
        break;
    case crParamTemplate:
        hooks.SetNewTemplate(Value);
        if (Value != hooks.OldTemplate())
            hooks.ApplyTemplate(Value);
        break;
    case crMailCategory:
        hooks.SetMailCategory(Value);
        break;
    case crPlan:
        hooks.PlanNewSelection(Box);
        break;
    case crParamTask:
    case crNone:
        break;
    }
    Box->setEditText(text);
    // Written last, so ComboTag still gives the previous number while the role's action runs.
    Box->setProperty(TagProperty, Value);
}

void GoToNextTask(int Tasklist)
{
    TComboGuardScope guard;
    // The tasks are loaded before the next one is asked for; a result of 0 or below opens nothing.
    ComboHooks().LoadTasks(Tasklist);
    const int next = Services().Collection().GetNextTask(Tasklist);
    if (next > 0)
        Services().ElementWindow().NewElement(next);
}
