/*
 * Loads one element's stored parameters into a dialog, lets the user edit them and writes them
 * back on acceptance. FormShow fills the controls and then clears the change flags; a user's edit
 * raises its field's flag, and ApplyElementFields stores the flagged fields before ApplyTaskFields
 * deals with the task record. Between these steps FShown tells loading from editing, and
 * TheDeadline and TheHalfTime hold the dates that the read-only boxes merely display. A chosen
 * template does not wait for acceptance: it goes to the element window at once. While it lives,
 * the dialog also stands first in the chain of combo box hooks.
 */
#include "elementwindow/ElParamDlg.h"

#include "components/templates/TemplateLayouts.h"
#include "database/seams/ContentsServices.h"
#include "contents/TargetChooser.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/dialogs/ComboBoxes.h"
#include "core/dialogs/IntervalDialog.h"
#include "core/text/DateText.h"
#include "core/text/NumberDateFormat.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "memory/history/RepHistoryForm.h"
#include "memory/priority/Priority.h"
#include "planning/Tasklist.h"
#include "platform/WordCase.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/ThemeIcons.h"
#include "registries/ConceptRegistry.h"
#include "registries/RegistryCombo.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

// A guarded pointer: Qt turns it to null when the dialog is destroyed, so ElParamDlg() cannot
// return a dead dialog.
QPointer<TElParamDlg> instance;

TDatabase *collection() { return OpenCollection(); }

// QString::number ignores the locale, so the decimal separator is a dot: 1.5 with 2 decimals gives
// "1.50".
QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// "0.###": up to the decimals, trailing zeros dropped.
QString shortNumber(double value, int decimals)
{
    // With 3 decimals, 10 becomes "10.000", loses its zeros and then its dot, and ends as "10";
    // 0.125 stays as it is. The test for a dot keeps a whole number such as "100" from losing its
    // zeros when decimals is 0.
    QString s = QString::number(value, 'f', decimals);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s;
}

// A nonzero code discards the parsed value, so the caller decides what unreadable text counts as:
// 1 for a task's value and time, 0 for a typed Val/Time and for the A-Factor.
double anySep(const QString &text, double fallback)
{
    double value = 0;
    int code = 0;
    StrToFloatAnySep(text.trimmed(), value, code);
    return code == 0 ? value : fallback;
}

// Zero or less stands for no date. The floor drops the time of day, so 45000.75 is shown as day
// 45000.
QString dateText(TDateTime date)
{
    return date > 0 ? FormatDateTime(QStringLiteral("c"), std::floor(date)) : QStringLiteral("None");
}

// The buttons are created in the order of the items, and ItemIndex and SetItemIndex rely on that
// order: a button's position is its meaning.
QGroupBox *radioGroup(QWidget *parent, const char *name, const QString &caption, const QStringList &items)
{
    auto *group = new QGroupBox(caption, parent);
    group->setObjectName(QLatin1String(name));
    auto *layout = new QVBoxLayout(group);
    for (const QString &item : items) {
        auto *b = new QRadioButton(item, group);
        // The object name is the caption without its accelerator mark and hyphens, so "Post-Date"
        // is named "PostDate".
        b->setObjectName(QString(item).remove(u'&').remove(u'-'));
        layout->addWidget(b);
    }
    return group;
}

// Fills a box with the live members of a registry (a line's data: its
// position) and selects the member (none: the text stays).
void fillRegistryCombo(QComboBox *box, TRegistry *registry, int selected, const QString &noneText)
{
    // Held over the whole fill, because selecting a line and setting the text both raise the box's
    // signals, which must not pass for a choice by the user.
    TComboGuardScope guard;
    FillRegistryCombo(box, registry, selected);
    // The index is cleared before the text is set: going to index -1 empties the edit line of an
    // editable box, so the other order would lose the text.
    if (ComboTag(box) == 0) {
        box->setCurrentIndex(-1);
        box->setEditText(noneText);
    }
}

// The box's item whose text equals its text, else the first whose text
// begins with it (ignoring case); its data, 0 when none.
int matchedItem(QComboBox *box)
{
    // The search for an equal text runs through the whole box before a prefix may count. With the
    // lines "Work at home" and "Work", the text "Work" thus gives the second, though the first
    // also begins with it.
    const QString text = box->currentText();
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i) == text)
            return box->itemData(i).toInt();
    for (int i = 0; i < box->count(); ++i)
        if (StartsWithTextAnyCase(box->itemText(i), text))
            return box->itemData(i).toInt();
    return 0;
}

} // namespace

// The dialog's part of the shared combo behaviour; the rest goes to the hooks
// installed before it.
class TParamComboHooks : public TComboHooks {
public:
    // Neither argument is owned. The dialog owns this object through FHooks, and the next hooks
    // must stay alive as long as the dialog does, since calls are passed on to them.
    TParamComboHooks(TElParamDlg &dialog, TComboHooks *next) : FDialog(dialog), FNext(next) {}
    void UpdateTemplateForCategory(int conceptNo) override { FDialog.UpdateTemplateForCategory(conceptNo); }
    // Only records the choice; ApplyTemplate below goes through TemplateChosen, which can also
    // change the element window.
    void SetNewTemplate(int templateNo) override { FDialog.NewTemplate = templateNo; }
    int OldTemplate() const override { return FDialog.OldTemplate; }
    void ApplyTemplate(int templateNo) override { FDialog.TemplateChosen(templateNo); }
    void SetMailCategory(int category) override { FNext->SetMailCategory(category); }
    void PlanNewSelection(QComboBox *box) override { FNext->PlanNewSelection(box); }
    void LoadTasks(int tasklist) override { FNext->LoadTasks(tasklist); }

private:
    TElParamDlg &FDialog;
    TComboHooks *FNext;
};

TElParamDlg *ElParamDlg() { return instance; }

// Builds and connects the controls but loads no element data: ElementNo is set by the caller after
// construction, and FormShow does the loading.
TElParamDlg::TElParamDlg(QWidget *owner) : QDialog(owner)
{
    instance = this;
    setObjectName(QStringLiteral("ElParamDlg"));
    setWindowTitle(QStringLiteral("Element parameters"));
    // The current hooks must be read before the new ones are installed; they are needed for
    // passing calls on and for the destructor to put back.
    FPreviousHooks = &ComboHooks();
    FHooks = std::make_unique<TParamComboHooks>(*this, FPreviousHooks);
    SetComboHooks(FHooks.get());

    auto *top = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    top->addWidget(PageControl);

    // textEdited fires for typing but not for setText, so loading a field raises no flag, and code
    // that sets a text it wants stored must raise the flag itself, as ChooseNextRepetition does.
    // The flag is captured by reference and so must be a member of the dialog. The event filter
    // gives the box its Enter handling.
    const auto edit = [this](QWidget *parent, const char *name, bool &flag) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        connect(e, &QLineEdit::textEdited, this, [&flag] { flag = true; });
        e->installEventFilter(this);
        return e;
    };
    const auto button = [](QWidget *parent, const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
        // one of them. Here Enter belongs to eventFilter.
        b->setAutoDefault(false);
        return b;
    };

    // The element page.
    ElementPage = new QWidget(PageControl);
    ElementPage->setObjectName(QStringLiteral("ElementPage"));
    auto *form = new QFormLayout(ElementPage);
    TitleEdit = edit(ElementPage, "TitleEdit", TitleModified);
    auto *titleLabel = new QPushButton(QStringLiteral("Title"), ElementPage);
    titleLabel->setObjectName(QStringLiteral("Title"));
    titleLabel->setFlat(true);
    connect(titleLabel, &QPushButton::clicked, this, [this] { TitleClick(); });
    form->addRow(titleLabel, TitleEdit);
    IntervalEdit = edit(ElementPage, "IntervalEdit", IntervalModified);
    IntervalBtn = button(ElementPage, "IntervalBtn", QStringLiteral("..."));
    IntervalBtn->setToolTip(QStringLiteral("Change the inter-repetition interval"));
    SetButtonPicture(IntervalBtn, QStringLiteral("x-office-calendar"));
    NextRepetition = new QLabel(ElementPage);
    NextRepetition->setObjectName(QStringLiteral("NextRepetition"));
    ChooseDate = button(ElementPage, "ChooseDate", QStringLiteral("..."));
    ChooseDate->setToolTip(QStringLiteral("Change the date of the next repetition"));
    SetButtonPicture(ChooseDate, QStringLiteral("x-office-calendar"));
    auto *interval = new QHBoxLayout;
    interval->addWidget(IntervalEdit);
    interval->addWidget(IntervalBtn);
    interval->addWidget(NextRepetition, 1);
    interval->addWidget(ChooseDate);
    // A row of several controls: its key goes to the interval's box.
    auto *intervalLabel = new QLabel(QStringLiteral("&Interval"), ElementPage);
    intervalLabel->setBuddy(IntervalEdit);
    form->addRow(intervalLabel, interval);
    AFactor = edit(ElementPage, "AFactor", AFModified);
    form->addRow(QStringLiteral("&A-Factor"), AFactor);
    FI = edit(ElementPage, "FI", FIModified);
    form->addRow(QStringLiteral("&Forgetting index"), FI);
    Ordinal = edit(ElementPage, "Ordinal", OrdinalModified);
    form->addRow(QStringLiteral("&Ordinal"), Ordinal);
    PriorityEdit = edit(ElementPage, "PriorityEdit", PriorityModified);
    form->addRow(QStringLiteral("&Priority"), PriorityEdit);
    TargetConceptCombo = new QComboBox(ElementPage);
    TargetConceptCombo->setObjectName(QStringLiteral("TargetConceptCombo"));
    TargetConceptCombo->setEditable(true);
    form->addRow(QStringLiteral("&Group"), TargetConceptCombo);
    TemplateCombo = new QComboBox(ElementPage);
    TemplateCombo->setObjectName(QStringLiteral("TemplateCombo"));
    TemplateCombo->setEditable(true);
    form->addRow(QStringLiteral("&Template"), TemplateCombo);
    Comment = new QPlainTextEdit(ElementPage);
    Comment->setObjectName(QStringLiteral("Comment"));
    Comment->installEventFilter(this);
    // Unlike textEdited, textChanged also fires when code sets the text. Assigning FShown instead
    // of true keeps the flag down while FormShow loads the comment.
    connect(Comment, &QPlainTextEdit::textChanged, this, [this] { CommentModified = FShown; });
    form->addRow(QStringLiteral("Co&mment:"), Comment);
    // The order is the one that typePosition and typeAt translate: 0 item, 1 topic, 2 concept, 3
    // task. Change all three together.
    ETypeGroup = radioGroup(ElementPage, "ETypeGroup", QStringLiteral("Element type"),
                            {QStringLiteral("Item"), QStringLiteral("Topic"), QStringLiteral("Concept"),
                             QStringLiteral("Task")});
    form->addRow(ETypeGroup);
    // clicked, not toggled: SetItemIndex checks a button from code without raising clicked, so
    // loading an element does not run the type change.
    for (QRadioButton *b : ETypeGroup->findChildren<QRadioButton *>())
        connect(b, &QRadioButton::clicked, this, [this] { ETypeGroupClick(); });
    PageControl->addTab(ElementPage, QStringLiteral("Element"));

    // The task page.
    TaskPage = new QWidget(PageControl);
    TaskPage->setObjectName(QStringLiteral("TaskPage"));
    auto *task = new QFormLayout(TaskPage);
    Description = new QPlainTextEdit(TaskPage);
    Description->setObjectName(QStringLiteral("Description"));
    Description->installEventFilter(this);
    connect(Description, &QPlainTextEdit::textChanged, this, [this] { DescriptionModified = FShown; });
    task->addRow(QStringLiteral("&Description"), Description);
    // The box is read-only, so nothing can be typed in it and the flag passed here is not raised
    // through it.
    Introduced = edit(TaskPage, "Introduced", TitleModified);
    Introduced->setReadOnly(true);
    task->addRow(QStringLiteral("Introduced"), Introduced);
    Value = edit(TaskPage, "Value", ValueModified);
    task->addRow(QStringLiteral("&Value"), Value);
    Time = edit(TaskPage, "Time", TimeModified);
    task->addRow(QStringLiteral("&Time"), Time);
    TaskPriority = edit(TaskPage, "TaskPriority", TaskPriorityModified);
    task->addRow(QStringLiteral("Val/Time"), TaskPriority);
    // This box and Position hold results computed by ShowTaskFields, so they have neither a change
    // flag nor the Enter handling.
    MaxPriority = new QLineEdit(TaskPage);
    MaxPriority->setObjectName(QStringLiteral("MaxPriority"));
    MaxPriority->setReadOnly(true);
    task->addRow(QStringLiteral("Max"), MaxPriority);
    Position = new QLineEdit(TaskPage);
    Position->setObjectName(QStringLiteral("Position"));
    Position->setReadOnly(true);
    task->addRow(QStringLiteral("Pos"), Position);
    TaskCombo = new QComboBox(TaskPage);
    TaskCombo->setObjectName(QStringLiteral("TaskCombo"));
    TaskCombo->setEditable(true);
    task->addRow(QStringLiteral("Ta&sklist"), TaskCombo);
    // The order must follow the values of TDeadlineFunction, because ReadTaskFields casts the
    // button's position to that type and ShowTaskFields casts it back.
    RadioGroup1 = radioGroup(TaskPage, "RadioGroup1", QStringLiteral("Deadline &function"),
                             {QStringLiteral("None"), QStringLiteral("Standard"), QStringLiteral("Post-Date"),
                              QStringLiteral("Decline"), QStringLiteral("Post-Decline")});
    for (QRadioButton *b : RadioGroup1->findChildren<QRadioButton *>())
        connect(b, &QRadioButton::clicked, this, [this] { RadioGroup1Click(); });
    task->addRow(RadioGroup1);
    DeadlineEdit = edit(TaskPage, "DeadlineEdit", DeadlineModified);
    // The date is changed through the button, which keeps it in TheDeadline. The box shows a
    // formatted text that is not read back; the half-time box works the same way.
    DeadlineEdit->setReadOnly(true);
    DeadlineBtn = button(TaskPage, "DeadlineBtn", QStringLiteral("D&eadline"));
    task->addRow(DeadlineBtn, DeadlineEdit);
    Halftime = edit(TaskPage, "Halftime", HalfTimeModified);
    Halftime->setReadOnly(true);
    HalfTimeBtn = button(TaskPage, "HalfTimeBtn", QStringLiteral("&Half-time"));
    task->addRow(HalfTimeBtn, Halftime);
    PageControl->addTab(TaskPage, QStringLiteral("Task"));

    // The tool bar.
    auto *bar = new QHBoxLayout;
    HistoryButton = button(this, "HistoryButton", QStringLiteral("&History"));
    FutureButton = button(this, "FutureButton", QStringLiteral("Future"));
    Difficulty = button(this, "Difficulty", QStringLiteral("Difficulty"));
    OK = button(this, "OK", QStringLiteral("OK"));
    CancelBtn = button(this, "CancelBtn", QStringLiteral("Cancel"));
    HelpButton = button(this, "HelpButton", QStringLiteral("Help"));
    for (QPushButton *b : {HistoryButton, FutureButton, Difficulty, OK, CancelBtn, HelpButton})
        bar->addWidget(b);
    top->addLayout(bar);

    for (QComboBox *box : {TargetConceptCombo, TemplateCombo, TaskCombo})
        ConnectComboBox(box);
    SetComboRole(TaskCombo, crParamTask, Description);
    SetComboRole(TargetConceptCombo, crParamConcept, TemplateCombo);
    SetComboRole(TemplateCombo, crParamTemplate, Comment);
    // Changes made under the combo guard or before the dialog is loaded do not count. The flag is
    // just a request: the element is moved when the dialog is accepted.
    connect(TargetConceptCombo, &QComboBox::editTextChanged, this, [this] {
        if (!ComboGuard && FShown)
            NewConceptGroupRequested = true;
    });

    connect(OK, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelClick(); });
    connect(HistoryButton, &QPushButton::clicked, this, [this] { HistoryClick(); });
    connect(FutureButton, &QPushButton::clicked, this, [this] { HistoryClick(); });
    connect(Difficulty, &QPushButton::clicked, this, [this] { DifficultyClick(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
    connect(IntervalBtn, &QPushButton::clicked, this, [this] { IntervalBtnClick(); });
    connect(ChooseDate, &QPushButton::clicked, this, [this] { IntervalBtnClick(); });
    connect(DeadlineBtn, &QPushButton::clicked, this, [this] { DeadlineBtnClick(); });
    connect(HalfTimeBtn, &QPushButton::clicked, this, [this] { HalfTimeBtnClick(); });

    // Done here, before FormShow reads the element from the collection, so that what the element
    // window's editors save is already part of what gets loaded.
    if (TElWind *w = ElWind())
        w->SaveEditors();
    QFont font;
    if (Services().MainWindow().MainFont(font))
        setFont(font);
}

TElParamDlg::~TElParamDlg()
{
    // FHooks is destroyed right after this body, so hooks still pointing to it have to be replaced
    // first. If something else has been installed meanwhile, it is left in place.
    if (&ComboHooks() == FHooks.get())
        SetComboHooks(FPreviousHooks);
    // A newer dialog may have registered itself since; its entry must survive the end of this one.
    if (instance == this)
        instance = nullptr;
}

// Returns -1 when no button is checked. Callers turn that into a default: dfNone for the deadline
// function, an item for the element type.
int TElParamDlg::ItemIndex(QGroupBox *group)
{
    const QList<QRadioButton *> buttons = group->findChildren<QRadioButton *>();
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return i;
    return -1;
}

// An index out of range is ignored and leaves the present choice standing.
void TElParamDlg::SetItemIndex(QGroupBox *group, int index)
{
    const QList<QRadioButton *> buttons = group->findChildren<QRadioButton *>();
    if (index >= 0 && index < buttons.size())
        buttons[index]->setChecked(true);
}

namespace {

// Any type without a button of its own is shown as an item.
int typePosition(TElementType type)
{
    switch (type) {
    case etTopic:
        return 1;
    case etConcept:
        return 2;
    case etTask:
        return 3;
    default:
        return 0;
    }
}

// The reverse of typePosition; a position outside 0 to 3, such as the -1 of an unchecked group,
// gives an item.
TElementType typeAt(int position)
{
    static constexpr TElementType types[] = {etItem, etTopic, etConcept, etTask};
    return position >= 0 && position < 4 ? types[position] : etItem;
}

} // namespace

// EditElementParametersExt has already called FormShow, which set FShown, so showing the dialog
// does not load it a second time and wipe out edits. If FormShow had to return early, FShown is
// still false and the next show tries again.
void TElParamDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!FShown)
        FormShow();
}

// The next repetition falls on the day of the last one plus the interval: last repetition on day
// 100 and interval 30 give day 130, which the collection converts to a date.
void TElParamDlg::ShowElementDate(int LastRepetition, int Interval)
{
    TDatabase *db = collection();
    if (!db)
        return;
    NextRepetition->setText(FormatDateTime(QStringLiteral("mmm d, yyyy"), db->DayNoToDate(LastRepetition + Interval)));
}

// ElementNo must be set before this is called; with 0 or without a collection nothing is loaded
// and FShown stays false.
void TElParamDlg::FormShow()
{
    TDatabase *db = collection();
    if (!db || ElementNo == 0)
        return;
    try {
        TItemInfo info;
        db->GetItemInfo(ElementNo, info);
        const QString title = db->GetTitleExt(ElementNo, true, false);
        TitleEdit->setText(title);
        TitleEdit->setToolTip(title);
        setWindowTitle(db->ElementDescription(ElementNo));
        // Kept because intervals count from this day, while ChooseNextRepetition lets the user
        // pick a calendar date and has to convert between the two.
        FLastRepetition = info.LastRepetition;
        // An interval of 0 means the element is not scheduled. The word "None" does not read as a
        // number, and ChooseNextRepetition then proposes tomorrow.
        if (info.Interval != 0) {
            IntervalEdit->setText(QString::number(info.Interval));
            IntervalEdit->setToolTip(FormatInterval(info.Interval));
            ShowElementDate(info.LastRepetition, info.Interval);
        } else {
            IntervalEdit->setText(QStringLiteral("None"));
            NextRepetition->setText(QStringLiteral("Not scheduled"));
        }
        PriorityEdit->setText(number(GetElementPriority(ElementNo), 2));
        AFactor->setText(number(info.AF.ToDouble(), 3));
        AFactor->setReadOnly(info.EType == etItem);
        FI->setText(db->GetFIStr(info.FI));
        Ordinal->setText(number(info.Ordinal.ToDouble(), 0));
        if (info.Comment > 0 && db->CommentRegistry) {
            int posit = info.Comment;
            Comment->setPlainText(db->CommentRegistry->GetName(posit));
        }
        // Remembered so that ApplyElementFields can ask before it moves the element within the
        // concept it is already in.
        InConcept = info.ConceptGroup;
        Services().MainWindow().SetConceptCombo(TargetConceptCombo, InConcept);
        // Has its own handler so that a failure with the template does not keep the element type
        // and the task page from being loaded.
        try {
            int templ = info.Template;
            // A deleted template cannot be selected among the live ones, so the box is filled with
            // nothing selected and then shows the template's position in place of a name.
            if (templ > 0 && db->TemplateRegistry && db->TemplateRegistry->IsDeleted(templ)) {
                fillRegistryCombo(TemplateCombo, db->TemplateRegistry, 0, QString());
                TemplateCombo->setEditText(QStringLiteral("#deleted templates# (Pos=") + QString::number(templ)
                                           + u')');
                templ = 0;
            } else {
                fillRegistryCombo(TemplateCombo, db->TemplateRegistry, templ, QStringLiteral("None"));
            }
            OldTemplate = info.Template;
            NewTemplate = templ;
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error setting template combo"), e);
        }
        SetItemIndex(ETypeGroup, typePosition(info.EType));
        CurrentElementType = info.EType;
        // Both numbers must be in place before FillTaskPage, which uses them to find the task
        // record.
        TaskNo = info.TaskNo;
        TasklistNo = info.TasklistNo;
        if (info.EType == etTask) {
            FillTaskPage();
            // A lone "-" is what ApplyTaskFields stores for an empty description, so it is turned
            // back into an empty box.
            if (Description->toPlainText() == QLatin1String("-"))
                Description->setPlainText(QString());
            Description->setFocus();
        } else {
            TaskPage->setEnabled(false);
            PageControl->setTabVisible(1, false);
            Comment->setFocus();
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error displaying element parameters"), e);
    }
    // The flags are cleared after the loading and FShown is raised last, so that only changes from
    // here on count as edits. This also runs after a reported error, and the dialog then opens
    // with whatever was loaded.
    IgnoreTypeClick = false;
    ETypeModified = false;
    TitleModified = IntervalModified = AFModified = FIModified = OrdinalModified = PriorityModified = false;
    CommentModified = DescriptionModified = false;
    ValueModified = TimeModified = TaskPriorityModified = DeadlineModified = HalfTimeModified = false;
    FShown = true;
}

// Runs when a task is opened and again when the user switches another element's type to Task. In
// the second case there may be no task record yet, and the page gets starting values instead.
void TElParamDlg::FillTaskPage()
{
    TDatabase *db = collection();
    if (!db)
        return;
    try {
        // Lowered for the fill so that setting the description leaves DescriptionModified false,
        // then put back to what it was, since this can run both before and after the dialog is
        // loaded.
        const bool shown = FShown;
        FShown = false;
        TTaskInfo info;
        if (TaskNo > 0 && TasklistNo > 0 && db->TaskExists(TasklistNo, TaskNo)) {
            info = db->GetTaskInfo(TasklistNo, TaskNo);
            TheDeadline = info.Deadline;
            TheHalfTime = info.HalfTime;
            Description->setPlainText(db->GetTaskDescription(TasklistNo, TaskNo));
            ShowTaskFields(TDeadlineFunction(info.DeadlineFunction), info.HalfTime, info.Deadline, info.Time,
                           info.Value);
            if (info.IntroductionDate > 0) {
                Introduced->setText(FormatDateTime(QStringLiteral("c"), std::floor(info.IntroductionDate)));
                Introduced->setToolTip(FormatDateTime(QStringLiteral("mmm d, yyyy, h:nn"), info.IntroductionDate));
            }
        } else {
            // Starting values for an element with no task record: its title as the description, no
            // dates, time 1 and value 10, and the current tasklist.
            Description->setPlainText(db->GetTitleExt(ElementNo, true, false));
            TheDeadline = TheHalfTime = 0;
            ShowTaskFields(dfNone, 0, 0, 1.0, 10.0);
            Introduced->setText(FormatDateTime(QStringLiteral("c"), std::floor(Now())));
            Introduced->setToolTip(NowString());
            TasklistNo = CurrentTasklistNo;
        }
        Services().MainWindow().SetTaskCombo(TaskCombo);
        FShown = shown;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot fill out task parameters"), e);
    }
}

// Mind the order of the arguments: half-time comes before deadline and time before value, while
// TTaskParams takes value, time, function, deadline, half-time. The types match, so a swap would
// compile. A negative value or time leaves its box as it is and skips the priority figures.
void TElParamDlg::ShowTaskFields(TDeadlineFunction Function, TDateTime HalfTime, TDateTime Deadline, double Time_,
                                 double Value_)
{
    if (Value_ >= 0)
        Value->setText(shortNumber(Value_, 3));
    if (Time_ >= 0)
        Time->setText(shortNumber(Time_, 3));
    if (Value_ >= 0 && Time_ >= 0) {
        TTaskParams params{Value_, Time_, Function, Deadline, HalfTime};
        const double priority = ::TaskPriority(params);
        // The same value and time without a deadline function or dates; its priority is what the
        // Max box shows beside the actual one.
        TTaskParams plain{Value_, Time_, dfNone, 0, 0};
        TaskPriority->setText(shortNumber(priority, 6));
        MaxPriority->setText(shortNumber(::TaskPriority(plain), 6));
        TDatabase *db = collection();
        // The list is borrowed and must be given back under the same number. An element with no
        // tasklist yet is ranked in the current one.
        TTasklist *list = db ? db->GetTempTasklist(TasklistNo > 0 ? TasklistNo : CurrentTasklistNo) : nullptr;
        if (list) {
            Position->setText(QString::number(list->FindPosition(priority)));
            db->FreeTempTasklist(TasklistNo > 0 ? TasklistNo : CurrentTasklistNo, list);
        }
    }
    DeadlineEdit->setText(dateText(Deadline));
    Halftime->setText(dateText(HalfTime));
    // A function beyond the last button is shown as None.
    SetItemIndex(RadioGroup1, Function <= dfPostDateDecline ? int(Function) : 0);
}

// Value, time and function come from the controls, the two dates from the members. Returns the
// priority these give together; unreadable value or time text counts as 1.
double TElParamDlg::ReadTaskFields(double &Value_, double &Time_, TDeadlineFunction &Function)
{
    Value_ = anySep(Value->text(), 1);
    Time_ = anySep(Time->text(), 1);
    const int f = ItemIndex(RadioGroup1);
    Function = f < 0 ? dfNone : TDeadlineFunction(f);
    TTaskParams params{Value_, Time_, Function, TheDeadline, TheHalfTime};
    return ::TaskPriority(params);
}

// Returns true when something was recomputed, which ParamsKeyPress takes as the whole effect of
// that Enter. One case is handled per call, and a changed value or time goes before a typed
// Val/Time.
bool TElParamDlg::RecomputeTaskFields()
{
    double v = 0, t = 0;
    TDeadlineFunction f = dfNone;
    if (ValueModified || TimeModified) {
        ReadTaskFields(v, t, f);
        ShowTaskFields(f, TheHalfTime, TheDeadline, t, v);
        ValueModified = TimeModified = false;
        return true;
    }
    if (TaskPriorityModified) {
        // A typed Val/Time sets the value that gives it with the time as
        // it stands.
        ReadTaskFields(v, t, f);
        const double typed = anySep(TaskPriority->text(), 0);
        ShowTaskFields(f, TheHalfTime, TheDeadline, t, typed * t);
        // Reads the value back as its box now holds it, rounded to three decimals, so that the
        // figures agree with what will be stored. A typed 0.3333 with time 3 gives 0.9999, the box
        // shows "1", and Val/Time is computed again from 1.
        ReadTaskFields(v, t, f);
        ShowTaskFields(f, TheHalfTime, TheDeadline, t, v);
        TaskPriorityModified = false;
        ValueModified = true;
        return true;
    }
    if (HalfTimeModified || DeadlineModified) {
        const double p = ReadTaskFields(v, t, f);
        ShowTaskFields(f, TheHalfTime, TheDeadline, t, p * t);
        return true;
    }
    return false;
}

void TElParamDlg::RadioGroup1Click()
{
    DeadlineModified = true;
    const int f = ItemIndex(RadioGroup1);
    // Comes before the recomputation, which takes the dates from the members and the function from
    // the buttons.
    DeadlinePriority(TheDeadline, TheHalfTime, f < 0 ? dfNone : TDeadlineFunction(f));
    RecomputeTaskFields();
}

// The deadline is asked for as a number of days from today: one five days ahead is offered as 5,
// and no deadline as 1. Negative numbers down to -365 set a deadline in the past. If the user
// backs out, nothing has been changed yet.
void TElParamDlg::DeadlineBtnClick()
{
    TDatabase *db = collection();
    if (!db)
        return;
    const TDateTime today = db->TodayDate();
    int days = TheDeadline > 0 ? int(std::nearbyint(TheDeadline - today)) : 1;
    if (!GetIntervalFromUser(days, TMinLimit(-365), TMaxLimit(10000)))
        return;
    TheDeadline = today + days;
    int f = ItemIndex(RadioGroup1);
    // A deadline needs a deadline function, so None or no choice becomes Standard.
    if (f <= 0)
        f = dfStandard;
    DefaultHalfTime(TheHalfTime, TDeadlineFunction(f), TheDeadline);
    DeadlinePriority(TheDeadline, TheHalfTime, TDeadlineFunction(f));
    // The button has to be set before RecomputeTaskFields below, because the function is read from
    // the buttons there.
    SetItemIndex(RadioGroup1, f);
    DeadlineEdit->setText(dateText(TheDeadline));
    Halftime->setText(dateText(TheHalfTime));
    DeadlineModified = true;
    RecomputeTaskFields();
    RadioGroup1->setFocus();
}

// Works like DeadlineBtnClick, but None becomes Decline, and DefaultHalfTime is not called since
// it is given the very half-time the user has just chosen.
void TElParamDlg::HalfTimeBtnClick()
{
    TDatabase *db = collection();
    if (!db)
        return;
    const TDateTime today = db->TodayDate();
    int days = TheHalfTime > 0 ? int(std::nearbyint(TheHalfTime - today)) : 1;
    if (!GetIntervalFromUser(days, TMinLimit(-365), TMaxLimit(10000)))
        return;
    TheHalfTime = today + days;
    int f = ItemIndex(RadioGroup1);
    if (f <= 0)
        f = dfDecline;
    DeadlinePriority(TheDeadline, TheHalfTime, TDeadlineFunction(f));
    SetItemIndex(RadioGroup1, f);
    DeadlineEdit->setText(dateText(TheDeadline));
    Halftime->setText(dateText(TheHalfTime));
    HalfTimeModified = true;
    RecomputeTaskFields();
    RadioGroup1->setFocus();
}

// Translates between the stored interval, which counts from the last repetition, and the date the
// user picks, which is measured from today.
void TElParamDlg::ChooseNextRepetition()
{
    TDatabase *db = collection();
    if (!db)
        return;
    bool ok = false;
    const int n = IntervalEdit->text().trimmed().toInt(&ok);
    const int today = db->Today();
    // The days already gone since the last repetition are taken off. With the last one on day 100,
    // today day 110 and interval 30, the proposal is 20 days ahead, which is day 130.
    TDateTime date = !ok || n <= 0 ? Now() + 1 : Now() + n - (today - FLastRepetition);
    if (!GetDateFromUser(date))
        return;
    // Whole days from today, held between 1 and 3000, so a past date or today becomes tomorrow.
    // The limit applies to the distance from today; the interval can be longer.
    int d = int(std::nearbyint(std::floor(date) - db->DayNoToDate(today)));
    if (d <= 0)
        d = 1;
    if (d > 3000)
        d = 3000;
    // Back to an interval from the last repetition: 110 + 20 - 100 gives 30 again, and a date in
    // the past gives 110 + 1 - 100 = 11.
    const int interval = today + d - FLastRepetition;
    IntervalEdit->setText(QString::number(interval));
    NextRepetition->setText(FormatDateTime(QStringLiteral("mmm dd, yyyy"), db->DayNoToDate(FLastRepetition + interval)));
    // setText does not raise the flag, so it is raised here; without it the new interval would not
    // be stored.
    IntervalModified = true;
    PriorityEdit->setFocus();
}

// Changes the type within the dialog only; ApplyElementFields stores it on acceptance. A click on
// the type already shown does nothing.
void TElParamDlg::ETypeGroupClick()
{
    if (IgnoreTypeClick)
        return;
    const TElementType type = typeAt(ItemIndex(ETypeGroup));
    if (type == CurrentElementType)
        return;
    try {
        ETypeModified = true;
        // Converts from the old type to the new one, so it must run before CurrentElementType is
        // overwritten below.
        const double af = ConvertAFactorForType(CurrentElementType, type, anySep(AFactor->text(), 0));
        const QPalette base = palette();
        if (type == etItem) {
            AFactor->setReadOnly(true);
            QPalette p = AFactor->palette();
            p.setColor(QPalette::Base, base.color(QPalette::Button));
            AFactor->setPalette(p);
            FI->setFocus();
        } else {
            AFactor->setReadOnly(false);
            AFactor->setPalette(base);
        }
        const bool task = type == etTask;
        TaskPage->setEnabled(task);
        PageControl->setTabVisible(1, task);
        CurrentElementType = type;
        if (task) {
            PageControl->setCurrentIndex(1);
            FillTaskPage();
        }
        AFactor->setText(number(af, 3));
        AFModified = false;
        // The focus stays away from the A-Factor when it is read-only, and also when the task page
        // has just been brought to the front.
        if (!AFactor->isReadOnly() && PageControl->currentIndex() == 0)
            AFactor->setFocus();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error changing element type"), e);
    }
}

// Proposes the template that the concept holds for the element type now chosen in the dialog. It
// changes NewTemplate and the box but not the element window; position 0 leaves everything as it
// was.
void TElParamDlg::UpdateTemplateForCategory(int Posit)
{
    TDatabase *db = collection();
    if (Posit == 0 || !db || !db->ConceptRegistryExt())
        return;
    int position = Posit;
    const TConcept conceptRecord = db->ConceptRegistryExt()->GetConcept(position);
    TAutoApply autoApply = amNever;
    int templ = GetConceptTemplate(conceptRecord, CurrentElementType, autoApply);
    // A concept whose template is never applied automatically counts as having none, so the box
    // shows "None".
    if (autoApply == amNever)
        templ = 0;
    NewTemplate = templ;
    TComboGuardScope guard;
    QString name;
    if (templ > 0 && db->TemplateRegistry) {
        int named = templ;
        name = db->TemplateRegistry->GetName(named);
    }
    TemplateCombo->setEditText(name.isEmpty() ? QStringLiteral("None") : name);
    // Setting the edit text selects no line, so the template's position is kept in the box's Tag.
    TemplateCombo->setProperty("Tag", templ);
}

// A template other than the one the element came with is applied at once, provided the element
// window still shows this element. CancelClick goes by the difference between NewTemplate and
// OldTemplate to undo it.
void TElParamDlg::TemplateChosen(int Posit)
{
    NewTemplate = Posit;
    if (Posit != OldTemplate)
        if (TElWind *w = ElWind(); w && w->TheElement() == ElementNo)
            w->NewTemplate(Posit, tmApply);
}

void TElParamDlg::CancelClick()
{
    // Set first so that CanClose does not ask about an unsaved comment or description: Cancel has
    // already answered that.
    FAccepting = true;
    if (NewTemplate != OldTemplate)
        if (TElWind *w = ElWind(); w && w->TheElement() == ElementNo)
            w->NewTemplate(OldTemplate, tmApply);
    reject();
}

void TElParamDlg::HistoryClick() { ShowRepetitionHistory(); }

void TElParamDlg::HelpButtonClick() { Services().MainWindow().OpenHelpTopic(QStringLiteral("elparam")); }

void TElParamDlg::DifficultyClick()
{
    TDatabase *db = collection();
    if (!db)
        return;
    // Reads the stored record, not the controls, so the answer does not depend on edits that have
    // not been accepted.
    TItemInfo info;
    db->GetItemInfo(ElementNo, info);
    if (info.EType != etItem) {
        InfoMsg(QStringLiteral("Only items provide difficulty estimates"));
        return;
    }
    if (info.EStatus != esMemorized) {
        InfoMsg(QStringLiteral("Element not memorized"));
        return;
    }
    double fg = 0, rep = 0, lap = 0, interval = 0, af = 0;
    const double overall = db->GetDifficultyDetails(info, fg, rep, lap, interval, af);
    // The details are fractions: 0.25 is shown as "25%" and 0.12345 with at most two decimals.
    const auto pc = [](double x) { return shortNumber(x * 100, 2) + u'%'; };
    InfoMsg(QStringLiteral("ELEMENT DIFFICULTY\r\n\r\nInterval: ") + pc(interval) + QStringLiteral("\r\nLapses: ")
            + pc(lap) + QStringLiteral("\r\nRepetitions: ") + pc(rep) + QStringLiteral("\r\nA-Factor: ") + pc(af)
            + QStringLiteral("\r\nFirst grade: ") + pc(fg) + QStringLiteral("\r\n\r\nWeighted Overall: ") + pc(overall));
}

// What Enter does, in this order: recompute the task figures, step on from a focused combo box, or
// else accept the dialog. After a new value is typed, the first Enter thus updates the figures and
// the next one accepts.
void TElParamDlg::ParamsKeyPress()
{
    if (RecomputeTaskFields())
        return;
    if (TaskCombo->hasFocus()) {
        Description->setFocus();
        return;
    }
    if (TargetConceptCombo->hasFocus()) {
        Comment->setFocus();
        return;
    }
    AcceptParameters();
}

bool TElParamDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // In the two multi-line boxes plain Enter acts as in the other fields. A line break takes
        // Ctrl or Shift with Enter and is inserted here, because the key is then reported as
        // handled and does not reach the box.
        if (enter && (watched == Comment || watched == Description)) {
            if (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) {
                static_cast<QPlainTextEdit *>(watched)->insertPlainText(QStringLiteral("\n"));
                return true;
            }
            ParamsKeyPress();
            return true;
        }
        if (enter && qobject_cast<QLineEdit *>(watched)) {
            ParamsKeyPress();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The element fields go first: they may turn the element into a task and fetch the task and
// tasklist numbers that ApplyTaskFields needs. Both steps report their own errors and return, so
// an error there does not keep the dialog open.
void TElParamDlg::AcceptParameters()
{
    try {
        ApplyElementFields();
        if (CurrentElementType == etTask)
            ApplyTaskFields();
        Services().MainWindow().NewParameters(ElementNo);
        FAccepting = true;
        accept();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error modifying element paramters"), e);
    }
}

// The concept comes last because its branches may leave the function, and the other fields must be
// stored by then.
void TElParamDlg::ApplyElementFields()
{
    TDatabase *db = collection();
    if (!db)
        return;
    try {
        // An emptied title is not stored; the element keeps the one it had.
        if (TitleModified && !TitleEdit->text().isEmpty())
            Services().MainWindow().NewTitle(ElementNo, TitleEdit->text());
        if (CommentModified && db->CommentRegistry) {
            // Strips spaces and line breaks from both ends and keeps those inside, so a blank line
            // after the last word is dropped but paragraphs stay apart.
            static const QRegularExpression ends(QStringLiteral("^[\\r\\n ]+|[\\r\\n ]+$"));
            const QString text = Comment->toPlainText().remove(ends);
            TItemInfo info;
            // The record is read afresh, so that writing it back does not undo what was stored
            // since FormShow, such as the new title above.
            db->GetItemInfo(ElementNo, info);
            info.Comment = db->CommentRegistry->ReplaceMember(info.Comment, text, ElementNo);
            db->SetItemInfo(ElementNo, info);
        }
        if (OrdinalModified)
            db->ModifyOrdinal(ElementNo, Ordinal->text());
        if (FIModified)
            db->ModifyFI(ElementNo, FI->text());
        if (ETypeModified) {
            db->SetEType(ElementNo, CurrentElementType, true, false);
            // An element that has just become a task gets its numbers here; without them
            // ApplyTaskFields would skip the task's description and parameters.
            if (CurrentElementType == etTask)
                db->GetTaskData(ElementNo, TaskNo, TasklistNo);
            AFModified = false;
        }
        if (PriorityModified) {
            bool ok = false;
            // A comma is accepted as the decimal separator, so "12,5" is 12.5. Text that is no
            // number leaves the priority unchanged.
            const double p = PriorityEdit->text().trimmed().replace(u',', u'.').toDouble(&ok);
            if (ok)
                SetElementPriority(ElementNo, p);
        }
        if (AFModified)
            db->ModifyAF(ElementNo, AFactor->text());
        // The call names no element and acts on the one in the element window, so it is made only
        // while that is the element being edited.
        if (IntervalModified)
            if (TElWind *w = ElWind(); w && w->TheElement() == ElementNo)
                w->ScheduleInInterval(IntervalEdit->text().trimmed().toInt());
        if (NewConceptGroupRequested) {
            // An emptied box takes the element out of its concept group, with no move.
            if (TargetConceptCombo->currentText().trimmed().isEmpty()) {
                db->SetConceptGroup(ElementNo, 0);
                return;
            }
            const int chosen = matchedItem(TargetConceptCombo);
            // Choosing the present concept again would still move the element to the end under the
            // hook, so the user is asked first. An unmatched text gives 0, skips the question and
            // is reported by MoveToConcept.
            if (chosen != 0 && chosen == InConcept && db->ConceptRegistryExt()) {
                int position = chosen;
                const TConcept conceptRecord = db->ConceptRegistryExt()->GetConcept(position);
                if (AskYesNo(QStringLiteral("The element already belongs to the selected concept\r\nMove it as the "
                                            "last child of the current hook anyway?\r\nRoot: ")
                             + db->ElementDescription(conceptRecord.Root) + QStringLiteral("\r\n") + QStringLiteral("Hook: ")
                             + db->ElementDescription(conceptRecord.Hook))
                    != mrYes)
                    return;
            }
            MoveToConcept();
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error processing element information"), e);
    }
}

void TElParamDlg::MoveToConcept()
{
    try {
        const int chosen = matchedItem(TargetConceptCombo);
        if (chosen == 0) {
            InfoMsg(QStringLiteral("Cannot find target concept"));
            return;
        }
        // The move comes first, then the template for the new concept, then the refresh, so that
        // the window shows the result of both.
        ContentsServices().MoveElementToConcept(ElementNo, chosen);
        if (TElWind *w = ElWind()) {
            w->ApplyTemplatePerRequest(ElementNo, chosen);
            w->RefreshElement();
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error changing concept group"), e);
    }
}

// The task is written while TasklistNo still names the list it is in; only then may ChangeTasklist
// move it and change that number.
void TElParamDlg::ApplyTaskFields()
{
    TDatabase *db = collection();
    if (!db)
        return;
    try {
        if (TaskNo > 0 && TasklistNo > 0) {
            TTasklist *list = db->GetTempTasklist(TasklistNo);
            if (list) {
                // Filled in by OpenTaskFiles and handed back to CloseTaskFiles, so the two calls
                // must share this variable.
                bool shut = false;
                list->OpenTaskFiles(shut);
                try {
                    // An empty description is stored as "-", which FormShow turns back into an
                    // empty box.
                    if (Description->toPlainText().trimmed().isEmpty()) {
                        Description->setPlainText(QStringLiteral("-"));
                        DescriptionModified = true;
                    }
                    if (DescriptionModified)
                        SaveTaskDescription();
                    double v = 0, t = 0;
                    TDeadlineFunction f = dfNone;
                    // The parameters are written whether or not a flag is set, from the boxes as
                    // they stand, so a value typed without a following Enter is included.
                    ReadTaskFields(v, t, f);
                    TTaskParams params{v, t, f, TheDeadline, TheHalfTime};
                    list->SetTaskParams(TaskNo, params);
                } catch (...) {
                    // Closes the files and gives the list back before the error goes on to the
                    // outer handler, as the normal path does below.
                    list->CloseTaskFiles(shut);
                    db->FreeTempTasklist(TasklistNo, list);
                    throw;
                }
                list->CloseTaskFiles(shut);
                db->FreeTempTasklist(TasklistNo, list);
            }
        }
        // No match, or the list the task is already in, means there is nothing to move.
        if (const int chosen = matchedItem(TaskCombo); chosen != 0 && chosen != TasklistNo)
            ChangeTasklist();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error processing task information"), e);
    }
}

void TElParamDlg::SaveTaskDescription()
{
    TDatabase *db = collection();
    if (!db)
        return;
    static const QRegularExpression ends(QStringLiteral("^[\\r\\n ]+|[\\r\\n ]+$"));
    const QString text = Description->toPlainText().remove(ends);
    // Must be read before the new text is stored: it is needed below to tell whether the element
    // still carries the old description.
    const QString old = db->GetTaskDescription(TasklistNo, TaskNo);
    if (TTasklist *list = db->GetTempTasklist(TasklistNo)) {
        list->SetDescription(TaskNo, text);
        db->FreeTempTasklist(TasklistNo, list);
    }
    TElWind *w = ElWind();
    // The element's own text is touched only while the window shows this element and its first
    // component is one of the text kinds.
    if (!w || w->TheElement() != ElementNo || w->ComponentNo() < 1)
        return;
    const TComponentType type = w->GetType(1);
    if (type != ctText && type != ctRTF && type != ctHTM)
        return;
    int n = 1;
    const QString current = w->TitleText(false, n);
    // The text is replaced when it is blank or still equals the old description, apart from spaces
    // at the ends. With the old description "Call", an element text "Call " is updated, while
    // "Call at noon" is kept.
    if (current.trimmed().isEmpty() || current.trimmed() == old.trimmed()) {
        w->SetPlainText(1, text);
        w->AdjustTitle();
    }
}

void TElParamDlg::ChangeTasklist()
{
    TDatabase *db = collection();
    if (!db)
        return;
    try {
        const int chosen = matchedItem(TaskCombo);
        if (chosen == 0) {
            InfoMsg(QStringLiteral("Cannot find target category: ") + TaskCombo->currentText());
            return;
        }
        // A move that failed (and said so) leaves the task where it was: the
        // dialog goes on with the task's own tasklist.
        if (!db->MoveElementToTasklist(ElementNo, TasklistNo, TaskNo, chosen))
            return;
        // Changed only after the move succeeded, so that the number still names the list that
        // holds the task if it fails. The offer below then uses the name of the new list.
        TasklistNo = chosen;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error changing tasklist affiliation"), e);
        return;
    }
    OfferTransferListEntry(db->TasklistName(TasklistNo));
}

// Asks nothing when the name is empty or already listed; the comparison is case-sensitive. An
// error here is reported and does not undo the move to the tasklist.
void TElParamDlg::OfferTransferListEntry(const QString &name)
{
    try {
        QStringList list = ReadTasklistNames();
        if (name.isEmpty() || list.contains(name))
            return;
        if (AskYesNo(QStringLiteral("Do you want to add the tasklist to the transfer list?\r\nTasklist: ") + name) !=
            mrYes)
            return;
        list << name;
        SaveTasklistList(list);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding tasklist to the transfer list: ") + name, e);
    }
}

// Asks only about an edited comment or, for a task, an edited description; other changed fields do
// not bring up the question. If both were edited it names the description, but Yes stores
// everything, because it goes through AcceptParameters. No closes without storing, and Cancel
// keeps the dialog open.
bool TElParamDlg::CanClose()
{
    if (FAccepting)
        return true;
    const bool task = DescriptionModified && CurrentElementType == etTask;
    if (!task && !CommentModified)
        return true;
    const int answer = AskYesNoCancel(task ? QStringLiteral("Task description not saved. Save?")
                                           : QStringLiteral("Comment not saved. Save?"));
    if (answer == mrYes) {
        AcceptParameters();
        return true;
    }
    return answer == mrNo;
}

void TElParamDlg::closeEvent(QCloseEvent *event)
{
    if (!CanClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// ---- The element window's side ----

bool TElWind::EditElementParametersExt()
{
    if (FTheElement == 0 || !OpenCollection())
        return false;
    // Comes before the dialog reads the record, so that the parameters shown already include the
    // outcome of a pending repetition.
    ExecuteUncommittedRepetition();
    TElParamDlg dialog(FForm);
    dialog.ElementNo = FTheElement;
    // The element number has to be set first. Loading here, before the dialog appears, also raises
    // FShown, so showEvent does not load again. The dialog lives on the stack, and leaving this
    // function puts the earlier combo hooks back.
    dialog.FormShow();
    const int result = ShowModal(&dialog);
    return result == QDialog::Accepted;
}
