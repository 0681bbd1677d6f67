#pragma once
// The options window: seven pages of the settings of learning, access,
// languages, the element window, the mouse, leeches and fonts. It reads the
// settings when it is made and applies them on OK; the controls of the
// at-once rows of OptionRows() act when they are used, and Cancel leaves
// what they did. The rows of OptionRows() name its controls.
#include <QDialog>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class TDatabase;

class TOptions : public QDialog {
    Q_OBJECT
public:
    explicit TOptions(QWidget *owner = nullptr);
    ~TOptions() override;

    QTabWidget *PageControl;
    QWidget *LearningTab, *DataAccessTab, *LanguageTab, *QuorvalenTab, *MouseTab, *Leeches, *Fonts;
    QPushButton *OKBtn, *CancelBtn, *Help;

    // Learning.
    QSlider *FI, *MidnightShiftBar;
    QLabel *FILabel, *MidnightShiftLabel;
    QCheckBox *RandomizeDrillBtn, *SkipDrillBtn;
    QGroupBox *GroupBox3;
    QLineEdit *IntervalLengthEdit, *IntervalDifferenceEdit, *FactorLevelEdit;
    QRadioButton *smNoneButton, *smDefaultButton, *smCustomButton;
    QLineEdit *SuccessSoundEdit, *FailureSoundEdit;
    QPushButton *PlaySuccess, *PlayFailure;
    QLabel *SuccessLabel, *FailureLabel;
    // Access.
    QRadioButton *BeginnerBtn, *BasicBtn, *MiddleBtn, *ProfessionalBtn;
    QLineEdit *PasswordEdit;
    QCheckBox *CompileLexiconBox;
    QLineEdit *DefaultElement;
    QPushButton *SelectDefaultElement;
    QLineEdit *SecondaryStorageEdit;
    QPushButton *SecondaryStorageBtn;
    // Language.
    QComboBox *TranslationCombo, *LocalizationCombo, *PhoneticCombo;
    QPushButton *DeleteTranslation, *ChooseTransFont, *Localization, *ChoosePhoneticFont;
    QLabel *TransFontName, *PhoneticFontName;
    QCheckBox *TranslateSoundsBox;
    // Quorvalen.
    QLineEdit *BackgroundEdit;
    QSlider *ChildrenLimit;
    QLabel *ChildrenLimitLabel;
    QCheckBox *RemoveFormattingBox, *StatusBordersBox, *GradeIconsBox;
    QPushButton *StylesheetBtn;
    // Mouse.
    QGroupBox *Translation, *PhoneticTranscription;
    QCheckBox *TranslationMoveBox, *TranslationMiddleBox, *TranscriptionMoveBox, *TranscriptionMiddleBox;
    QCheckBox *EditTextsOnClick;
    // Leeches.
    QGroupBox *LeechChoices;
    QButtonGroup *LeechGroup;
    QCheckBox *UseSemiLeechesBox;
    // Fonts.
    QPushButton *QuestionFontButton, *AnswerFontButton, *ContentsFontButton, *HighlightFontButton,
        *InterfaceFontButton;
    QLabel *QuestionSample, *AnswerSample, *ContentsSample, *HighlightSample, *InterfaceSample;
    QCheckBox *DefaultFontInHTML;

    // Loads every control from its setting and fills the lists.
    void FormCreate();
    // Applies the settings; false (the window stays) when the new password
    // was refused.
    bool OKBtnClick();
    void LevelClick();
    void SoundModeClick();
    void PlaySoundClick(bool success);
    void PasswordEdited();
    void SecondaryStorageBtnClick();
    void DeleteTranslationClick();
    void LocalizationClick();
    void LocalizationComboChosen();
    void ChooseTransFontClick();
    void ChoosePhoneticFontClick();
    void SelectDefaultElementClick();
    void StylesheetBtnClick();
    void FontButtonClick(QPushButton *button);
    void InterfaceFontButtonClick();
    // The knowledge tree picked the default element.
    void NewDefaultElementNo(int element);
    // The chosen leech mode (0 to 3).
    int LeechChoice() const;
    void SetLeechChoice(int choice);
    // The check box of a row of OptionRows().
    QCheckBox *RowBox(const char *control) const;
    // The interface font as the font dialog left it, applied to the windows.
    void ApplyInterfaceFont(int chosenSize);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLearningPage();
    void buildAccessPage();
    void buildLanguagePage();
    void buildQuorvalenPage();
    void buildMousePage();
    void buildLeechesPage();
    void buildFontsPage();
    void connectRows();
    void fillLanguageLists();
    void showFontSamples();
    void applyStorage(TDatabase &db);
    void applyLanguages(TDatabase &db);
    void applySounds(TDatabase &db);
    QRadioButton *levelButton(int level) const;
    QString FOldPassword;
    bool FPasswordAsked = false;
    bool FPasswordModified = false;
    bool FBackgroundModified = false;
    int FOldMidnightShift = 0;
    QString FPhoneticFont;
    bool FClosing = false;
};

// The options window while it is open; null otherwise.
TOptions *OptionsWindow();
// Brings an open options window to the front; otherwise closes the knowledge
// tree, shows the window modally (owner: the element window) and frees it.
void ShowOptionsDialog();
// The knowledge tree picked the default element for the open window.
void NewDefaultElementNo(int element);
// Closes the open options window; false when none was open.
bool CloseOptionsWindow();
// The collection's password as the header keeps it, unscrambled.
QString StoredCollectionPassword(const TDatabase &db);
