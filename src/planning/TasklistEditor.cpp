/*
 * Shows and edits the defaults of one tasklist: its concept, value and time, plus a priority
 * derived from the last two. The handlers share TheTasklist, the record in memory, and writeRecord
 * stores it at TasklistPosit, so both must describe the same tasklist before a field is left or a
 * concept chosen. Leaving the value or time field parses, clamps and stores the number, then
 * rewrites the text from the record. A concept is picked in the registry window and comes back
 * through ChangeCategory.
 */
#include "planning/TasklistEditor.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/WindowPlacement.h"
#include "core/text/DateText.h"
#include "core/text/NumberDateFormat.h"
#include "database/Database.h"
#include "planning/Tasklist.h"
#include "registries/Registry.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"

#include <QAction>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <algorithm>

namespace {

// Null both without a database and with a closed one, so callers need a single test.
TDatabase *db()
{
    TDatabase *d = Database();
    return d && d->Opened() ? d : nullptr;
}

QString twoDecimals(double v)
{
    return FormatFloat(QStringLiteral("0.##"), v);
}

} // namespace

// The lower bound keeps the divisor of the default priority above zero: 0 becomes 0.1, 5000
// becomes 1000.
double ClampDefaultTime(double time)
{
    return std::clamp(time, 0.1, 1000.0);
}

double ClampDefaultValue(double value)
{
    return std::clamp(value, 0.0, 10000.0);
}

TTasklistEditor::TTasklistEditor(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TasklistEditor"));
    UseMainWindowFont(this);
    auto *layout = new QFormLayout(this);
    LinkCategory = new QToolButton(this);
    LinkCategory->setObjectName(QStringLiteral("LinkCategory"));
    LinkCategory->setText(QStringLiteral("Concept"));
    LinkCategory->setToolTip(QStringLiteral("Select default category for storing tasks in the tasklist"));
    CategoryEdit = new QPlainTextEdit(this);
    CategoryEdit->setObjectName(QStringLiteral("CategoryEdit"));
    CategoryEdit->setReadOnly(true);
    CategoryEdit->setMaximumHeight(fontMetrics().height() * 3);
    layout->addRow(LinkCategory, CategoryEdit);
    auto edit = [&](const char *name, const QString &label, const QString &hint) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setToolTip(hint);
        e->installEventFilter(this);
        layout->addRow(new QLabel(label, this), e);
        return e;
    };
    ValueEdit = edit("ValueEdit", QStringLiteral("Default Value"), QStringLiteral("Default value of tasks in the list"));
    PriorityEdit = edit("PriorityEdit", QStringLiteral("Default Priority"),
                        QStringLiteral("Default priority of tasks in the list"));
    PriorityEdit->setReadOnly(true);
    TimeEdit = edit("TimeEdit", QStringLiteral("Default Time"),
                    QStringLiteral("Default time needed to execute tasks in the list"));
    PopupMenu1 = new QMenu(this);
    QAction *quit = PopupMenu1->addAction(QStringLiteral("Quit"));
    quit->setObjectName(QStringLiteral("MIQuit"));
    quit->setShortcut(QKeySequence(Qt::Key_Escape));
    // Escape works only while the focus is in this widget or its children. That needs the action
    // added to the widget too, not just to the menu.
    quit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(quit);
    connect(quit, &QAction::triggered, this, [this] { MIQuitClick(); });
    connect(LinkCategory, &QToolButton::clicked, this, [this] { LinkCategoryClick(); });
}

// Only watches: the event is passed on, so the line edit still does its own focus handling.
bool TTasklistEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == TimeEdit)
            TimeEditExit();
        else if (watched == ValueEdit)
            ValueEditExit();
    }
    return QWidget::eventFilter(watched, event);
}

void TTasklistEditor::DisplayTasklistData()
{
    try {
        // Guards the division below against a stored time of zero. The raised value stays in
        // memory until the next writeRecord.
        if (TheTasklist.DefaultTime < 0.1)
            TheTasklist.DefaultTime = 0.1;
        QString conceptName;
        if (TDatabase *d = db(); d && d->ConceptRegistry) {
            // GetName gets a local copy, which is then written back, so any change it makes to the
            // position reaches the record.
            int position = TheTasklist.Concept;
            conceptName = d->ConceptRegistry->GetName(position);
            TheTasklist.Concept = position;
        }
        CategoryEdit->setPlainText(conceptName);
        TimeEdit->setText(twoDecimals(TheTasklist.DefaultTime));
        ValueEdit->setText(twoDecimals(TheTasklist.DefaultValue));
        // Value 1 and time 3 show as 0.333.
        PriorityEdit->setText(
            FormatFloat(QStringLiteral("0.###"), TheTasklist.DefaultValue / TheTasklist.DefaultTime));
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error displaying Tasklist data"));
    }
}

// Does nothing without an open database or tasklist registry. If the write fails, the user is told
// and TheTasklist keeps the new values.
void TTasklistEditor::writeRecord()
{
    TDatabase *d = db();
    if (TTasklistRegistry *tasklists = d ? d->TasklistRegistryExt() : nullptr) {
        try {
            tasklists->WriteTasklist(TasklistPosit, TheTasklist);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot write tasklist data"), &e);
        }
    }
}

// Another caller type leaves the concept alone, but the record is still written and shown again.
void TTasklistEditor::ChangeCategory(int posit, TCallerType callerType)
{
    if (callerType == lsTasklistCategory)
        TheTasklist.Concept = posit;
    writeRecord();
    DisplayTasklistData();
    emit BringRegistryToFront();
}

void TTasklistEditor::LinkCategoryClick()
{
    const QPoint below = LinkCategory->mapToGlobal(QPoint(0, LinkCategory->height()));
    RequestRegistryPosition(below.x(), below.y());
    if (!Services().MainWindow().OpenReg(rtConcept))
        return;
    // The link carries lsTasklistCategory, the value ChangeCategory tests for, and the current
    // concept.
    if (TRegistryForm *concepts = RegistryWindowOf(rtConcept))
        concepts->OpenRegistryLink(lsTasklistCategory, this, 0, 0, TheTasklist.Concept);
}

void TTasklistEditor::TimeEditExit()
{
    double v = 0;
    // Text that is no number changes and writes nothing; the last line then puts the old default
    // back. An entry of "0,05" is read as 0.05 and stored as 0.1.
    if (ReadTaskNumber(TimeEdit->text(), v)) {
        TheTasklist.DefaultTime = ClampDefaultTime(v);
        writeRecord();
    }
    TimeEdit->setText(twoDecimals(TheTasklist.DefaultTime));
}

void TTasklistEditor::ValueEditExit()
{
    double v = 0;
    if (ReadTaskNumber(ValueEdit->text(), v)) {
        TheTasklist.DefaultValue = ClampDefaultValue(v);
        writeRecord();
    }
    ValueEdit->setText(FormatFloat(QStringLiteral("0.###"), TheTasklist.DefaultValue));
}

void TTasklistEditor::MIQuitClick()
{
    // Saves nothing itself; a value still being typed is stored when its field loses the focus.
    emit ReturnFocus();
}
