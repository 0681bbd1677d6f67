/*
 * Builds the seven-page options dialog, fills it from the settings of the program and of the open
 * collection, and writes the choices back. ShowOptionsDialog makes the window; the constructor
 * builds the controls, FormCreate loads the values, and OKBtnClick checks and stores them before
 * the dialog is accepted. Some controls do not wait for OK: level, localization, fonts, default
 * element and the at-once check boxes act when used, so Cancel does not undo them. The constructor
 * and destructor keep one shared pointer to the open window, through which the free functions at
 * the end reach it. Without an open collection the program-wide settings still work, while the
 * collection's own settings are skipped.
 */
#include "mainwindow/options/Options.h"

#include "components/editors/StylesheetEditor.h"
#include "contents/Ancestors.h"
#include "contents/Contents.h"
#include "core/dialogs/InputDialogs.h"
#include "core/files/Drives.h"
#include "core/files/Files.h"
#include "core/Fonts.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/text/StrUtils.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "elementwindow/ElDataWind.h"
#include "elementwindow/ElWind.h"
#include "mainwindow/help/HelpTopics.h"
#include "mainwindow/options/OptionRules.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "mainwindow/startup/StartupWindows.h"
#include "mainwindow/Translation.h"
#include "platform/AnsiCodec.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/widgets/CategoryButtons.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/NamedWidget.h"
#include "platform/widgets/StringGrid.h"
#include "registries/lexicon/TwinRegistries.h"
#include "registries/Registry.h"
#include "database/seams/StatisticsServices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>

namespace {

const QString CRLF = QStringLiteral("\r\n");
// A non-owning link to the one open dialog: the constructor sets it and the destructor clears it.
// The free functions at the end of the file test it to learn whether a dialog exists.
QPointer<TOptions> gOptions;

// Folds "no database object" and "database object not opened" into one null result, so callers
// need a single test before they touch collection data.
TDatabase *openCollection()
{
    TDatabase *db = Database();
    return db && db->Opened() ? db : nullptr;
}

TQVMain *mainWindow()
{
    return StartupWindows().QVMain;
}

// The window is kept under a more general pointer type, so the cast yields null both when there is
// no tree and when the object is not a TContents. Callers have to test the result.
TContents *treeWindow()
{
    return qobject_cast<TContents *>(StartupWindows().Contents.data());
}

// The name matters beyond looks: RowBox finds check boxes by object name, so a box that belongs to
// an option row must be built with exactly the row's Control name.
QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption, const QString &hint = QString())
{
    auto *box = named(new QCheckBox(caption, parent), name);
    if (!hint.isEmpty())
        box->setToolTip(hint);
    return box;
}

QRadioButton *radio(QWidget *parent, const char *name, const QString &caption, const QString &hint = QString())
{
    auto *button = named(new QRadioButton(caption, parent), name);
    if (!hint.isEmpty())
        button->setToolTip(hint);
    return button;
}

QLineEdit *edit(QWidget *parent, const char *name, const QString &hint = QString())
{
    auto *e = named(new QLineEdit(parent), name);
    if (!hint.isEmpty())
        e->setToolTip(hint);
    return e;
}

// The range is set here, before a caller can connect valueChanged, so setting it updates no label.
// FormCreate writes the label texts itself for that reason.
QSlider *slider(QWidget *parent, const char *name, int min, int max, const QString &hint = QString())
{
    auto *s = named(new QSlider(Qt::Horizontal, parent), name);
    s->setRange(min, max);
    if (!hint.isEmpty())
        s->setToolTip(hint);
    return s;
}

// A disabled control that only tells a fixed binding.
QCheckBox *fixedBinding(QWidget *parent, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setChecked(true);
    box->setEnabled(false);
    return box;
}

QLabel *sample(QWidget *parent, const char *name)
{
    auto *label = named(new QLabel(QStringLiteral("AaBbYyZz"), parent), name);
    label->setFrameShape(QFrame::StyledPanel);
    label->setMinimumWidth(160);
    return label;
}

// The name of a registry member, or "" for none.
QString memberName(TRegistry *registry, int position, bool shortName)
{
    if (!registry || position <= 0)
        return QString();
    int p = position;
    return shortName ? registry->GetShortName(p) : registry->GetName(p);
}

// The member of the exact name; 0 when absent.
int memberPosition(TRegistry *registry, const QString &name)
{
    int position = 0;
    if (!registry || name.isEmpty() || !registry->FindPosition(name, position))
        return 0;
    return position;
}

} // namespace

// The order of the steps counts. The tabs are made first because the build methods put their
// controls on them, connectRows comes after the pages because it looks up finished check boxes by
// name, and gOptions is set last, when the controls exist. No setting is loaded here; FormCreate
// must run before the window is shown.
TOptions::TOptions(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("Options"));
    setWindowTitle(QStringLiteral("Options"));
    setWindowModality(Qt::WindowModal);
    setProperty("helpContext", 3);
    setFont(MainFormFont());
    auto *layout = new QVBoxLayout(this);
    PageControl = named(new QTabWidget(this), "PageControl");
    layout->addWidget(PageControl);
    const auto page = [this](const char *name, const QString &caption) {
        auto *w = named(new QWidget(PageControl), name);
        PageControl->addTab(w, caption);
        return w;
    };
    // The order of these seven calls fixes the tab indexes 0 to 6. The index of the last page used
    // is kept in the INI file, so a tab inserted in the middle would make a stored number open a
    // different page, and the clamp to 6 in FormCreate would have to grow.
    LearningTab = page("LearningTab", QStringLiteral("&Learning"));
    DataAccessTab = page("DataAccessTab", QStringLiteral("A&ccess"));
    LanguageTab = page("LanguageTab", QStringLiteral("Lan&guage"));
    QuorvalenTab = page("QuorvalenTab", QStringLiteral("&Quorvalen"));
    MouseTab = page("MouseTab", QStringLiteral("&Mouse"));
    Leeches = page("Leeches", QStringLiteral("Leeches"));
    Fonts = page("Fonts", QStringLiteral("Fonts"));
    // Every page's tab stays in sight.
    PageControl->setMinimumWidth(PageControl->tabBar()->sizeHint().width() + 8);
    buildLearningPage();
    buildAccessPage();
    buildLanguagePage();
    buildQuorvalenPage();
    buildMousePage();
    buildLeechesPage();
    buildFontsPage();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    OKBtn = NamedButton(this, "OKBtn", QStringLiteral("&OK"));
    OKBtn->setDefault(true);
    CancelBtn = NamedButton(this, "CancelBtn", QStringLiteral("Cancel"));
    Help = NamedButton(this, "Help", QStringLiteral("Help"));
    for (QPushButton *b : {OKBtn, CancelBtn, Help})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // OKBtnClick returns false when a password check fails. The dialog then stays open for another
    // try instead of being accepted.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        if (OKBtnClick())
            accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Help, &QPushButton::clicked, this, [] { Services().MainWindow().OpenHelpTopic(HelpKey(3)); });
    connectRows();
    gOptions = this;
}

// Clearing the link here makes OptionsWindow return null from the start of destruction, before the
// base class takes the child controls apart. The test leaves the link alone should it already
// point to another dialog.
TOptions::~TOptions()
{
    if (gOptions == this)
        gOptions = nullptr;
}

void TOptions::buildLearningPage()
{
    auto *grid = new QGridLayout(LearningTab);
    // The limits come from the option row "FI", the same row that LimitToRow is given when the
    // value is loaded and stored. Changing the range in the table therefore moves the slider and
    // the check together.
    FI = slider(LearningTab, "FI", int(OptionRow("FI").Min), int(OptionRow("FI").Max),
                QStringLiteral("Proportion of items that will be forgotten during repetitions (in percent)"));
    FILabel = named(new QLabel(LearningTab), "FILabel");
    connect(FI, &QSlider::valueChanged, this, [this](int v) { FILabel->setText(QString::number(v) + QStringLiteral(" %")); });
    grid->addWidget(new QLabel(QStringLiteral("Forgetting index:"), LearningTab), 0, 0);
    grid->addWidget(FI, 0, 1);
    grid->addWidget(FILabel, 0, 2);
    RandomizeDrillBtn = checkBox(LearningTab, "RandomizeDrillBtn", QStringLiteral("Always randomize final drill"));
    SkipDrillBtn = checkBox(LearningTab, "SkipDrillBtn", QStringLiteral("Skip final drill"));
    grid->addWidget(RandomizeDrillBtn, 1, 0, 1, 3);
    grid->addWidget(SkipDrillBtn, 2, 0, 1, 3);
    MidnightShiftBar = slider(LearningTab, "MidnightShiftBar", int(OptionRow("MidnightShiftBar").Min),
                              int(OptionRow("MidnightShiftBar").Max),
                              QStringLiteral("Number of hours past midnight after which new repetition day begins"));
    MidnightShiftLabel = named(new QLabel(LearningTab), "MidnightShiftLabel");
    connect(MidnightShiftBar, &QSlider::valueChanged, this, [this](int v) {
        MidnightShiftLabel->setText(QStringLiteral("Midnight shift: ") + QString::number(v) + QStringLiteral(" h"));
    });
    grid->addWidget(MidnightShiftLabel, 3, 0);
    grid->addWidget(MidnightShiftBar, 3, 1, 1, 2);

    GroupBox3 = named(new QGroupBox(QStringLiteral("Algorithm QV-18 Alerts"), LearningTab), "GroupBox3");
    GroupBox3->setToolTip(
        QStringLiteral("Alert on interval discrepancies large enough (in percent) for intervals long enough (in days)"));
    auto *alerts = new QGridLayout(GroupBox3);
    IntervalLengthEdit = edit(GroupBox3, "IntervalLengthEdit",
                              QStringLiteral("Alert if Quorvalen 17 intervals are long enough (in days)"));
    IntervalDifferenceEdit = edit(GroupBox3, "IntervalDifferenceEdit",
                                  QStringLiteral("Alert if interval difference reaches beyond a set percentage"));
    FactorLevelEdit = edit(GroupBox3, "FactorLevelEdit",
                           QStringLiteral("Alert when the interval increase factor goes beyond a set value"));
    alerts->addWidget(new QLabel(QStringLiteral("Length (days):"), GroupBox3), 0, 0);
    alerts->addWidget(IntervalLengthEdit, 0, 1);
    alerts->addWidget(new QLabel(QStringLiteral("Difference (%):"), GroupBox3), 1, 0);
    alerts->addWidget(IntervalDifferenceEdit, 1, 1);
    alerts->addWidget(new QLabel(QStringLiteral("Factor:"), GroupBox3), 2, 0);
    alerts->addWidget(FactorLevelEdit, 2, 1);
    grid->addWidget(GroupBox3, 4, 0, 1, 3);

    auto *sounds = named(new QGroupBox(QStringLiteral("Sounds"), LearningTab), "SoundGroup");
    auto *sg = new QGridLayout(sounds);
    smNoneButton = radio(sounds, "smNoneButton", QStringLiteral("None"));
    smDefaultButton = radio(sounds, "smDefaultButton", QStringLiteral("Default"));
    smCustomButton = radio(sounds, "smCustomButton", QStringLiteral("Custom"));
    auto *modes = new QHBoxLayout;
    for (QRadioButton *b : {smNoneButton, smDefaultButton, smCustomButton}) {
        modes->addWidget(b);
        // The clicked signal comes from the user and not from setChecked, so code that picks a
        // mode has to call SoundModeClick itself, as FormCreate does.
        connect(b, &QRadioButton::clicked, this, &TOptions::SoundModeClick);
    }
    sg->addLayout(modes, 0, 0, 1, 3);
    SuccessLabel = named(new QLabel(QStringLiteral("Success:"), sounds), "SuccessLabel");
    FailureLabel = named(new QLabel(QStringLiteral("Failure:"), sounds), "FailureLabel");
    SuccessSoundEdit = edit(sounds, "SuccessSoundEdit");
    FailureSoundEdit = edit(sounds, "FailureSoundEdit");
    PlaySuccess = NamedButton(sounds, "PlaySuccess", QStringLiteral("Play"));
    PlayFailure = NamedButton(sounds, "PlayFailure", QStringLiteral("Play"));
    sg->addWidget(SuccessLabel, 1, 0);
    sg->addWidget(SuccessSoundEdit, 1, 1);
    sg->addWidget(PlaySuccess, 1, 2);
    sg->addWidget(FailureLabel, 2, 0);
    sg->addWidget(FailureSoundEdit, 2, 1);
    sg->addWidget(PlayFailure, 2, 2);
    connect(PlaySuccess, &QPushButton::clicked, this, [this] { PlaySoundClick(true); });
    connect(PlayFailure, &QPushButton::clicked, this, [this] { PlaySoundClick(false); });
    grid->addWidget(sounds, 5, 0, 1, 3);
    grid->setRowStretch(6, 1);
}

void TOptions::buildAccessPage()
{
    auto *grid = new QGridLayout(DataAccessTab);
    auto *levels = named(new QGroupBox(QStringLiteral("Level"), DataAccessTab), "LevelGroup");
    auto *lv = new QVBoxLayout(levels);
    BeginnerBtn = radio(levels, "BeginnerBtn", QStringLiteral("Beginner"),
                        QStringLiteral("Quorvalen provides only most important functions for the absolute beginner"));
    BasicBtn = radio(levels, "BasicBtn", QStringLiteral("Basic"),
                     QStringLiteral("Quorvalen provides all non-authoring functions for majority of users"));
    MiddleBtn = radio(levels, "MiddleBtn", QStringLiteral("Middle"),
                      QStringLiteral("Quorvalen provides options on middle-advanced level"));
    ProfessionalBtn =
        radio(levels, "ProfessionalBtn", QStringLiteral("Professional"), QStringLiteral("Quorvalen provides all its functions"));
    // A click changes the level at once through LevelClick. The buttons run from lowest to highest
    // level, in the same order as the array in levelButton.
    for (QRadioButton *b : {BeginnerBtn, BasicBtn, MiddleBtn, ProfessionalBtn}) {
        lv->addWidget(b);
        connect(b, &QRadioButton::clicked, this, &TOptions::LevelClick);
    }
    grid->addWidget(levels, 0, 0, 4, 1);

    grid->addWidget(new QLabel(QStringLiteral("Password:"), DataAccessTab), 0, 1);
    PasswordEdit = edit(DataAccessTab, "PasswordEdit", QStringLiteral("Password that is used to protect access to the collection"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    // The field takes no more characters than are stored: FormCreate and OKBtnClick cut the
    // password to the same OptionsPasswordLength.
    PasswordEdit->setMaxLength(OptionsPasswordLength);
    // textEdited reports typing only. With textChanged, the setText in FormCreate would already
    // ask for the old password while the dialog loads, and so would the setText that puts the old
    // text back in PasswordEdited.
    connect(PasswordEdit, &QLineEdit::textEdited, this, &TOptions::PasswordEdited);
    grid->addWidget(PasswordEdit, 0, 2);
    CompileLexiconBox = checkBox(DataAccessTab, "CompileLexiconBox", QStringLiteral("Compile lexicon on-the-fly"));
    grid->addWidget(CompileLexiconBox, 1, 1, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("Default element:"), DataAccessTab), 4, 0);
    DefaultElement = edit(DataAccessTab, "DefaultElement");
    DefaultElement->setReadOnly(true);
    SelectDefaultElement = NamedButton(DataAccessTab, "SelectDefaultElement", QStringLiteral("Select"));
    connect(SelectDefaultElement, &QPushButton::clicked, this, &TOptions::SelectDefaultElementClick);
    grid->addWidget(DefaultElement, 4, 1, 1, 2);
    grid->addWidget(SelectDefaultElement, 4, 3);

    grid->addWidget(new QLabel(QStringLiteral("Secondary storage:"), DataAccessTab), 5, 0);
    SecondaryStorageEdit = edit(DataAccessTab, "SecondaryStorageEdit",
                                QStringLiteral("Select path at which multimedia objects of the collection are located "
                                               "(.../ELEMENTS)"));
    SecondaryStorageBtn = NamedButton(DataAccessTab, "SecondaryStorageBtn", QStringLiteral("Browse"));
    connect(SecondaryStorageBtn, &QPushButton::clicked, this, &TOptions::SecondaryStorageBtnClick);
    grid->addWidget(SecondaryStorageEdit, 5, 1, 1, 2);
    grid->addWidget(SecondaryStorageBtn, 5, 3);
    grid->setRowStretch(6, 1);
}

void TOptions::buildLanguagePage()
{
    auto *grid = new QGridLayout(LanguageTab);
    // Makes a combo whose text may be typed freely. NoInsert keeps typed names out of the list, so
    // readers of these combos take currentText and not an index, which would say nothing about a
    // typed name.
    const auto combo = [this](const char *name) {
        auto *c = named(new QComboBox(LanguageTab), name);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMinimumWidth(180);
        return c;
    };
    grid->addWidget(new QLabel(QStringLiteral("Translation:"), LanguageTab), 0, 0);
    TranslationCombo = combo("TranslationCombo");
    DeleteTranslation = NamedButton(LanguageTab, "DeleteTranslation", QStringLiteral("Delete"));
    connect(DeleteTranslation, &QPushButton::clicked, this, &TOptions::DeleteTranslationClick);
    grid->addWidget(TranslationCombo, 0, 1);
    grid->addWidget(DeleteTranslation, 0, 2);
    TransFontName = named(new QLabel(LanguageTab), "TransFontName");
    ChooseTransFont = NamedButton(LanguageTab, "ChooseTransFont", QStringLiteral("Font"));
    connect(ChooseTransFont, &QPushButton::clicked, this, &TOptions::ChooseTransFontClick);
    grid->addWidget(TransFontName, 1, 1);
    grid->addWidget(ChooseTransFont, 1, 2);
    TranslateSoundsBox = checkBox(LanguageTab, "TranslateSoundsBox", QStringLiteral("Translate &sounds on mouse move"));
    grid->addWidget(TranslateSoundsBox, 2, 1, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("Localization:"), LanguageTab), 3, 0);
    LocalizationCombo = combo("LocalizationCombo");
    Localization = NamedButton(LanguageTab, "Localization", QStringLiteral("Localization"));
    connect(Localization, &QPushButton::clicked, this, &TOptions::LocalizationClick);
    // activated fires when the user picks an entry, not when fillLanguageLists sets the text, so
    // reloading the lists does not switch the localization. A name that is merely typed is picked
    // up later, when applyLanguages calls the same method on OK.
    connect(LocalizationCombo, &QComboBox::activated, this, [this](int) { LocalizationComboChosen(); });
    grid->addWidget(LocalizationCombo, 3, 1);
    grid->addWidget(Localization, 3, 2);

    grid->addWidget(new QLabel(QStringLiteral("Phonetic transcription:"), LanguageTab), 4, 0);
    PhoneticCombo = combo("PhoneticCombo");
    PhoneticFontName = named(new QLabel(LanguageTab), "PhoneticFontName");
    ChoosePhoneticFont = NamedButton(LanguageTab, "ChoosePhoneticFont", QStringLiteral("Font"));
    connect(ChoosePhoneticFont, &QPushButton::clicked, this, &TOptions::ChoosePhoneticFontClick);
    grid->addWidget(PhoneticCombo, 4, 1);
    grid->addWidget(ChoosePhoneticFont, 4, 2);
    grid->addWidget(PhoneticFontName, 5, 1);

    grid->addWidget(new QLabel(QStringLiteral("Program language:"), LanguageTab), 6, 0);
    auto *english = named(new QLabel(QStringLiteral("English"), LanguageTab), "ProgramLanguage");
    english->setEnabled(false);
    grid->addWidget(english, 6, 1);
    grid->setRowStretch(7, 1);
}

void TOptions::buildQuorvalenPage()
{
    auto *grid = new QGridLayout(QuorvalenTab);
    grid->addWidget(new QLabel(QStringLiteral("Background:"), QuorvalenTab), 0, 0);
    BackgroundEdit = edit(QuorvalenTab, "BackgroundEdit");
    // The field may show an empty text simply because no collection is open or no background is
    // set. The flag marks real typing, and OKBtnClick touches the background only when it is set.
    connect(BackgroundEdit, &QLineEdit::textEdited, this, [this] { FBackgroundModified = true; });
    grid->addWidget(BackgroundEdit, 0, 1, 1, 2);
    auto *childrenLabel = new QLabel(QStringLiteral("C&hildren limit per branch:"), QuorvalenTab);
    grid->addWidget(childrenLabel, 1, 0);
    ChildrenLimit = slider(QuorvalenTab, "ChildrenLimit", int(OptionRow("ChildrenLimit").Min),
                           int(OptionRow("ChildrenLimit").Max));
    // A label cannot take the focus, so the buddy link makes the label's Alt+H shortcut go to the
    // slider.
    childrenLabel->setBuddy(ChildrenLimit);
    ChildrenLimitLabel = named(new QLabel(QuorvalenTab), "ChildrenLimitLabel");
    connect(ChildrenLimit, &QSlider::valueChanged, this, [this](int v) { ChildrenLimitLabel->setText(QString::number(v)); });
    grid->addWidget(ChildrenLimit, 1, 1);
    grid->addWidget(ChildrenLimitLabel, 1, 2);
    RemoveFormattingBox = checkBox(QuorvalenTab, "RemoveFormattingBox", QStringLiteral("Remove hidden formatting"));
    StatusBordersBox = checkBox(QuorvalenTab, "StatusBordersBox", QStringLiteral("Component status borders"));
    GradeIconsBox = checkBox(QuorvalenTab, "GradeIconsBox", QStringLiteral("Grade icons"));
    grid->addWidget(RemoveFormattingBox, 2, 0, 1, 3);
    grid->addWidget(StatusBordersBox, 3, 0, 1, 3);
    grid->addWidget(GradeIconsBox, 4, 0, 1, 3);
    StylesheetBtn = NamedButton(QuorvalenTab, "StylesheetBtn", QStringLiteral("Stylesheet"),
                                QStringLiteral("Edit the default HTML stylesheet"));
    connect(StylesheetBtn, &QPushButton::clicked, this, &TOptions::StylesheetBtnClick);
    grid->addWidget(StylesheetBtn, 5, 0);
    grid->setRowStretch(6, 1);
}

void TOptions::buildMousePage()
{
    auto *layout = new QGridLayout(MouseTab);
    Translation = named(new QGroupBox(QStringLiteral("Translation"), MouseTab), "Translation");
    auto *t = new QVBoxLayout(Translation);
    TranslationMoveBox = checkBox(Translation, "TranslationMoveBox", QStringLiteral("On mouse move"));
    TranslationMiddleBox = checkBox(Translation, "TranslationMiddleBox", QStringLiteral("On middle button click"));
    t->addWidget(TranslationMoveBox);
    t->addWidget(TranslationMiddleBox);
    t->addWidget(fixedBinding(Translation, QStringLiteral("On Ctrl+click")));
    PhoneticTranscription =
        named(new QGroupBox(QStringLiteral("Phonetic transcription"), MouseTab), "PhoneticTranscription");
    auto *p = new QVBoxLayout(PhoneticTranscription);
    TranscriptionMoveBox = checkBox(PhoneticTranscription, "TranscriptionMoveBox", QStringLiteral("On mouse move"));
    TranscriptionMiddleBox =
        checkBox(PhoneticTranscription, "TranscriptionMiddleBox", QStringLiteral("On middle button click"));
    p->addWidget(TranscriptionMoveBox);
    p->addWidget(TranscriptionMiddleBox);
    p->addWidget(fixedBinding(PhoneticTranscription, QStringLiteral("On Ctrl+click")));
    layout->addWidget(Translation, 0, 0);
    layout->addWidget(PhoneticTranscription, 0, 1);
    auto *other = named(new QGroupBox(QStringLiteral("Element window"), MouseTab), "ElementMouse");
    auto *o = new QVBoxLayout(other);
    EditTextsOnClick = checkBox(other, "EditTextsOnClick", QStringLiteral("Edit on click"));
    o->addWidget(EditTextsOnClick);
    for (const QString &fixed : {QStringLiteral("On Ctrl+Shift+drag"), QStringLiteral("On Alt+dblclick "),
                                 QStringLiteral("Edit on Alt+click"), QStringLiteral("Preview on Ctrl+click")})
        o->addWidget(fixedBinding(other, fixed));
    layout->addWidget(other, 1, 0, 1, 2);
    layout->setRowStretch(2, 1);

    // The bindings exclude each other while the window is visible.
    const std::pair<QCheckBox *, TMouseBinding> boxes[] = {{TranslationMoveBox, mbTranslationMove},
                                                           {TranslationMiddleBox, mbTranslationMiddle},
                                                           {TranscriptionMoveBox, mbTranscriptionMove},
                                                           {TranscriptionMiddleBox, mbTranscriptionMiddle}};
    // These handlers are connected before the ones from connectRows, and Qt calls slots in the
    // order of connection. Where a box has both, the exclusion is worked out first.
    for (const auto &[box, binding] : boxes)
        connect(box, &QCheckBox::clicked, this, [this, binding = binding](bool checked) {
            // Switching a binding off cannot clash with another, so only a newly checked box goes
            // on to the exclusion.
            if (!checked || !isVisible())
                return;
            // The order of this array gives the indexes of TMouseBindings.On: 0 and 1 are
            // translation on move and on middle button, 2 and 3 the same for transcription. It is
            // used both to read the boxes and to write them back, so both loops rely on it.
            QCheckBox *all[] = {TranslationMoveBox, TranslationMiddleBox, TranscriptionMoveBox, TranscriptionMiddleBox};
            TMouseBindings b;
            for (int i = 0; i < 4; ++i)
                b.On[i] = all[i]->isChecked();
            CheckMouseBinding(b, binding);
            // setChecked emits no clicked signal, so writing the result back does not start this
            // handler again for the boxes that change.
            for (int i = 0; i < 4; ++i)
                all[i]->setChecked(b.On[i]);
        });
}

void TOptions::buildLeechesPage()
{
    auto *layout = new QVBoxLayout(Leeches);
    LeechChoices = named(new QGroupBox(QStringLiteral("Leeches"), Leeches), "LeechChoices");
    LeechChoices->setToolTip(QStringLiteral("Determine how leeches should be processed"));
    auto *l = new QVBoxLayout(LeechChoices);
    LeechGroup = new QButtonGroup(this);
    const char *names[] = {"LeechNone", "LeechWizard", "LeechAutoForget", "LeechAutoPostpone"};
    const QString captions[] = {QStringLiteral("None"), QStringLiteral("Wizard"), QStringLiteral("Auto-forget"),
                                QStringLiteral("Auto-postpone")};
    for (int i = 0; i < 4; ++i) {
        auto *b = radio(LeechChoices, names[i], captions[i]);
        // The button's id is its index, and that id is the number stored as the leech mode: 0
        // None, 1 Wizard, 2 Auto-forget, 3 Auto-postpone. Reordering the names would change the
        // meaning of stored modes.
        LeechGroup->addButton(b, i);
        l->addWidget(b);
    }
    UseSemiLeechesBox = checkBox(Leeches, "UseSemiLeechesBox", QStringLiteral("Include semi-leeches"),
                                 QStringLiteral("Include potential leeches in leech processing"));
    layout->addWidget(LeechChoices);
    layout->addWidget(UseSemiLeechesBox);
    layout->addStretch();
    // This connection and the next tie the semi-leech box and the leech choice to each other. They
    // cannot chase each other in a loop, because both listen to clicks while the answers are made
    // with setChecked, which sends no click signal.
    connect(UseSemiLeechesBox, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            SetLeechChoice(LeechChoiceWithSemiLeeches(LeechChoice()));
    });
    connect(LeechGroup, &QButtonGroup::idClicked, this,
            [this](int id) { UseSemiLeechesBox->setChecked(SemiLeechesAfterChoice(id, UseSemiLeechesBox->isChecked())); });
}

void TOptions::buildFontsPage()
{
    auto *grid = new QGridLayout(Fonts);
    QuestionFontButton = NamedButton(Fonts, "QuestionFontButton", QStringLiteral("Question"));
    AnswerFontButton = NamedButton(Fonts, "AnswerFontButton", QStringLiteral("Answer"));
    ContentsFontButton = NamedButton(Fonts, "ContentsFontButton", QStringLiteral("Contents"));
    HighlightFontButton = NamedButton(Fonts, "HighlightFontButton", QStringLiteral("Highlighter"));
    InterfaceFontButton = NamedButton(Fonts, "InterfaceFontButton", QStringLiteral("Interface"));
    QuestionSample = sample(Fonts, "QuestionSample");
    AnswerSample = sample(Fonts, "AnswerSample");
    ContentsSample = sample(Fonts, "ContentsSample");
    HighlightSample = sample(Fonts, "HighlightSample");
    InterfaceSample = sample(Fonts, "InterfaceSample");
    int row = 0;
    for (auto [button, label] : {std::pair{QuestionFontButton, QuestionSample}, std::pair{AnswerFontButton, AnswerSample},
                                 std::pair{ContentsFontButton, ContentsSample},
                                 std::pair{HighlightFontButton, HighlightSample},
                                 std::pair{InterfaceFontButton, InterfaceSample}}) {
        grid->addWidget(button, row, 0);
        grid->addWidget(label, row, 1);
        ++row;
        // The interface font has a handler of its own, connected after the loop; the other four
        // share FontButtonClick and are told apart by the button passed in. The copy "b = button"
        // is needed because a structured binding cannot be captured directly in C++17.
        if (button != InterfaceFontButton)
            connect(button, &QPushButton::clicked, this, [this, b = button] { FontButtonClick(b); });
    }
    connect(InterfaceFontButton, &QPushButton::clicked, this, &TOptions::InterfaceFontButtonClick);
    DefaultFontInHTML = checkBox(Fonts, "DefaultFontInHTML", QStringLiteral("Use question and answer fonts in HTML"));
    grid->addWidget(DefaultFontInHTML, row, 0, 1, 2);
    grid->setRowStretch(row + 1, 1);
}

// Finds the box by its object name among all descendants of the dialog. It returns null when no
// check box has that name, and callers skip such a row silently, so a misspelt name shows up only
// as an option that neither loads nor saves.
QCheckBox *TOptions::RowBox(const char *control) const
{
    return findChild<QCheckBox *>(QLatin1String(control));
}

// Makes the check boxes of at-once rows write their flag on each click. Rows with other timing are
// left to OKBtnClick, which copies all row boxes back whatever their timing. The lambda keeps the
// flag's address, so the flag must outlive the dialog.
void TOptions::connectRows()
{
    for (const TOptionRow &row : OptionRows()) {
        if (!row.Flag || row.Timing != otAtOnce)
            continue;
        QCheckBox *box = RowBox(row.Control);
        if (!box)
            continue;
        bool *flag = row.Flag;
        // The status borders are drawn in the element window, so this option alone needs a redraw.
        // The handler stores the flag first and refreshes afterwards, so that the redraw can
        // already use the new value.
        const bool redraw = qstrcmp(row.Control, "StatusBordersBox") == 0;
        connect(box, &QCheckBox::clicked, this, [this, flag, redraw](bool checked) {
            if (!isVisible())
                return;
            *flag = checked;
            if (redraw)
                Services().ElementWindow().RefreshElement();
        });
    }
}

// Maps levels 0 to 3 to their buttons and gives null for anything else. LevelClick uses the result
// untested, which relies on levBeginner to levProfessional lying within 0 to 3.
QRadioButton *TOptions::levelButton(int level) const
{
    QRadioButton *buttons[] = {BeginnerBtn, BasicBtn, MiddleBtn, ProfessionalBtn};
    return level >= 0 && level < 4 ? buttons[level] : nullptr;
}

// checkedId is -1 when no button is checked; the max turns that into 0, the "None" choice.
int TOptions::LeechChoice() const
{
    return std::max(0, LeechGroup->checkedId());
}

// Out-of-range values go to the nearest end: a stored 7 checks button 3, and -2 checks button 0.
// The call sends no idClicked, so the semi-leech box keeps its state.
void TOptions::SetLeechChoice(int choice)
{
    if (QAbstractButton *b = LeechGroup->button(std::clamp(choice, 0, 3)))
        b->setChecked(true);
}

// Loads the current values into the controls. It has to run after the constructor and before the
// window is shown: the handlers of the at-once boxes ignore changes while the dialog is invisible,
// and the old password and old midnight shift saved here are what later edits are compared with.
void TOptions::FormCreate()
{
    if (TQVMain *main = mainWindow()) {
        main->CloseBrowsers();
        main->CloseRegForms();
    }
    Services().ElementWindow().MyDeactivate();
    TDatabase *db = openCollection();
    const TSettingsInForce &s = SettingsInForce;

    // Rows without a flag are not plain check boxes and are loaded one by one below. The same pair
    // of tests guards the copy back in OKBtnClick, so a row is either both loaded and saved or
    // neither.
    for (const TOptionRow &row : OptionRows())
        if (row.Flag)
            if (QCheckBox *box = RowBox(row.Control))
                box->setChecked(*row.Flag);

    FI->setValue(db ? LimitToRow("FI", int(db->DataRecord.DefaultFI)) : 10);
    // The label is written by hand because valueChanged is not sent when the slider already stands
    // at the loaded value; the label would then stay blank. The midnight shift and the children
    // limit are treated the same way for the same reason.
    FILabel->setText(QString::number(FI->value()) + QStringLiteral(" %"));
    // Kept so that OKBtnClick can tell a real change of the shift from a mere press of OK, and
    // reload the outstanding elements only after a change.
    FOldMidnightShift = ProgramSettings.MidnightShift;
    MidnightShiftBar->setValue(FOldMidnightShift);
    MidnightShiftLabel->setText(QStringLiteral("Midnight shift: ") + QString::number(MidnightShiftBar->value())
                                + QStringLiteral(" h"));
    IntervalLengthEdit->setText(QString::number(ProgramSettings.AlertLength));
    IntervalDifferenceEdit->setText(QString::number(ProgramSettings.AlertDifference));
    FactorLevelEdit->setText(FactorText(ProgramSettings.AlertFactor));
    if (QRadioButton *b = levelButton(QuorvalenLevel()))
        b->setChecked(true);
    SecondaryStorageEdit->setText(db ? IncludeTrailingBackslash(db->ElementsPath()) : QString());
    // The stored password serves twice: as the text in the field and as the answer expected when
    // PasswordEdited asks for the old one. Without a collection it is empty.
    FOldPassword = db ? StoredCollectionPassword(*db).left(OptionsPasswordLength) : QString();
    PasswordEdit->setText(FOldPassword);
    DefaultElement->setText(s.DefaultElement > 0 && db ? db->ElementDescription(s.DefaultElement)
                                                      : QStringLiteral("Last visited"));
    BackgroundEdit->setText(db ? memberName(db->ImageRegistry, s.Background, false) : QString());
    ChildrenLimit->setValue(db ? db->ChildrenLimit : 100);
    ChildrenLimitLabel->setText(QString::number(ChildrenLimit->value()));
    QRadioButton *modes[] = {smNoneButton, smDefaultButton, smCustomButton};
    // Modes 0, 1 and 2 are None, Default and Custom, the same numbers applySounds writes. Anything
    // larger is taken as Custom, so a stored 5 checks the third button instead of reading past the
    // array.
    modes[std::min<int>(s.SoundMode, 2)]->setChecked(true);
    // Called by hand because setChecked sends no clicked signal; without it the sound fields would
    // be neither filled nor enabled to suit the loaded mode.
    SoundModeClick();
    SetLeechChoice(s.LeechMode);
    if (db) {
        TransFontName->setText(db->TranslationFontName);
        // The label shows only the font name, so its charset travels along as the "Tag" property.
        // ChooseTransFontClick and applyLanguages read it back from there, and whoever changes the
        // text must change the property too.
        TransFontName->setProperty("Tag", int(db->TranslationFontCharset));
        FPhoneticFont = db->PhoneticFont;
        PhoneticFontName->setText(FPhoneticFont);
    }
    fillLanguageLists();
    showFontSamples();
    if (TCustomIniFile *ini = Services().MainWindow().INIFile())
        PageControl->setCurrentIndex(
            std::clamp(ini->ReadInteger(QStringLiteral("Windows"), QStringLiteral("Options page"), 0), 0, 6));
}

// Rebuilds the three lists and shows the settings in force, not what the combos held before. The
// combos are editable, so setCurrentText shows a name even when it is not in the list. Callers
// that want another text must set it after this call.
void TOptions::fillLanguageLists()
{
    TDatabase *db = openCollection();
    TranslationCombo->clear();
    TranslationCombo->addItems(TranslationNames(db ? db->DatabasePath() : QString()));
    TranslationCombo->setCurrentText(db ? db->SystemTranslation : QStringLiteral("None"));
    LocalizationCombo->clear();
    LocalizationCombo->addItems(LocalizationNames({GetTranslationDirectory(), ShippedPath(QStringLiteral("translat"))}));
    LocalizationCombo->setCurrentText(ProgramSettings.LocalizationName);
    PhoneticCombo->clear();
    PhoneticCombo->addItems(PhoneticNames({ProgramFolder(), ShippedFolder()}));
    PhoneticCombo->setCurrentText(db ? db->Phonetics : QStringLiteral("NONE"));
}

// Question, answer and highlighter fonts belong to the collection and the contents font to the
// tree window, so those samples keep the dialog's font when their source is not there. The
// interface font belongs to the program and can be shown regardless.
void TOptions::showFontSamples()
{
    TDatabase *db = openCollection();
    if (db) {
        QuestionSample->setFont(FontToQFont(db->QuestionFont));
        AnswerSample->setFont(FontToQFont(db->AnswerFont));
        HighlightSample->setFont(FontToQFont(db->HighlighterFont));
    }
    if (TContents *tree = treeWindow())
        ContentsSample->setFont(tree->TreeFont());
    InterfaceSample->setFont(FontToQFont(ProgramSettings.Font));
}

// Centring waits until the base class has handled the event, so that a position set there does not
// override this one. For a free area of 1920 by 1040 at the origin and a dialog of 600 by 500, the
// centres are (959, 519) and (299, 249), so the dialog moves to (660, 270).
void TOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    for (QComboBox *c : {TranslationCombo, LocalizationCombo, PhoneticCombo})
        if (c->lineEdit())
            c->lineEdit()->deselect();
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

// ---- At-once controls ----

void TOptions::LevelClick()
{
    try {
        int level = QuorvalenLevel();
        for (int l = levBeginner; l <= levProfessional; ++l)
            if (levelButton(l)->isChecked())
                level = l;
        if (level != QuorvalenLevel()) {
            if (TQVMain *main = mainWindow())
                main->SetLevel(level);
            else
                SetQuorvalenLevel(TQuorvalenLevel(level));
            raise();
            activateWindow();
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot change the level"), &e);
    }
}

// Custom mode shows the sound names from the settings; the other modes blank and disable the
// fields. The blank fields do not erase the stored sounds, because applySounds skips a name it
// cannot find. Names typed but not yet stored are replaced when a mode is clicked.
void TOptions::SoundModeClick()
{
    const bool custom = smCustomButton->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{SuccessSoundEdit, FailureSoundEdit, PlaySuccess, PlayFailure,
                                                       SuccessLabel, FailureLabel})
        w->setEnabled(custom);
    TDatabase *db = openCollection();
    TRegistry *sounds = db ? db->SoundRegistry : nullptr;
    SuccessSoundEdit->setText(custom ? memberName(sounds, SettingsInForce.SuccessSound, true) : QString());
    FailureSoundEdit->setText(custom ? memberName(sounds, SettingsInForce.FailureSound, true) : QString());
}

void TOptions::PlaySoundClick(bool success)
{
    TDatabase *db = openCollection();
    const QString name = (success ? SuccessSoundEdit : FailureSoundEdit)->text();
    const int position = memberPosition(db ? db->SoundRegistry : nullptr, name);
    if (position == 0) {
        InfoMsg(QStringLiteral("Item not found in sound registry") + CRLF + name);
        return;
    }
    (success ? SettingsInForce.SuccessSound : SettingsInForce.FailureSound) = position;
    Services().MainWindow().PlaySound(position);
}

// Runs after each keystroke, when the field already holds the new text. The old password is asked
// for until it has been given once, and after that typing goes on undisturbed for the life of the
// dialog. A refusal puts the old text back and clears the modified flag, so OK leaves the stored
// password as it was.
void TOptions::PasswordEdited()
{
    FPasswordModified = true;
    if (FPasswordAsked)
        return;
    if (Services().MainWindow().AskPassword(QStringLiteral("Enter old password:"), FOldPassword) == 1) {
        FPasswordAsked = true;
        return;
    }
    PasswordEdit->setText(FOldPassword);
    FPasswordModified = false;
}

void TOptions::SecondaryStorageBtnClick()
{
    QString folder = SecondaryStorageEdit->text();
    if (ChooseFolderChecked(folder))
        SecondaryStorageEdit->setText(folder);
}

// The name "None" deletes nothing and only closes the registry. For a name with no registry file
// the user gets a message and the registry is closed as well. Otherwise two confirmations come
// before the files go, and a "no" to either leaves everything as it was.
void TOptions::DeleteTranslationClick()
{
    TDatabase *db = openCollection();
    if (!db)
        return;
    try {
        const QString name = TranslationCombo->currentText();
        // The exchange empties the database's pointer before the registry is destroyed, so code
        // running during the destruction does not find a half-destroyed object through it.
        // Resetting the name keeps the setting in step with the closed registry.
        const auto closeRegistry = [db] {
            delete std::exchange(db->TranslationRegistry, nullptr);
            db->SystemTranslation = QStringLiteral("NONE");
        };
        if (UpperCase(name) == QLatin1String("NONE")) {
            closeRegistry();
            TranslationCombo->setCurrentText(QStringLiteral("None"));
            return;
        }
        // With the name "German" the registry looked for is German.PTR in the collection's
        // translat folder, and the deletion below covers German.* in the same folder. The name
        // test matters doubly because the text becomes part of that wildcard pattern.
        const QString folder = db->DatabasePath() + QStringLiteral("/translat/");
        const QString registry = ResolvePathCase(folder + name + QStringLiteral(".PTR"));
        if (!IsPlainFileName(name) || !FileExistsFast(registry)) {
            ErrorMsg(QStringLiteral("Warning! File not found:") + CRLF + folder + name + QStringLiteral(".PTR"));
            closeRegistry();
            TranslationCombo->setCurrentText(QStringLiteral("None"));
            return;
        }
        if (AskYesNo(QStringLiteral("Do you want to delete all translation files of ") + name + CRLF + folder + name
                     + QStringLiteral(".*"))
                != mrYes
            || AskYesNo(QStringLiteral("Sure?")) != mrYes)
            return;
        // The registry has to be closed before its files are deleted, so that it does not go on
        // working with files that are gone.
        closeRegistry();
        TSearchRec rec;
        QStringList files;
        // FindFirst already delivers the first match, hence the do-while. The names are collected
        // before anything is deleted, so that the deletions do not disturb the running search.
        if (FindFirst(folder + name + QStringLiteral(".*"), faAnyFile & ~faDirectory, rec)) {
            do
                files << rec.Folder + rec.Name;
            while (FindNext(rec));
        }
        CloseFileSearch(rec);
        for (const QString &file : files)
            DeleteFileSafe(file);
        // The refill reads the folder again, so the deleted name drops out of the list. The text
        // is set afterwards because the refill sets it too.
        fillLanguageLists();
        TranslationCombo->setCurrentText(QStringLiteral("NONE"));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot delete translation registry"), &e);
    }
}

// Serves both the user's pick and the OK path. Comparing with the setting keeps OK from loading
// the same localization again after a pick has already switched it.
void TOptions::LocalizationComboChosen()
{
    const QString name = LocalizationCombo->currentText();
    if (name != ProgramSettings.LocalizationName)
        NewTranslation(name, true, false);
}

void TOptions::LocalizationClick()
{
    try {
        QString language = LocalizationCombo->currentText();
        // With "None" selected no name is asked for and the result is "New". With another
        // selection the user types a name: "Polish" is taken as typed, "none" ends the command,
        // and an empty text that is accepted also becomes "New".
        if (UpperCase(language) != QLatin1String("NONE")) {
            QString typed;
            if (!InputTextDefault(QStringLiteral("Localization language"), QStringLiteral("Language name"), typed)
                || UpperCase(typed) == QLatin1String("NONE"))
                return;
            language = typed;
        }
        if (language.isEmpty() || UpperCase(language) == QLatin1String("NONE"))
            language = QStringLiteral("New");
        if (!IsPlainFileName(language)) {
            ErrorMsg(QStringLiteral("Invalid file name: ") + language);
            return;
        }
        // Language and level are both saved before NewTranslation and SetQuorvalenLevel change
        // them. The localization dialog runs at the Beginner level, and afterwards both values are
        // put back, the lists being refilled last so that they show the restored language.
        const QString current = ProgramSettings.LocalizationName;
        const TQuorvalenLevel level = QuorvalenLevel();
        NewTranslation(language, true, true);
        SetQuorvalenLevel(levBeginner);
        if (TQVMain *main = mainWindow())
            main->ShowLocalizationDlg();
        SetQuorvalenLevel(level);
        NewTranslation(current, true, false);
        fillLanguageLists();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot create localization file"), &e);
    }
}

// Changes only the label and its charset property; the collection gets the font when
// applyLanguages runs on OK. An empty label leaves the name TFont starts with as the proposal.
void TOptions::ChooseTransFontClick()
{
    TFont font;
    font.Name = TransFontName->text().isEmpty() ? font.Name : TransFontName->text();
    font.Charset = TransFontName->property("Tag").toInt();
    if (!ChooseFont(font))
        return;
    TransFontName->setText(font.Name);
    TransFontName->setProperty("Tag", font.Charset);
}

// The choice waits in FPhoneticFont until applyLanguages stores it on OK, so Cancel drops it.
void TOptions::ChoosePhoneticFontClick()
{
    TFont font;
    if (!FPhoneticFont.isEmpty())
        font.Name = FPhoneticFont;
    if (!ChooseFont(font))
        return;
    FPhoneticFont = font.Name;
    PhoneticFontName->setText(FPhoneticFont);
}

// Starts a two-step choice: the default goes back to 0, "Last visited", at once, and the tree then
// waits for the user to pick an element. The pick returns through NewDefaultElementNo. If none is
// made, or there is no tree window, the setting stays at 0.
void TOptions::SelectDefaultElementClick()
{
    SettingsInForce.DefaultElement = 0;
    DefaultElement->setText(QStringLiteral("Last visited"));
    TContents *tree = treeWindow();
    if (!tree)
        return;
    // The static makes the registration happen once per program run, however many dialogs follow.
    // The handler therefore holds no pointer to a dialog: it calls the free function, which looks
    // up whichever dialog is open at the time. The leading "::" is needed, as the plain name would
    // mean the member function.
    static const bool linked = [] {
        SetContentsLinkHandler(lsDefaultElement,
                               [](TContents &, const TContentsLinkRecord &, int element) { ::NewDefaultElementNo(element); });
        return true;
    }();
    Q_UNUSED(linked);
    tree->showNormal();
    tree->SetUpLink(lsDefaultElement, this, 0, 0, 0);
}

// The second half of the choice: it stores the element at once, shows its description, puts the
// tree out of the way and brings the dialog back to the front.
void TOptions::NewDefaultElementNo(int element)
{
    try {
        SettingsInForce.DefaultElement = element;
        TDatabase *db = openCollection();
        DefaultElement->setText(db ? db->ElementDescription(element) : QString::number(element));
        if (TContents *tree = treeWindow())
            tree->showMinimized();
        raise();
        activateWindow();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot select a new default element"), &e);
    }
}

void TOptions::StylesheetBtnClick()
{
    int position = 0;
    EditStyleSheet(position, QStringLiteral("Text"));
}

// These font changes take effect at once and not on OK. The contents font is handled before the
// test for a collection because it belongs to the tree window; the others need an open collection.
void TOptions::FontButtonClick(QPushButton *button)
{
    TDatabase *db = openCollection();
    if (button == ContentsFontButton) {
        if (TContents *tree = treeWindow()) {
            tree->FontClick();
            ContentsSample->setFont(tree->TreeFont());
        }
        return;
    }
    if (!db)
        return;
    if (button == HighlightFontButton) {
        if (TQVMain *main = mainWindow())
            main->ChooseRTFHighlighterFont();
        HighlightSample->setFont(FontToQFont(db->HighlighterFont));
        return;
    }
    const bool answer = button == AnswerFontButton;
    TFont font = answer ? db->AnswerFont : db->QuestionFont;
    if (!ChooseFont(font))
        return;
    db->ModifyDefaultFont(font, answer);
    // Choosing a question or answer font also turns on its use in HTML. Setting and box are both
    // changed by hand, since setChecked sends no click, and a box left unchecked would hand its
    // old state to OKBtnClick.
    SettingsInForce.UseHTMLFont = true;
    DefaultFontInHTML->setChecked(true);
    Services().ElementWindow().SetElementReload(false);
    (answer ? AnswerSample : QuestionSample)->setFont(FontToQFont(font));
}

void TOptions::InterfaceFontButtonClick()
{
    TFont font = ProgramSettings.Font;
    // The collection's interface font is proposed when it has a name; the program's font serves
    // otherwise.
    if (TDatabase *db = openCollection())
        font = db->InterfaceFont.Name.isEmpty() ? font : db->InterfaceFont;
    if (!ChooseFont(font))
        return;
    // Must come before the call below, because ApplyInterfaceFont takes all but the size from
    // ProgramSettings.Font.
    ProgramSettings.Font = font;
    ApplyInterfaceFont(font.Size);
}

// Works with two sizes. InterfaceFontSize turns the chosen size into the one for the element
// window, the collection and the translation table; WindowFontSize derives from it the one for
// this dialog and the other windows. That second size is also what stays in ProgramSettings.Font.
// Windows that do not exist are skipped.
void TOptions::ApplyInterfaceFont(int chosenSize)
{
    TFont font = ProgramSettings.Font;
    font.Size = InterfaceFontSize(chosenSize);
    const TStartupWindows &w = StartupWindows();
    if (w.ElWind)
        w.ElWind->setFont(FontToQFont(font));
    if (TDatabase *db = openCollection())
        db->InterfaceFont = font;
    // The translated controls take the same font: the element window gets it
    // two points larger when the captions are put back below.
    TranslationTable().InterfaceFont = font;
    font.Size = WindowFontSize(font.Size);
    ProgramSettings.Font = font;
    const QFont windows = FontToQFont(font);
    setFont(windows);
    for (int i = 0; i < PageControl->count(); ++i)
        PageControl->widget(i)->setFont(windows);
    InterfaceSample->setFont(windows);
    if (TQVMain *main = w.QVMain) {
        main->setFont(windows);
        main->MeasureInterfaceFont();
    }
    if (TContents *tree = treeWindow())
        tree->setFont(windows);
    if (auto *stats = w.Stats.data())
        if (auto *grid = stats->findChild<TStringGrid *>(QStringLiteral("StringGrid1")))
            grid->setFont(windows);
    for (QWidget *window : {w.StatBar.data(), w.Ancestors.data()})
        if (window)
            window->setFont(windows);
    // The statistics labels take the new font but keep a fixed size of their own, so a large
    // interface font does not enlarge them.
    if (auto *data = qobject_cast<TElDataWind *>(w.ElDataWind.data())) {
        QFont small = windows;
        small.setPointSize(StatisticsLabelFontSize);
        data->QV17Stats->setFont(small);
    }
    // Comes last because it works from the table's font set above; run earlier, it would put the
    // captions back in the former font.
    Services().MainWindow().UpdateTranslatedInterface();
}

// ---- OK ----

bool TOptions::OKBtnClick()
{
    TDatabase *db = openCollection();
    const QString password = PasswordEdit->text();
    // An emptied field skips both the character check and the repeated entry, and is stored
    // further down as an empty password.
    if (FPasswordModified && !password.isEmpty()) {
        if (!PasswordTextAllowed(password)) {
            ErrorMsg(PasswordCharactersMessage);
            return false;
        }
        if (Services().MainWindow().AskPassword(QStringLiteral("Verify new password:"), password) != 1)
            return false;
    }
    TSettingsInForce &s = SettingsInForce;
    if (db)
        db->DataRecord.DefaultFI = uint8_t(LimitToRow("FI", FI->value()));
    // Copies the boxes of at-once rows too. This also catches a box changed by code, which sent no
    // click and so did not reach its flag.
    for (const TOptionRow &row : OptionRows())
        if (row.Flag)
            if (QCheckBox *box = RowBox(row.Control))
                *row.Flag = box->isChecked();
    ProgramSettings.MidnightShift = LimitToRow("MidnightShiftBar", MidnightShiftBar->value());
    // The limited value is compared with the one saved in FormCreate. Only a real change is passed
    // to the collection, and the outstanding elements are reloaded after the shift is set, so that
    // they are worked out with the new start of day.
    if (db && ProgramSettings.MidnightShift != FOldMidnightShift) {
        db->SetMidnightShift(ProgramSettings.MidnightShift);
        db->ReloadOutstanding();
    }
    // Texts and present values both go in the order difference, length, factor, while the page
    // shows the length first. The three texts have the same type, so the compiler would not notice
    // two of them swapped.
    const TIntervalAlerts alerts =
        ReadIntervalAlerts(IntervalDifferenceEdit->text(), IntervalLengthEdit->text(), FactorLevelEdit->text(),
                           {ProgramSettings.AlertDifference, ProgramSettings.AlertLength, ProgramSettings.AlertFactor});
    ProgramSettings.AlertDifference = alerts.Difference;
    ProgramSettings.AlertLength = alerts.Length;
    ProgramSettings.AlertFactor = alerts.Factor;
    if (db)
        applyStorage(*db);
    LevelClick();
    if (db) {
        if (FPasswordModified)
            db->SetCollectionPassword(password.left(OptionsPasswordLength));
        db->ChildrenLimit = LimitToRow("ChildrenLimit", ChildrenLimit->value());
        applyLanguages(*db);
        if (FBackgroundModified) {
            const QString name = BackgroundEdit->text();
            // An empty or unknown name gives 0, meaning no background. The setting is stored
            // before LoadBackground runs, so that the redraw can use the new picture.
            s.Background = name.isEmpty() ? 0 : memberPosition(db->ImageRegistry, name);
            if (TQVMain *main = mainWindow())
                if (TElWind *elWind = main->ElWindLogic())
                    elWind->LoadBackground();
        }
        applySounds(*db);
    }
    s.LeechMode = uint8_t(LeechChoice());
    // Runs after the settings are stored, so that the statistics are worked out from the new
    // values.
    StatisticsServices().Update();
    return true;
}

// ResolveSecondaryStorage fills folder and clearEdit, and a false result leaves the storage as it
// was. The new folder goes both to the running file space and to the INI file, each only if
// present; the INI text is derived from the folder together with the collection's own path.
void TOptions::applyStorage(TDatabase &db)
{
    QString folder;
    bool clearEdit = false;
    const QString home = db.DatabasePath();
    if (!ResolveSecondaryStorage(SecondaryStorageEdit->text(), home, folder, clearEdit))
        return;
    if (clearEdit)
        SecondaryStorageEdit->clear();
    if (db.Filespace)
        db.Filespace->SecondarySpace = ExcludeTrailingBackslash(folder);
    if (db.INIFile)
        db.INIFile->WriteString(QStringLiteral("Storage"), QStringLiteral("Secondary"), StorageSettingValue(folder, home));
}

void TOptions::applyLanguages(TDatabase &db)
{
    try {
        // A changed name that is a file name replaces the setting, and the
        // registry is made anew; any other name is refused.
        const auto takeName = [](const QString &name, QString &setting, const std::function<void()> &remake) {
            if (name.isEmpty() || name == setting)
                return;
            if (!IsPlainFileName(name)) {
                ErrorMsg(QStringLiteral("Invalid file name: ") + name);
                return;
            }
            // The setting is changed before the registry is made, because the create calls take no
            // name and have only the database to go by. An empty or unchanged name returns
            // earlier, so an untouched combo costs no rebuild.
            setting = name;
            remake();
        };
        takeName(TranslationCombo->currentText().trimmed(), db.SystemTranslation, [&db] {
            delete std::exchange(db.TranslationRegistry, nullptr);
            db.CreateTranslationRegistry();
        });
        db.TranslationFontName = TransFontName->text();
        db.TranslationFontCharset = uint8_t(TransFontName->property("Tag").toInt());
        LocalizationComboChosen();
        // Phonetic names are put in capitals before the comparison, so typing "abc" while "ABC" is
        // set counts as no change and keeps the registry.
        takeName(UpperCase(PhoneticCombo->currentText().trimmed()), db.Phonetics, [&db] {
            delete std::exchange(db.PhoneticRegistry, nullptr);
            db.CreatePhoneticRegistries();
        });
        db.PhoneticFont = FPhoneticFont;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set language options"), &e);
    }
}

// A name not found in the registry leaves both the setting and its INI entry alone. That is also
// how the None and Default modes keep the custom sounds: their fields are blank, give position 0
// and are skipped, while the mode itself is still written.
void TOptions::applySounds(TDatabase &db)
{
    TSettingsInForce &s = SettingsInForce;
    const QString learning = QStringLiteral("Learning");
    const struct {
        QLineEdit *Edit;
        int32_t *Sound;
        const char *Key;
    } sounds[] = {{SuccessSoundEdit, &s.SuccessSound, "Success Sound"}, {FailureSoundEdit, &s.FailureSound, "Failure Sound"}};
    for (const auto &sound : sounds) {
        const int position = memberPosition(db.SoundRegistry, sound.Edit->text());
        if (position == 0)
            continue;
        *sound.Sound = position;
        if (db.INIFile)
            db.INIFile->WriteInteger(learning, QLatin1String(sound.Key), position);
    }
    s.SoundMode = smCustomButton->isChecked() ? 2 : smDefaultButton->isChecked() ? 1 : 0;
    if (db.INIFile)
        db.INIFile->WriteInteger(learning, QStringLiteral("Sound Mode"), s.SoundMode);
}

// OK, Cancel and Escape all end here, so the last page is remembered however the dialog closes.
// FClosing makes the save happen once even if done is entered again. An error while saving is
// reported but does not keep the dialog open.
void TOptions::done(int result)
{
    if (!FClosing) {
        FClosing = true;
        try {
            TCustomIniFile *ini = Services().MainWindow().INIFile();
            if (ini && !Services().MainWindow().INIFileReadOnly())
                ini->WriteInteger(QStringLiteral("Windows"), QStringLiteral("Options page"), PageControl->currentIndex());
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error closing Options dialog"), &e);
        }
    }
    QDialog::done(result);
}

// ---- The one window ----

TOptions *OptionsWindow()
{
    return gOptions;
}

// Allows one dialog at a time: a second call only brings the open one to the front. The dialog
// lives on the stack, so it is destroyed when ShowModal returns, or when FormCreate throws, and in
// both cases the shared pointer is cleared before the function ends.
void ShowOptionsDialog()
{
    if (TOptions *open = gOptions) {
        open->raise();
        open->activateWindow();
        return;
    }
    try {
        // A modal box leaves every window where it stands, the knowledge
        // tree too.
        TOptions dialog(Services().ElementWindow().DialogOwner());
        dialog.FormCreate();
        ShowModal(&dialog);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error creating modal dialog box Options"), &e);
    }
}

// The entry point for the tree's link handler. It does nothing when the dialog has been closed
// before an element was picked.
void NewDefaultElementNo(int element)
{
    if (TOptions *open = gOptions)
        open->NewDefaultElementNo(element);
}

// The password is held as scrambled bytes. Latin-1 maps each byte to the character of the same
// number, so the text can be unscrambled in place and turned back into bytes without loss as long
// as its characters stay below 256; AnsiToString then reads those bytes in the ANSI code page.
QString StoredCollectionPassword(const TDatabase &db)
{
    QString text = QString::fromLatin1(db.DataRecord.StoredPassword());
    Services().MainWindow().UnscrambleString(text);
    return AnsiToString(text.toLatin1());
}

// Closes the dialog as Cancel would, so the page index is still saved through done, while changes
// waiting for OK are dropped. The result tells the caller whether there was a dialog to close.
bool CloseOptionsWindow()
{
    TOptions *open = gOptions;
    if (!open)
        return false;
    open->reject();
    return true;
}
