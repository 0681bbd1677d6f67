#pragma once
// The user questionnaire ("Quorvalen Questionnaire"): sixteen questions about
// the user and their use of the program. The answers persist in
// bin/questionnaire.ini, section [Q], and can be mailed to the support
// address as one plain-text mail.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class TCustomIniFile;

// The answers as the file keeps them. Versions holds the labels of the
// checked edition boxes; Method and Software the grade words (empty: no
// opinion).
struct TQuestionnaireAnswers {
    QString Country;
    QString Occupation;
    QString Education;
    QString Age;
    QString Source;
    QStringList Versions;
    QString Use;
    QString Time;
    QString Memorized;
    QString Method;
    QString Software;
    QString Like;
    QString Dislike;
    QString Improvements;
    QString Help;
    QString IR;
    bool operator==(const TQuestionnaireAnswers &) const = default;
};

// The six edition boxes' labels, which are also the markers by which a stored
// Version text is read back.
extern const std::array<QString, 6> QuestionnaireEditions;

// A grade button: its object name, caption and the word stored and mailed.
struct TGradeButton {
    const char *Name;
    QString Caption;
    QString Word;
};
extern const std::array<TGradeButton, 5> MethodGrades;
extern const std::array<TGradeButton, 5> ProgramGrades;

// An answer kept on one line: line breaks and blanks trimmed at both ends,
// each inner line break as "©". Back: "©" (also in its UTF-8 bytes read as
// 8-bit text, "Â©") as a line break.
QString ToOneLine(const QString &Text);
QString FromOneLine(const QString &Line);

// Reads the answers; a missing key reads as empty.
TQuestionnaireAnswers LoadAnswers(const TCustomIniFile &File);
// Writes the answers: an empty field leaves the stored value as it was; the
// Version text is always written; no grade leaves the stored grade.
void StoreAnswers(TCustomIniFile &File, const TQuestionnaireAnswers &Answers);
// The mail's text: a header line and the answer for each field answered; the
// version, use, time, memorized and grade sections only when an edition is
// checked.
QStringList QuestionnaireMailLines(const TQuestionnaireAnswers &Answers);

class TQuestions : public QDialog {
    Q_OBJECT
public:
    explicit TQuestions(QWidget *owner = nullptr);
    ~TQuestions() override;

    QScrollArea *ScrollBox1;
    QPlainTextEdit *Country;
    QPlainTextEdit *Occupation;
    QPlainTextEdit *Education;
    QPlainTextEdit *Age;
    QPlainTextEdit *HowLearn;
    std::array<QCheckBox *, 6> Versions;
    QPlainTextEdit *Use;
    QPlainTextEdit *Time;
    QPlainTextEdit *Memorized;
    std::array<QRadioButton *, 5> MethodButtons;
    QRadioButton *NoMethodOpinion;
    std::array<QRadioButton *, 5> ProgramButtons;
    QRadioButton *NoProgramOpinion;
    QPlainTextEdit *Like;
    QPlainTextEdit *Dislike;
    QPlainTextEdit *Improvements;
    QPlainTextEdit *Help;
    QPlainTextEdit *IR;
    QPushButton *OK;
    QPushButton *Save;
    QPushButton *CloseBtn;
    QPushButton *Cancel;

    // The answers file, open while the form lives.
    TCustomIniFile &Answers() const { return *FFile; }
    // The mail text collected by the sends of this showing.
    const QStringList &MailText() const { return FMail; }

    // Scrolls to the top left and loads the answers into the controls.
    void FormShow();
    // The controls' answers, and the answers put into the controls.
    TQuestionnaireAnswers Collect() const;
    void Fill(const TQuestionnaireAnswers &Stored);

    void SaveClick();
    // Stores, then mails the answers; the form closes when the mail program
    // took them.
    void OKClick();
    void CloseBtnClick();
    void CancelClick();

private:
    std::unique_ptr<TCustomIniFile> FFile;
    QStringList FMail;
};

// Creates the form owned by owner, shows it modally and frees it.
void ShowQuestionnaire(QWidget *owner = nullptr);
