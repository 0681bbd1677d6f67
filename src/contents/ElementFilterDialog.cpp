/*
 * Builds a dialog in which a TFilter is edited as optional minimum and maximum ranges plus check
 * boxes for types and statuses. DFilter is the working copy: FormShow fills it, ShowFilter and
 * fillRange turn it into control states, and ReadFilterControls turns the controls back into it.
 * GeneralFilter and LeechFilter are assigned in StoreFilter alone, so Cancel leaves them as they
 * were, while named filters saved or deleted before it stay saved or deleted. Ranges, the Looks
 * table and useFlag share the index TRangeId, which lets construction, display and the reading of
 * the flags run as loops.
 */
#include "contents/ElementFilterDialog.h"

#include "core/Messages.h"
#include "core/dialogs/InputDialogs.h"
#include "core/dialogs/IntervalDialog.h"
#include "core/text/NumberDateFormat.h"
#include "database/Database.h"
#include "platform/IniFile.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/NamedWidget.h"
#include "platform/Numbers.h"
#include "platform/Rounding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

namespace {

// Object names and caption of one range's controls; date marks a range whose two edits hold dates
// and therefore get picker buttons.
struct TRangeLook {
    const char *box, *caption, *minEdit, *maxEdit;
    bool date;
};
// Indexed by TRangeId, so the rows must keep the order of the enum: row 4 describes rLastRep. A
// row left out would still compile and leave null strings in the last entry.
constexpr TRangeLook Looks[TElementFilter::RangeCount] = {
    {"PriorityBox", "&Priority", "PriorityMinE", "PriorityMaxE", false},
    {"RepBox", "&Repetitions", "RepMinE", "RepMaxE", false},
    {"LapBox", "&Lapses", "LapMinE", "LapMaxE", false},
    {"IntBox", "&Interval", "IntMinE", "IntMaxE", false},
    {"LastRepBox", "La&st repetition", "LastRepMinE", "LastRepMaxE", true},
    {"NextRepBox", "Ne&xt repetition", "NextRepMinE", "NextRepMaxE", true},
    {"AFBox", "&A-Factor", "AFMinE", "AFMaxE", false},
    {"UFBox", "&U-Factor", "UFMinE", "UFMaxE", false},
    {"FIBox", "&Forgetting Index", "FIMinE", "FIMaxE", false},
    {"PostBox", "Postpones", "PostMinE", "PostMaxE", false},
    {"OrdBox", "&Ordinal number", "OrdMinE", "OrdMaxE", false},
};

// Returns the Use flag of a range by reference, so ShowFilter can read it and ReadFilterControls
// can assign it through the same call.
bool &useFlag(TFilter &f, int id)
{
    // The order is that of TRangeId: index 6 is UseAF, as rAF is 6. The array takes its length
    // from this list, so a range added to the enum without a flag here would be read past the end.
    bool *flags[] = {&f.UsePriority, &f.UseRep, &f.UseLap,  &f.UseInt,  &f.UseLastRep, &f.UseNextRep,
                     &f.UseAF,       &f.UseUF,  &f.UseFI,   &f.UsePost, &f.UseOrd};
    return *flags[id];
}

// Without a database there is nothing to convert the day with, so the bare day number is shown.
QString dateText(int day)
{
    TDatabase *db = Database();
    return db ? FormatDateTime(QStringLiteral("mmm dd, yyyy"), db->DayNoToDate(day)) : QString::number(day);
}

// Day 0 stands in when no database is open.
int today()
{
    TDatabase *db = Database();
    return db ? db->Today() : 0;
}

// A typed number, or the fallback when the text is not one.
double number(const QLineEdit *edit, double fallback)
{
    double value = 0;
    return TryStrToFloat(edit->text().trimmed(), value) ? value : fallback;
}

// Text that does not parse as an integer gives the fallback instead of an error. The result stays
// 64 bits wide so that clamped can still see a value too large for the filter's field.
int64_t whole(const QLineEdit *edit, int64_t fallback)
{
    int64_t value = 0;
    return TryStrToInt64(edit->text().trimmed(), value) ? value : fallback;
}

// A day typed as a date; an empty text, "0" or "-" gives the fallback.
int day(const QLineEdit *edit, int fallback)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty() || text == QLatin1String("0") || text == QLatin1String("-"))
        return fallback;
    TDatabase *db = Database();
    return db ? db->DateStrToDayNoExt(text, dayToday) : fallback;
}

// Limits the value before narrowing it. An interval typed as 70000 becomes 65535 in a uint16_t
// field; a plain conversion would wrap it to 4464. The limits must be in order and fit T.
template <typename T> T clamped(int64_t value, int64_t low, int64_t high)
{
    return T(std::clamp(value, low, high));
}

} // namespace

// Creates the controls, wires them and ends with FormShow, which needs them to exist.
TElementFilter::TElementFilter(TFilterType type, QWidget *owner) : QDialog(owner), TheType(type)
{
    setObjectName(QStringLiteral("ElementFilter"));
    setWindowTitle(QStringLiteral("Element filter"));
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Minimum")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Maximum")), 0, 2);
    // Row 0 holds the headings, so range id sits in grid row id + 1.
    for (int id = 0; id < RangeCount; ++id) {
        const TRangeLook &look = Looks[id];
        TRange &r = Ranges[id];
        r.Box = named(new QCheckBox(QString::fromLatin1(look.caption)), look.box);
        r.Min = named(new QLineEdit, look.minEdit);
        r.Max = named(new QLineEdit, look.maxEdit);
        grid->addWidget(r.Box, id + 1, 0);
        grid->addWidget(r.Min, id + 1, 1);
        grid->addWidget(r.Max, id + 1, 2);
        if (look.date) {
            // The buttons stand after the two edits: column 3 picks the minimum, column 4 the
            // maximum.
            int column = 3;
            for (QLineEdit *edit : {r.Min, r.Max}) {
                auto *button = new QToolButton;
                button->setObjectName(edit->objectName() + QStringLiteral("Date"));
                button->setText(QStringLiteral("..."));
                button->setToolTip(QStringLiteral("Select the date"));
                // The lambda copies edit, since the loop variable is gone by the time of the
                // click.
                connect(button, &QToolButton::clicked, this, [this, edit] { DateButtonClick(edit); });
                grid->addWidget(button, id + 1, column++);
            }
        }
        // clicked is sent for the user's clicks and not for setChecked, which is why ShowFilter
        // calls rangeBoxClick itself after setting a box.
        connect(r.Box, &QCheckBox::clicked, this, [this, id] { rangeBoxClick(TRangeId(id)); });
    }
    TopicBox = named(new QCheckBox(QStringLiteral("&Topic")), "TopicBox");
    ItemBox = named(new QCheckBox(QStringLiteral("It&em")), "ItemBox");
    TaskBox = named(new QCheckBox(QStringLiteral("Tas&k")), "TaskBox");
    MemorizedBox = named(new QCheckBox(QStringLiteral("&Memorized")), "MemorizedBox");
    PendingBox = named(new QCheckBox(QStringLiteral("Pending")), "PendingBox");
    DismissedBox = named(new QCheckBox(QStringLiteral("&Dismissed")), "DismissedBox");
    auto *sets = new QHBoxLayout;
    for (QCheckBox *b : {ItemBox, TopicBox, TaskBox, MemorizedBox, PendingBox, DismissedBox})
        sets->addWidget(b);

    FilterCombo = named(new QComboBox, "FilterCombo");
    FilterCombo->setEditable(true);
    FilterCombo->setEditText(QStringLiteral("Last used"));
    // textActivated comes from a choice in the list; the setEditText calls in this class do not
    // load a filter.
    connect(FilterCombo, &QComboBox::textActivated, this, &TElementFilter::FilterComboSelect);
    SaveFilterBtn = named(new QPushButton(QStringLiteral("Save")), "SaveFilterBtn");
    SaveFilterBtn->setToolTip(QStringLiteral("Save the current filter for later use"));
    DeleteFilterBtn = named(new QPushButton(QStringLiteral("Delete")), "DeleteFilterBtn");
    DeleteFilterBtn->setToolTip(QStringLiteral("Delete the current filter"));
    OKBtn = named(new QPushButton(QStringLiteral("O&K")), "OKBtn");
    CancelBtn = named(new QPushButton(QStringLiteral("Cancel")), "CancelBtn");
    OKBtn->setDefault(true);
    connect(SaveFilterBtn, &QPushButton::clicked, this, &TElementFilter::SaveFilterClick);
    connect(DeleteFilterBtn, &QPushButton::clicked, this, &TElementFilter::DeleteFilterClick);
    // OK goes to StoreFilter rather than accept, because the filter must be checked and stored
    // first, and StoreFilter may keep the dialog open.
    connect(OKBtn, &QPushButton::clicked, this, &TElementFilter::StoreFilter);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(FilterCombo, 1);
    for (QPushButton *b : {SaveFilterBtn, DeleteFilterBtn, OKBtn, CancelBtn})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(sets);
    layout->addLayout(buttons);
    FormShow();
}

// Lists the saved filters and loads the one that belongs to the dialog's type. The global filter
// is copied to DFilter first, then ReadFilter is called on that copy, so the global stays
// unchanged while the user edits.
void TElementFilter::FormShow()
{
    try {
        QStringList sections;
        const QString file = FilterFileName();
        if (!file.isEmpty() && QFileInfo::exists(file))
            TMemIniFile(file).ReadSections(sections);
        FilterCombo->addItems(sections);
        FilterCombo->setEditText(QStringLiteral("Last used"));
        if (TheType == ftGeneral) {
            DFilter = GeneralFilter;
            ReadFilter(DFilter, QStringLiteral("Last filter"));
        } else {
            DFilter = LeechFilter;
            setWindowTitle(QStringLiteral("Leech Catcher"));
            ReadFilter(DFilter, QStringLiteral("Leech"));
        }
        ShowFilter();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set filter parameters"), &e);
    }
}

void TElementFilter::fillRange(TRangeId id)
{
    const TFilter &f = DFilter;
    QLineEdit *lo = Ranges[id].Min, *hi = Ranges[id].Max;
    auto integers = [&](int64_t a, int64_t b) {
        lo->setText(QString::number(a));
        hi->setText(QString::number(b));
    };
    auto reals = [&](const QString &format, double a, double b) {
        lo->setText(FormatFloat(format, a));
        hi->setText(FormatFloat(format, b));
    };
    switch (id) {
    case rPriority: reals(QStringLiteral("0.######"), f.PriorityMin, f.PriorityMax); break;
    case rRep: integers(f.RepMin, f.RepMax); break;
    case rLap: integers(f.LapMin, f.LapMax); break;
    case rInt: integers(f.IntMin, f.IntMax); break;
    case rLastRep:
        // Dates are shown as text by dateText and converted back by day, so both must agree on the
        // form.
        lo->setText(dateText(f.LastRepMin));
        hi->setText(dateText(f.LastRepMax));
        break;
    case rNextRep:
        lo->setText(dateText(f.NextRepMin));
        hi->setText(dateText(f.NextRepMax));
        break;
    case rAF: reals(QStringLiteral("0.00"), f.AFMin, f.AFMax); break;
    case rUF: reals(QStringLiteral("0.00"), f.UFMin, f.UFMax); break;
    case rFI: integers(f.FIMin, f.FIMax); break;
    case rPost: integers(f.PostMin, f.PostMax); break;
    case rOrd: reals(QStringLiteral("0"), f.OrdMin, f.OrdMax); break;
    default: break;
    }
}

// Brings a range's edits in line with its check box. Unchecking clears the edits; checking again
// fills them from DFilter, so numbers typed before the uncheck are replaced by the last stored
// bounds.
void TElementFilter::rangeBoxClick(TRangeId id)
{
    TRange &r = Ranges[id];
    const bool on = r.Box->isChecked();
    for (QLineEdit *edit : {r.Min, r.Max}) {
        edit->setEnabled(on);
        edit->setBackgroundRole(on ? QPalette::Base : QPalette::Button);
        if (!on)
            edit->clear();
    }
    if (on) {
        fillRange(id);
        // ShowFilter also passes here for each range in use, so the focus requested last is that
        // of the last such range.
        r.Min->setFocus();
    }
}

// Shows DFilter in the controls. Call it after each change of DFilter from outside the controls,
// as FormShow and FilterComboSelect do, or the next ReadFilterControls would overwrite the change
// with what the controls still show.
void TElementFilter::ShowFilter()
{
    for (int id = 0; id < RangeCount; ++id) {
        Ranges[id].Box->setChecked(useFlag(DFilter, id));
        rangeBoxClick(TRangeId(id));
    }
    // Types and Statuses are bit sets: topics are bit 0, items bit 1 and tasks bit 2, so a Types
    // of 3 checks Topic and Item. ReadFilterControls packs the bits in the same order.
    TopicBox->setChecked(DFilter.Types >> 0 & 1);
    ItemBox->setChecked(DFilter.Types >> 1 & 1);
    TaskBox->setChecked(DFilter.Types >> 2 & 1);
    // In Statuses pending is bit 0, memorized bit 1 and dismissed bit 2, which differs from the
    // order of the boxes on screen.
    PendingBox->setChecked(DFilter.Statuses >> 0 & 1);
    MemorizedBox->setChecked(DFilter.Statuses >> 1 & 1);
    DismissedBox->setChecked(DFilter.Statuses >> 2 & 1);
    // The leech filter is fixed to memorized items whatever was loaded: one box of each group is
    // checked and the six are locked. Reading the controls then gives 2 for both Types and
    // Statuses.
    if (TheType == ftLeech) {
        for (QCheckBox *b : {ItemBox, TopicBox, TaskBox, MemorizedBox, PendingBox, DismissedBox}) {
            b->setChecked(b == ItemBox || b == MemorizedBox);
            b->setEnabled(false);
        }
    }
}

// Turns the controls into DFilter. Text that is empty or not a number takes the default given
// beside its edit, and limits are applied after that. The bounds of an unchecked range are skipped
// and keep their earlier values in DFilter, which fillRange shows again when the box is checked.
void TElementFilter::ReadFilterControls()
{
    try {
        TFilter &f = DFilter;
        for (int id = 0; id < RangeCount; ++id)
            useFlag(f, id) = Ranges[id].Box->isChecked();
        auto lo = [&](TRangeId id) { return Ranges[id].Min; };
        auto hi = [&](TRangeId id) { return Ranges[id].Max; };
        if (f.UsePriority) {
            // The default and the limit are separate arguments: an empty maximum becomes 100, and
            // so does a typed 250.
            f.PriorityMax = std::min(number(hi(rPriority), 100), 100.0);
            f.PriorityMin = std::max(number(lo(rPriority), 0), 0.0);
        }
        if (f.UseRep) {
            f.RepMax = clamped<int32_t>(whole(hi(rRep), 100), INT32_MIN, INT32_MAX);
            f.RepMin = clamped<int32_t>(whole(lo(rRep), 0), INT32_MIN, INT32_MAX);
        }
        if (f.UseLap) {
            f.LapMax = clamped<int32_t>(whole(hi(rLap), 100), INT32_MIN, INT32_MAX);
            f.LapMin = clamped<int32_t>(whole(lo(rLap), 0), INT32_MIN, INT32_MAX);
        }
        if (f.UseLastRep) {
            // A last repetition cannot lie in the future, so the maximum is held at today; the
            // minimum is held at day 1.
            f.LastRepMax = std::min(day(hi(rLastRep), today()), today());
            f.LastRepMin = std::max(day(lo(rLastRep), 1), 1);
        }
        if (f.UseNextRep) {
            // Days here are kept in 16 bits. An empty maximum means day 50000 and an empty minimum
            // means today.
            f.NextRepMax = clamped<uint16_t>(day(hi(rNextRep), 50000), 0, 65535);
            f.NextRepMin = clamped<uint16_t>(day(lo(rNextRep), today()), 0, 65535);
        }
        if (f.UseInt) {
            f.IntMax = clamped<uint16_t>(whole(hi(rInt), 10000), 0, 65535);
            f.IntMin = clamped<uint16_t>(whole(lo(rInt), 0), 0, 65535);
        }
        if (f.UseOrd) {
            f.OrdMax = number(hi(rOrd), 1000000);
            f.OrdMin = number(lo(rOrd), 0);
        }
        if (f.UseAF) {
            // Default and limit differ here: an empty minimum gives 1.2, while a typed 0.5 is
            // raised to 1.0.
            f.AFMax = std::min(number(hi(rAF), 10), 5000.0);
            f.AFMin = std::max(number(lo(rAF), 1.2), 1.0);
        }
        if (f.UseUF) {
            f.UFMax = std::min(number(hi(rUF), 5000), 5000.0);
            f.UFMin = std::max(number(lo(rUF), 1), 1.0);
        }
        // Forgetting-index and postpone bounds are bytes: larger values are
        // taken as 255.
        if (f.UseFI) {
            f.FIMax = clamped<uint8_t>(whole(hi(rFI), 20), 0, 255);
            f.FIMin = clamped<uint8_t>(whole(lo(rFI), 3), 0, 255);
        }
        if (f.UsePost) {
            f.PostMax = clamped<uint8_t>(whole(hi(rPost), 250), 0, 255);
            f.PostMin = clamped<uint8_t>(whole(lo(rPost), 0), 0, 255);
        }
        // Topic and Item checked without Task give 1 + 2 = 3.
        f.Types = uint8_t(TopicBox->isChecked() << 0 | ItemBox->isChecked() << 1 | TaskBox->isChecked() << 2);
        f.Statuses =
            uint8_t(PendingBox->isChecked() << 0 | MemorizedBox->isChecked() << 1 | DismissedBox->isChecked() << 2);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute filter data"), &e);
    }
}

// Handles OK: checks the groups, reads the controls, writes the filter to the file, updates the
// global filter and closes. In leech mode the locked boxes pass both checks.
void TElementFilter::StoreFilter()
{
    // A filter without a status or a type would admit nothing: the user is
    // told, all three boxes are checked, and the dialog stays open.
    if (!PendingBox->isChecked() && !MemorizedBox->isChecked() && !DismissedBox->isChecked()) {
        InfoMsg(QStringLiteral("You did not check Status\r\nQuorvalen will ignore the Status field"));
        for (QCheckBox *b : {PendingBox, MemorizedBox, DismissedBox})
            b->setChecked(true);
        // Returning here lets the user see the changed boxes; a second OK goes on from there.
        return;
    }
    if (!TopicBox->isChecked() && !ItemBox->isChecked() && !TaskBox->isChecked()) {
        InfoMsg(QStringLiteral("You did not check Type\r\nQuorvalen will ignore the Type field"));
        for (QCheckBox *b : {TopicBox, ItemBox, TaskBox})
            b->setChecked(true);
        return;
    }
    // The general filter goes under the name in the combo box; the leech filter has a fixed
    // section, the one FormShow loads it from.
    QString name = TheType == ftLeech ? QStringLiteral("Leech") : FilterCombo->currentText().trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Last filter");
    ReadFilterControls();
    WriteFilter(DFilter, name);
    if (name != QLatin1String("Last filter"))
        WriteFilter(DFilter, QStringLiteral("Last filter"));
    (TheType == ftGeneral ? GeneralFilter : LeechFilter) = DFilter;
    // Accepting comes last, so a caller that sees the dialog accepted finds the global filter
    // already replaced.
    accept();
}

// Saves the controls under a name the user confirms or changes. DFilter is updated but the global
// filter is not, so the new definition takes effect only through OK.
void TElementFilter::SaveFilterClick()
{
    QString name = FilterCombo->currentText();
    if (!InputTextDefault(QStringLiteral("New filter definition"), QStringLiteral("Save as:"), name))
        return;
    ReadFilterControls();
    WriteFilter(DFilter, name);
    // Saving over a listed name must not add it to the list twice.
    if (FilterCombo->findText(name) < 0)
        FilterCombo->addItem(name);
    // The new name stays in the combo box, so a following OK stores under it.
    FilterCombo->setEditText(name);
}

// Removes the named section from the file and the name from the list. DFilter and the controls
// keep their values, so the deleted definition can still be applied or saved again.
void TElementFilter::DeleteFilterClick()
{
    const QString name = FilterCombo->currentText();
    const QString file = FilterFileName();
    try {
        if (!file.isEmpty() && QFileInfo::exists(file)) {
            TMemIniFile ini(file);
            ini.EraseSection(name);
            // The erasure happens in memory and reaches the file with this call.
            ini.UpdateFile();
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save filter data in \"") + file + QStringLiteral("\""), &e);
    }
    const int index = FilterCombo->findText(name);
    if (index >= 0)
        FilterCombo->removeItem(index);
    FilterCombo->setEditText(QStringLiteral("Last filter"));
}

// Loads the chosen filter over DFilter; edits in the controls that were not saved are lost.
void TElementFilter::FilterComboSelect(const QString &name)
{
    ReadFilter(DFilter, name);
    ShowFilter();
    FilterCombo->setEditText(name);
}

// Lets the user pick a date for one edit, starting at the date already there, or at today when the
// edit is empty.
void TElementFilter::DateButtonClick(QLineEdit *edit)
{
    TDatabase *db = Database();
    if (!db)
        return;
    TDateTime date = db->DayNoToDate(day(edit, today()));
    if (!GetDateFromUser(date))
        return;
    // The format is the one dateText uses, so picked and filled-in dates look the same and are
    // read back in the same way.
    edit->setText(FormatDateTime(QStringLiteral("mmm dd, yyyy"), date));
    // setText resets the modified flag, so it is set again to mark the date as the user's own
    // change.
    edit->setModified(true);
}

// StoreFilter is the one place that accepts the dialog, so true means the filter was stored. An
// exception is reported and counts as a cancel.
bool OpenElementFilterDialog(TFilterType type)
{
    try {
        TElementFilter dialog(type);
        return ShowModal(&dialog) == QDialog::Accepted;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot open item filter dialog"), &e);
        return false;
    }
}
