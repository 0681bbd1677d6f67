// The "Postpone Repetitions" dialog.
#include "memory/scheduling/PostponeDialog.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/dialogs/InputDialogs.h"
#include "core/numeric/Queue.h"
#include "core/text/NumberDateFormat.h"
#include "database/Database.h"
#include "memory/MemoryServices.h"
#include "memory/scheduling/Postpone.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/NamedWidget.h"
#include "platform/Numbers.h"
#include "platform/Rounding.h"
#include "database/seams/StatisticsServices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace {

// Returns nothing when the trimmed text does not parse, and the helpers below then leave their
// field alone. A half-typed or cleared edit therefore keeps the value the record already had
// instead of turning into zero.
std::optional<double> number(const QString &text)
{
    double value = 0;
    if (!TryStrToFloat(text.trimmed(), value))
        return std::nullopt;
    return value;
}

// A whole-number field from a text within limits, rounded.
template <typename T>
void whole(const QString &text, T &field, double low, double high)
{
    // Clamping comes before the cast to T, because the fields are as narrow as eight bits: 900
    // typed for a field limited to 1..255 is stored as 255 and cannot wrap. The limits passed in
    // are whole numbers, so rounding afterwards cannot leave the range.
    if (const auto v = number(text))
        field = T(Round(std::clamp(*v, low, high)));
}

// The counterpart of whole for fractional fields: clamped but not rounded, and untouched when the
// text is no number.
void real(const QString &text, double &field, double low, double high)
{
    if (const auto v = number(text))
        field = std::clamp(*v, low, high);
}

// A delay from its factor 1 + delay / 100.
void delay(const QString &text, uint16_t &field, double highFactor)
{
    // The factor is held to at least 1.01, so the smallest delay is 1 percent. Rounding matters:
    // 1.2 - 1 falls slightly short of 0.2 in binary, and a plain cast would store 19 instead of
    // 20. With a highFactor of 5, a typed 7 becomes 400.
    if (const auto v = number(text))
        field = uint16_t(Round((std::clamp(*v, 1.01, highFactor) - 1) * 100));
}

// The inverse of delay: 20 gives 1.2 and 400 gives 5. Two decimals are enough for every whole
// percent, so showing and reading back changes nothing from 1 percent up to the field's highest
// factor. A stored 0 shows as 1 and is read back as 1 percent.
QString factorText(int delayPercent)
{
    return FormatFloat(QStringLiteral("0.##"), 1 + delayPercent / 100.0);
}

} // namespace

// Writes the dialog's texts over d, field by field. A text that does not parse leaves its field as
// it was, except for PriorityLimit below. Root, Scope, SubsetFile, ReRun and Simulate have no
// counterpart here and keep their values, so d must already hold a complete record.
void ReadPostponeEdits(const TPostponeEdits &e, TPostponeData &d)
{
    d.TopPriority = e.FirstMethod;
    // Unlike the other numbers, the limit first goes back to 50. An unreadable Range, or the
    // method that takes all qualifying elements, therefore gives 50 and not the previous limit.
    d.PriorityLimit = 50;
    if (e.FirstMethod) {
        // Rounded first and clamped second, so 0.4 becomes 0 and then 1, and 30000 becomes 20000,
        // which still fits the 16-bit field.
        if (const auto v = number(e.Range))
            d.PriorityLimit = uint16_t(std::clamp(double(Round(*v)), 1.0, 20000.0));
    }
    // The highest factors, 5 for items and 20 for topics, cap the stored delays at 400 and 1900
    // percent.
    delay(e.ItemDelay, d.ItemDelay, 5);
    delay(e.TopicDelay, d.TopicDelay, 20);
    whole(e.ItemMaxInterval, d.ItemMaxInterval, 1, 300);
    whole(e.TopicMaxInterval, d.TopicMaxInterval, 1, 500);
    whole(e.ItemMinInterval, d.ItemMinInterval, 1, 30);
    whole(e.TopicMinInterval, d.TopicMinInterval, 1, 100);
    whole(e.ItemSkipInterval, d.ItemSkipInterval, 2, 4000);
    whole(e.TopicSkipInterval, d.TopicSkipInterval, 2, 4000);
    whole(e.ItemSkipFI, d.ItemSkipFI, 3, 20);
    // The number is stored as typed but shown with three decimals. 1.0304 is kept until
    // ShowPostponeEdits turns it into 1.03, and the next read then stores 1.03.
    real(e.TopicSkipAF, d.TopicSkipAF, 1.01, 6);
    // 255 is the most these one-byte counters can hold; a higher limit would need wider fields in
    // TPostponeData.
    whole(e.ItemSkipPostpone, d.ItemSkipPostpone, 1, 255);
    whole(e.TopicSkipPostpone, d.TopicSkipPostpone, 1, 255);
    real(e.ItemPriority, d.ItemPriorityDelay, 0.01, 100);
    // The lower limit matches the four decimals of the shown text. Anything smaller would show as
    // 0.
    real(e.TopicPriority, d.TopicPriorityDelay, 0.0001, 100);
    d.SkipItems = e.SkipItems;
    d.SkipTopics = e.SkipTopics;
    d.DelayAll = e.Dilute;
    d.ItemModifyByFI = e.ItemModifyByFI;
    d.TopicModifyByAF = e.TopicModifyByAF;
    // The number is the button's id, which equals the TSubBranchMethod value. Clamping to 0..3
    // keeps the cast within subRespect to subLiberal.
    d.SubBranches = TSubBranchMethod(std::clamp(e.SubBranches, 0, 3));
}

// Turns a record into the texts that ReadPostponeEdits takes. Nothing is clamped here, so a loaded
// value outside the dialog's limits shows as it is and is only brought into range when the edits
// are next read.
TPostponeEdits ShowPostponeEdits(const TPostponeData &d)
{
    TPostponeEdits e;
    e.FirstMethod = d.TopPriority;
    e.Range = QString::number(d.PriorityLimit);
    e.ItemDelay = factorText(d.ItemDelay);
    e.TopicDelay = factorText(d.TopicDelay);
    e.ItemMaxInterval = QString::number(d.ItemMaxInterval);
    e.TopicMaxInterval = QString::number(d.TopicMaxInterval);
    e.ItemMinInterval = QString::number(d.ItemMinInterval);
    e.TopicMinInterval = QString::number(d.TopicMinInterval);
    e.ItemSkipInterval = QString::number(d.ItemSkipInterval);
    e.TopicSkipInterval = QString::number(d.TopicSkipInterval);
    e.ItemSkipFI = QString::number(d.ItemSkipFI);
    e.TopicSkipAF = FormatFloat(QStringLiteral("0.###"), d.TopicSkipAF);
    e.ItemSkipPostpone = QString::number(d.ItemSkipPostpone);
    e.TopicSkipPostpone = QString::number(d.TopicSkipPostpone);
    e.ItemPriority = FormatFloat(QStringLiteral("0.####"), d.ItemPriorityDelay);
    e.TopicPriority = FormatFloat(QStringLiteral("0.####"), d.TopicPriorityDelay);
    e.SkipItems = d.SkipItems;
    e.SkipTopics = d.SkipTopics;
    e.Dilute = d.DelayAll;
    e.ItemModifyByFI = d.ItemModifyByFI;
    e.TopicModifyByAF = d.TopicModifyByAF;
    e.SubBranches = d.SubBranches;
    return e;
}

// Asks, saves, builds the queue, runs and reports, in that order. False means only that the user
// declined a real run, and then nothing has been saved or postponed. A simulation asks nothing and
// returns true.
bool RunPostponeFromDialog(TPostponeData &data, bool simulate)
{
    // Written into the caller's record on each call, so the flag left by an earlier simulation
    // cannot turn a real run into another one.
    data.Simulate = simulate;
    if (!simulate) {
        // Dilution needs two confirmations, and the second is asked only after a Yes to the first.
        // The ordinary run asks once, and No and Cancel both stop it.
        if (data.DelayAll) {
            if (AskYesNo(QStringLiteral("Are you sure you want to dilute the learning process?")) != mrYes
                || AskYesNo(QStringLiteral("Sure?")) != mrYes)
                return false;
        } else if (AskYesNoCancel(QStringLiteral("Postpone outstanding elements?")) != mrYes) {
            return false;
        }
    }
    // Saved for data.Root before the run, for simulations too. The name then belongs to that
    // branch's list, where fillNames can offer it so that the last parameters can be loaded again.
    SavePostponeSettings(data, QStringLiteral("Last postpone"));
    // Must come before the queue is built, so that the elements are gathered after the pending
    // repetition has been carried out.
    Services().ElementWindow().ExecuteUncommittedRepetition();
    TQueue queue(QString(), InMemory);
    BuildPostponeQueue(data, queue);
    MemoryServices().RunPostpone(queue, data);
    InfoMsg(PostponeReport(simulate));
    // The counters are shared by the whole process. Clearing them keeps a simulation's figures
    // from standing as those of a real run, and it has to wait until the report has been shown.
    if (simulate)
        PostponeCounters() = TPostponeCounters();
    return true;
}

// ---- The dialog ----

TPostponeDlg::TPostponeDlg(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("PostponeDlg"));
    setWindowTitle(QStringLiteral("Postpone outstanding elements"));
    PageControl = named(new QTabWidget, "PageControl");

    // Scope.
    auto *scopePage = new QWidget;
    SettingsCombo = named(new QComboBox, "SettingsCombo");
    // Editable, so the text need not be a saved name: SaveBtnClick proposes whatever stands here,
    // and fillNames can show "Default" before such a set exists.
    SettingsCombo->setEditable(true);
    ScopeAll = named(new QRadioButton(QStringLiteral("All")), "ScopeAll");
    ScopeBranch = named(new QRadioButton(QStringLiteral("Branch")), "ScopeBranch");
    ScopeBrowser = named(new QRadioButton(QStringLiteral("Current browser")), "ScopeBrowser");
    ScopeGroup = new QButtonGroup(this);
    // The ids are the TPostponeRange values, which lets ShowData find the button directly from
    // TheData.Scope.
    ScopeGroup->addButton(ScopeAll, postAll);
    ScopeGroup->addButton(ScopeBranch, postBranch);
    ScopeGroup->addButton(ScopeBrowser, postBrowser);
    auto *scopeBox = named(new QGroupBox(QStringLiteral("Scope")), "ScopeBox");
    auto *scopeLayout = new QVBoxLayout(scopeBox);
    for (QRadioButton *b : {ScopeAll, ScopeBranch, ScopeBrowser})
        scopeLayout->addWidget(b);
    BranchLabel = named(new QLabel, "BranchLabel");
    MethodTop = named(new QRadioButton(QStringLiteral("Skip the following number of top priority elements")),
                      "MethodTop");
    MethodAll = named(new QRadioButton(QStringLiteral("Postpone all elements that qualify")), "MethodAll");
    MethodGroup = new QButtonGroup(this);
    // These ids are not read back; the method is taken from whether MethodTop is checked.
    MethodGroup->addButton(MethodTop, 0);
    MethodGroup->addButton(MethodAll, 1);
    RangeEdit = named(new QLineEdit, "RangeEdit");
    auto *methodBox = named(new QGroupBox(QStringLiteral("Method")), "MethodBox");
    auto *methodLayout = new QVBoxLayout(methodBox);
    methodLayout->addWidget(MethodTop);
    methodLayout->addWidget(RangeEdit);
    methodLayout->addWidget(MethodAll);
    SaveBtn = named(new QPushButton(QStringLiteral("Save")), "SaveBtn");
    DefaultBtn = named(new QPushButton(QStringLiteral("Default")), "DefaultBtn");
    DeleteBtn = named(new QPushButton(QStringLiteral("Delete")), "DeleteBtn");
    RestoreBtn = named(new QPushButton(QStringLiteral("Restore defaults")), "RestoreBtn");
    ListBtn = named(new QPushButton(QStringLiteral("List")), "ListBtn");
    auto *settingsRow = new QHBoxLayout;
    settingsRow->addWidget(SettingsCombo, 1);
    for (QPushButton *b : {SaveBtn, DefaultBtn, DeleteBtn, RestoreBtn, ListBtn})
        settingsRow->addWidget(b);
    auto *scopeColumn = new QVBoxLayout(scopePage);
    scopeColumn->addLayout(settingsRow);
    scopeColumn->addWidget(scopeBox);
    scopeColumn->addWidget(BranchLabel);
    scopeColumn->addWidget(methodBox);
    PageControl->addTab(scopePage, QStringLiteral("Scope"));

    // Parameters.
    auto *parameters = new QWidget;
    auto *form = new QFormLayout(parameters);
    // Captures form by reference, not by value. When form is pointed at the Adjust page's layout
    // further down, the same helper adds its rows there.
    const auto edit = [&](const char *caption, const char *name) {
        auto *e = named(new QLineEdit, name);
        form->addRow(QLatin1String(caption), e);
        return e;
    };
    ItemDelayEdit = edit("Item delay factor", "ItemDelayEdit");
    ItemDelayPercent = named(new QLabel, "ItemDelayPercent");
    form->addRow(QString(), ItemDelayPercent);
    TopicDelayEdit = edit("Topic delay factor", "TopicDelayEdit");
    TopicDelayPercent = named(new QLabel, "TopicDelayPercent");
    form->addRow(QString(), TopicDelayPercent);
    ItemMaxEdit = edit("Item max interval increase", "ItemMaxEdit");
    ItemMinEdit = edit("Item min interval increase", "ItemMinEdit");
    TopicMaxEdit = edit("Topic max interval increase", "TopicMaxEdit");
    TopicMinEdit = edit("Topic min interval increase", "TopicMinEdit");
    SkipItemsBox = named(new QCheckBox(QStringLiteral("Skip items")), "SkipItemsBox");
    SkipTopicsBox = named(new QCheckBox(QStringLiteral("Skip topics")), "SkipTopicsBox");
    DiluteBox = named(new QCheckBox(QStringLiteral("Include elements that are not outstanding")), "DiluteBox");
    form->addRow(SkipItemsBox);
    form->addRow(SkipTopicsBox);
    form->addRow(DiluteBox);
    PageControl->addTab(parameters, QStringLiteral("Parameters"));

    // Adjust.
    auto *adjust = new QWidget;
    // Reassigned, not declared anew: the edit helper follows this variable, and a second variable
    // would send the rows below to the Parameters page.
    form = new QFormLayout(adjust);
    ItemSkipIntervalEdit = edit("Skip items with interval of at least", "ItemSkipIntervalEdit");
    TopicSkipIntervalEdit = edit("Skip topics with interval of at least", "TopicSkipIntervalEdit");
    ItemSkipFIEdit = edit("Skip items with forgetting index below", "ItemSkipFIEdit");
    TopicSkipAFEdit = edit("Skip topics with A-Factor at most", "TopicSkipAFEdit");
    ItemSkipPostponeEdit = edit("Skip items postponed at least (times)", "ItemSkipPostponeEdit");
    TopicSkipPostponeEdit = edit("Skip topics postponed at least (times)", "TopicSkipPostponeEdit");
    ItemPriorityEdit = edit("Skip items with priority below (%)", "ItemPriorityEdit");
    TopicPriorityEdit = edit("Skip topics with priority below (%)", "TopicPriorityEdit");
    ItemModifyByFIBox = named(new QCheckBox(QStringLiteral("Modify item delay by forgetting index")),
                              "ItemModifyByFIBox");
    TopicModifyByAFBox = named(new QCheckBox(QStringLiteral("Modify topic delay by A-Factor")), "TopicModifyByAFBox");
    form->addRow(ItemModifyByFIBox);
    form->addRow(TopicModifyByAFBox);
    auto *subBox = named(new QGroupBox(QStringLiteral("Sub-branch settings")), "SubBranchBox");
    auto *subLayout = new QVBoxLayout(subBox);
    SubBranchGroup = new QButtonGroup(this);
    // The order must follow TSubBranchMethod, because the index becomes the button id and later
    // the enum value: "Conservative" is 2, the same as subConservative.
    const char *subCaptions[] = {"Respect", "Ignore", "Conservative", "Liberal"};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QRadioButton(QLatin1String(subCaptions[i]));
        b->setObjectName(QStringLiteral("SubBranch") + QLatin1String(subCaptions[i]));
        SubBranchGroup->addButton(b, i);
        subLayout->addWidget(b);
    }
    form->addRow(subBox);
    PageControl->addTab(adjust, QStringLiteral("Adjust"));

    Postpone = named(new QPushButton(QStringLiteral("Postpone")), "Postpone");
    Simulate = named(new QPushButton(QStringLiteral("Simulate")), "Simulate");
    Close = named(new QPushButton(QStringLiteral("Close")), "Close");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {Postpone, Simulate, Close})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);

    // Postpone closes the dialog once a run has gone through, while Simulate leaves it open so
    // that the parameters can be tried again.
    connect(Postpone, &QPushButton::clicked, this, [this] { PostponeClick(); });
    connect(Simulate, &QPushButton::clicked, this, [this] { SimulateClick(); });
    connect(Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    connect(DefaultBtn, &QPushButton::clicked, this, [this] { DefaultBtnClick(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(RestoreBtn, &QPushButton::clicked, this, [this] { RestoreBtnClick(); });
    connect(ListBtn, &QPushButton::clicked, this, [this] { ListBtnClick(); });
    // The activated signal comes from the user's choice and not from setCurrentText. fillNames can
    // therefore rewrite the list without loading a set over TheData.
    connect(SettingsCombo, &QComboBox::activated, this, [this] { SettingsComboChange(); });
    // The clicked signals here and below do not fire on setChecked, so ShowData can set the
    // buttons and boxes without running these handlers.
    connect(ScopeGroup, &QButtonGroup::idClicked, this, [this] { ScopeClick(); });
    connect(MethodGroup, &QButtonGroup::idClicked, this, [this] { RangeEdit->setEnabled(MethodTop->isChecked()); });
    connect(SkipItemsBox, &QCheckBox::clicked, this, [this] { SkipItemsClick(); });
    connect(SkipTopicsBox, &QCheckBox::clicked, this, [this] { SkipTopicsClick(); });
    connect(DiluteBox, &QCheckBox::clicked, this, [this] { DiluteClick(); });
}

// Collects the raw texts and states without checking them; parsing and limits belong to
// ReadPostponeEdits. Disabled edits are collected too. The scope is not part of the result.
TPostponeEdits TPostponeDlg::edits() const
{
    TPostponeEdits e;
    e.FirstMethod = MethodTop->isChecked();
    e.Range = RangeEdit->text();
    e.ItemDelay = ItemDelayEdit->text();
    e.TopicDelay = TopicDelayEdit->text();
    e.ItemMaxInterval = ItemMaxEdit->text();
    e.TopicMaxInterval = TopicMaxEdit->text();
    e.ItemMinInterval = ItemMinEdit->text();
    e.TopicMinInterval = TopicMinEdit->text();
    e.ItemSkipInterval = ItemSkipIntervalEdit->text();
    e.TopicSkipInterval = TopicSkipIntervalEdit->text();
    e.ItemSkipFI = ItemSkipFIEdit->text();
    e.TopicSkipAF = TopicSkipAFEdit->text();
    e.ItemSkipPostpone = ItemSkipPostponeEdit->text();
    e.TopicSkipPostpone = TopicSkipPostponeEdit->text();
    e.ItemPriority = ItemPriorityEdit->text();
    e.TopicPriority = TopicPriorityEdit->text();
    e.SkipItems = SkipItemsBox->isChecked();
    e.SkipTopics = SkipTopicsBox->isChecked();
    e.Dilute = DiluteBox->isChecked();
    e.ItemModifyByFI = ItemModifyByFIBox->isChecked();
    e.TopicModifyByAF = TopicModifyByAFBox->isChecked();
    // checkedId is -1 when no button is checked; that becomes 0, the "Respect" method.
    e.SubBranches = std::max(SubBranchGroup->checkedId(), 0);
    return e;
}

// Takes the controls into TheData unless ShowData is busy filling them, when they would hold a
// mixture of old and new values. The handlers call it before using TheData, since typing alone
// does not change the record.
void TPostponeDlg::ReadData()
{
    if (!UpdatingData)
        ReadPostponeEdits(edits(), TheData);
}

// Rewrites all the controls from TheData, so typed text that has not gone through ReadData is
// lost. After ReadData it makes the limits visible: an item delay factor of 9 comes back as 5,
// with 400% beside it.
void TPostponeDlg::ShowData()
{
    UpdatingData = true;
    const TPostponeEdits e = ShowPostponeEdits(TheData);
    // button returns null for a value without a button, and the previous choice then stays.
    if (QAbstractButton *b = ScopeGroup->button(TheData.Scope))
        b->setChecked(true);
    (e.FirstMethod ? MethodTop : MethodAll)->setChecked(true);
    RangeEdit->setText(e.Range);
    RangeEdit->setEnabled(e.FirstMethod);
    TDatabase *db = Database();
    // Only the branch scope needs a title, and without a database the label stays empty.
    BranchLabel->setText(TheData.Scope == postBranch  ? (db ? db->GetTitle(TheData.Root) : QString())
                         : TheData.Scope == postAll ? QStringLiteral("Global scope")
                                                    : QStringLiteral("Current browser"));
    ItemDelayEdit->setText(e.ItemDelay);
    ItemDelayPercent->setText(QString::number(TheData.ItemDelay) + QStringLiteral("%"));
    TopicDelayEdit->setText(e.TopicDelay);
    TopicDelayPercent->setText(QString::number(TheData.TopicDelay) + QStringLiteral("%"));
    ItemMaxEdit->setText(e.ItemMaxInterval);
    TopicMaxEdit->setText(e.TopicMaxInterval);
    ItemMinEdit->setText(e.ItemMinInterval);
    TopicMinEdit->setText(e.TopicMinInterval);
    ItemSkipIntervalEdit->setText(e.ItemSkipInterval);
    TopicSkipIntervalEdit->setText(e.TopicSkipInterval);
    ItemSkipFIEdit->setText(e.ItemSkipFI);
    TopicSkipAFEdit->setText(e.TopicSkipAF);
    ItemSkipPostponeEdit->setText(e.ItemSkipPostpone);
    TopicSkipPostponeEdit->setText(e.TopicSkipPostpone);
    ItemPriorityEdit->setText(e.ItemPriority);
    TopicPriorityEdit->setText(e.TopicPriority);
    SkipItemsBox->setChecked(e.SkipItems);
    SkipTopicsBox->setChecked(e.SkipTopics);
    DiluteBox->setChecked(e.Dilute);
    ItemModifyByFIBox->setChecked(e.ItemModifyByFI);
    TopicModifyByAFBox->setChecked(e.TopicModifyByAF);
    if (QAbstractButton *b = SubBranchGroup->button(e.SubBranches))
        b->setChecked(true);
    // The caption, button and hint follow DelayAll in both directions, because the same dialog
    // serves postponing and dilution.
    if (TheData.DelayAll) {
        setWindowTitle(QStringLiteral("Dilute the learning process"));
        Postpone->setText(QStringLiteral("Dilute"));
        Postpone->setToolTip(QStringLiteral("Increase the current interval for all memorized elements"));
    } else {
        setWindowTitle(QStringLiteral("Postpone outstanding elements"));
        Postpone->setText(QStringLiteral("Postpone"));
        Postpone->setToolTip(QStringLiteral("Delay all outstanding repetitions"));
    }
    // Comes after the boxes are set, since it reads the skip boxes and not TheData.
    enableKinds();
    UpdatingData = false;
}

// Disables the edits of a skipped kind without clearing them, so their numbers are still read and
// saved, and return when the box is unchecked.
void TPostponeDlg::enableKinds()
{
    const bool items = !SkipItemsBox->isChecked();
    const bool topics = !SkipTopicsBox->isChecked();
    for (QLineEdit *e : {ItemDelayEdit, ItemMaxEdit, ItemMinEdit, ItemSkipIntervalEdit, ItemSkipFIEdit,
                         ItemSkipPostponeEdit, ItemPriorityEdit})
        e->setEnabled(items);
    for (QLineEdit *e : {TopicDelayEdit, TopicMaxEdit, TopicMinEdit, TopicSkipIntervalEdit, TopicSkipAFEdit,
                         TopicSkipPostponeEdit, TopicPriorityEdit})
        e->setEnabled(topics);
}

// Lists the sets of TheData.Root, so TheData must be in place first. It leaves "Default" as the
// current text whatever stood there before; a caller that wants another name shown sets it
// afterwards.
void TPostponeDlg::fillNames()
{
    SettingsCombo->clear();
    SettingsCombo->addItems(PostponeSettingNames(TheData.Root));
    SettingsCombo->setCurrentText(QStringLiteral("Default"));
}

// Prepares the dialog and is called before it is shown. The record is copied first, because the
// names depend on its Root and the controls on its fields. The dialog then works on this copy, and
// the caller's record stays unchanged.
void TPostponeDlg::ChooseMethod(const TPostponeData &data)
{
    TheData = data;
    PageControl->setCurrentIndex(0);
    fillNames();
    ShowData();
}

// ShowData follows ReadData so that the user sees the limited values before confirming. If the
// question is declined, the dialog stays open with them.
void TPostponeDlg::PostponeClick()
{
    ReadData();
    ShowData();
    if (RunPostponeFromDialog(TheData, false))
        accept();
}

void TPostponeDlg::SimulateClick()
{
    ReadData();
    ShowData();
    // The result can be ignored, because a simulation is never declined.
    RunPostponeFromDialog(TheData, true);
}

// The edits enter TheData before the name is asked for, so they stay there even if the user
// cancels or gives a blank name; only the saving is dropped.
void TPostponeDlg::SaveBtnClick()
{
    ReadData();
    QString name = SettingsCombo->currentText();
    if (!InputTextDefault(QStringLiteral("Postpone branch settings"), QStringLiteral("Name"), name)
        || name.trimmed().isEmpty())
        return;
    SavePostponeSettings(TheData, name.trimmed());
    fillNames();
    // fillNames has just put "Default" in the box, so the saved name has to be set again.
    SettingsCombo->setCurrentText(name.trimmed());
}

// Overwrites the "Default" set of the current branch without asking. That is also the set
// LoadBranchPostponeSettings takes when runs consider sub-branches.
void TPostponeDlg::DefaultBtnClick()
{
    ReadData();
    SavePostponeSettings(TheData, QStringLiteral("Default"));
    fillNames();
    InfoMsg(QStringLiteral("Current settings saved as default settings"));
}

// Removes only the stored set. TheData and the edits keep their values, while the box goes back to
// "Default".
void TPostponeDlg::DeleteBtnClick()
{
    const QString name = SettingsCombo->currentText();
    if (AskYesNo(QStringLiteral("Delete setting \"") + name + QStringLiteral("\"?")) != mrYes)
        return;
    DeletePostponeSettings(TheData.Root, name);
    fillNames();
}

// There is no ReadData first, so what was typed is dropped on purpose. The saved sets stay as they
// are until one of the save buttons or a run writes them.
void TPostponeDlg::RestoreBtnClick()
{
    RestorePostponeDefaults(TheData);
    ShowData();
}

// Lists every branch with saved settings in the open collection, not only the one in TheData.Root.
void TPostponeDlg::ListBtnClick()
{
    const QStringList lines = PostponeBranchLines();
    InfoMsg(lines.isEmpty() ? QStringLiteral("No settings defined")
                            : QStringLiteral("Settings found for branches:\r\n\r\n") + lines.join(QStringLiteral("\r\n")));
}

// Loads the chosen set over TheData and shows it. Unsaved edits are discarded, since reading them
// first would only have them replaced.
void TPostponeDlg::SettingsComboChange()
{
    MemoryServices().LoadPostponeSettings(TheData, TheData.Root, SettingsCombo->currentText());
    ShowData();
}

void TPostponeDlg::ScopeClick()
{
    // The run keeps the scope it came with; the choice only changes the view.
    // A browser's list exists when the dialog came for one or one is open.
    if (ScopeBrowser->isChecked() && !BrowserInUse && TheData.SubsetFile.isEmpty()) {
        // Set before the message, so the rejected choice is already gone while the message is up.
        // setChecked does not fire idClicked, so this does not call the handler again.
        ScopeAll->setChecked(true);
        InfoMsg(QStringLiteral("No open browser in use"));
    }
}

// Checking one skip box clears the other, so clicking cannot exclude both kinds; both may be off.
// Only enableKinds follows, not ShowData, so the texts stay as typed even where TheData received
// limited values.
void TPostponeDlg::SkipItemsClick()
{
    if (SkipItemsBox->isChecked())
        SkipTopicsBox->setChecked(false);
    ReadData();
    enableKinds();
}

void TPostponeDlg::SkipTopicsClick()
{
    if (SkipTopicsBox->isChecked())
        SkipItemsBox->setChecked(false);
    ReadData();
    enableKinds();
}

// The message only warns and the box stays checked. ReadData must come before ShowData: it carries
// the box into DelayAll, from which ShowData picks the "Dilute" or "Postpone" wording.
void TPostponeDlg::DiluteClick()
{
    if (DiluteBox->isChecked())
        InfoMsg(QStringLiteral("Warning! This will dilute the learning process!"));
    ReadData();
    ShowData();
}

// The inner block destroys the dialog before the workload window is refreshed. Changes to the
// dialog's copy of data survive only where they were saved to the settings file.
void ShowPostponeDialog(const TPostponeData &data, bool browserInUse)
{
    {
        TPostponeDlg dialog(Services().ElementWindow().DialogOwner());
        // Must be set before the dialog is shown, because ScopeClick uses it to decide whether
        // "Current browser" may be chosen.
        dialog.BrowserInUse = browserInUse;
        dialog.ChooseMethod(data);
        ShowModal(&dialog);
    }
    // Runs however the dialog was closed, even with Close.
    StatisticsServices().RefreshWorkloadWindow();
}
