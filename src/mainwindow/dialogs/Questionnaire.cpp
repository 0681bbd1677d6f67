/*
 * Runs a questionnaire form, keeps its answers in an INI file and sends them by mail. The answers
 * travel in a TQuestionnaireAnswers: LoadAnswers and StoreAnswers move them between it and the
 * file, Fill and Collect between it and the widgets, and QuestionnaireMailLines turns it into the
 * mail's text. The longer texts pass through ToOneLine on their way into the file and through
 * FromOneLine on the way back. The constructor only builds the form, so FormShow must be called
 * before it is shown to bring in the stored answers.
 */
#include "mainwindow/dialogs/Questionnaire.h"

#include "core/Messages.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "exchange/mail/MailSending.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/NamedWidget.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

const QString Section = QStringLiteral("Q");
// Stands for a line break inside a stored value, because an INI value takes up a single line.
const QChar LineMark(0x00A9);

// A missing key reads as an empty string, the same as a question left unanswered.
QString read(const TCustomIniFile &File, const char *key)
{
    return File.ReadString(Section, QLatin1String(key), QString());
}

// Written only when there is something to write: an emptied memo keeps what
// the file holds.
void writeIfAny(TCustomIniFile &File, const char *key, const QString &value)
{
    if (!value.isEmpty())
        File.WriteString(Section, QLatin1String(key), value);
}

// Relies on the two arrays having the same order, button i belonging to grade i. The result is
// empty when none of the five is checked, which is the case for "No opinion".
QString wordOf(const std::array<TGradeButton, 5> &grades, const std::array<QRadioButton *, 5> &buttons)
{
    for (size_t i = 0; i < grades.size(); ++i)
        if (buttons[i]->isChecked())
            return grades[i].Word;
    return QString();
}

// Checks the button whose word is Word, "No opinion" for an empty word, and
// none for a word of no button.
void checkGrade(const std::array<TGradeButton, 5> &grades, const std::array<QRadioButton *, 5> &buttons,
                QRadioButton *none, const QString &Word)
{
    QList<QRadioButton *> all(buttons.begin(), buttons.end());
    all << none;
    // Qt does not let the checked button of an exclusive group be unchecked by setChecked(false).
    // Without switching this off, a word that matches no button would leave the old choice
    // standing.
    for (QRadioButton *b : all)
        b->setAutoExclusive(false);
    for (size_t i = 0; i < grades.size(); ++i)
        buttons[i]->setChecked(Word == grades[i].Word);
    // An unknown word is neither a grade nor empty, so all six buttons end up unchecked.
    none->setChecked(Word.isEmpty());
    // Back on, so that a click by the user again clears the other buttons.
    for (QRadioButton *b : all)
        b->setAutoExclusive(true);
}

} // namespace

// The order is that of the check boxes, matched by index in Collect and Fill. The names are also
// what is stored in the file and searched for when it is read, so a changed name is no longer
// found in older files.
const std::array<QString, 6> QuestionnaireEditions = {
    QStringLiteral("Quorvalen 11"), QStringLiteral("Quorvalen 12"), QStringLiteral("Quorvalen 13"),
    QStringLiteral("Quorvalen 14"), QStringLiteral("Quorvalen 15"), QStringLiteral("Quorvalen 16")};

// Each row holds the button's object name, its caption and the word that is stored and mailed.
// Caption and word may differ, as in "Artificial approach to learning" and "Artificial approach".
// Captions can be reworded freely, but a changed word no longer matches answers saved earlier.
const std::array<TGradeButton, 5> MethodGrades = {{
    {"MethodExcellent", QStringLiteral("Excellent help in learning"), QStringLiteral("Excellent method")},
    {"MethodUseful", QStringLiteral("Useful idea"), QStringLiteral("Useful idea")},
    {"MethodNothing", QStringLiteral("Nothing special"), QStringLiteral("Nothing special")},
    {"MethodArtificial", QStringLiteral("Artificial approach to learning"), QStringLiteral("Artificial approach")},
    {"MethodWaste", QStringLiteral("Waste of time"), QStringLiteral("Waste of time")},
}};

// Built like MethodGrades; here too the stored word can be far from the caption, as with "Not
// friendly enough".
const std::array<TGradeButton, 5> ProgramGrades = {{
    {"ProgramExcellent", QStringLiteral("Excellent piece of software"), QStringLiteral("Excellent software")},
    {"ProgramReliable", QStringLiteral("Reliable product"), QStringLiteral("Reliable product")},
    {"ProgramGood", QStringLiteral("Good software that is not user friendly"), QStringLiteral("Not friendly enough")},
    {"ProgramPoor", QStringLiteral("Poor quality software"), QStringLiteral("Poor software")},
    {"ProgramBag", QStringLiteral("Bag of bugs"), QStringLiteral("Bag of bugs")},
}};

QString ToOneLine(const QString &Text)
{
    // A memo ends its lines with LF alone; every kind of line end counts.
    QString s = Text;
    // The pairs go first; otherwise each CR LF would count as two breaks. "a\r\nb\rc" becomes
    // "a\nb\rc", then "a\nb\nc", and at last "a\r\nb\r\nc".
    s.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n').replace(u'\n', QLatin1String("\r\n"));
    TrimLineBreaks(s, QString(LineMark));
    return s;
}

QString FromOneLine(const QString &Line)
{
    QString s = Line;
    // The mark as UTF-8 bytes that were read as 8-bit text, then the mark.
    s.replace(QString(QChar(0x00C2)) + LineMark, QStringLiteral("\r\n"));
    // Must come after the two-character form. The other way round, the first character of each
    // such pair would be left at the end of its line.
    s.replace(LineMark, QStringLiteral("\r\n"));
    return s;
}

// Reads every key with an empty default, so a new or partly filled file gives empty answers and
// not an error. The keys must stay the same as in StoreAnswers; note that the IR field is kept
// under "Incremental reading".
TQuestionnaireAnswers LoadAnswers(const TCustomIniFile &File)
{
    TQuestionnaireAnswers a;
    a.Country = read(File, "Country");
    a.Occupation = read(File, "Occupation");
    a.Education = read(File, "Education");
    a.Age = read(File, "Age");
    a.Source = FromOneLine(read(File, "Source"));
    // Editions are looked for as parts of the stored text, so its separators and order do not
    // matter. The result follows the order of QuestionnaireEditions, and names not in that table
    // are dropped. No edition name is contained in another, so one cannot be taken for another.
    const QString versions = read(File, "Version");
    for (const QString &edition : QuestionnaireEditions)
        if (versions.contains(edition))
            a.Versions << edition;
    a.Use = FromOneLine(read(File, "Use"));
    a.Time = read(File, "Time");
    a.Memorized = read(File, "Memorized");
    a.Method = read(File, "Method");
    a.Software = read(File, "Software");
    a.Like = FromOneLine(read(File, "Like"));
    a.Dislike = FromOneLine(read(File, "Dislike"));
    a.Improvements = FromOneLine(read(File, "Improvements"));
    a.Help = FromOneLine(read(File, "Help"));
    a.IR = FromOneLine(read(File, "Incremental reading"));
    return a;
}

// The counterpart of LoadAnswers. The fields read there through FromOneLine are written here
// through ToOneLine, and the two lists have to be changed together.
void StoreAnswers(TCustomIniFile &File, const TQuestionnaireAnswers &a)
{
    writeIfAny(File, "Country", a.Country);
    writeIfAny(File, "Occupation", a.Occupation);
    writeIfAny(File, "Education", a.Education);
    writeIfAny(File, "Age", a.Age);
    writeIfAny(File, "Source", ToOneLine(a.Source));
    QString versions;
    for (const QString &edition : QuestionnaireEditions)
        if (a.Versions.contains(edition))
            versions += edition + QStringLiteral(", ");
    // Written even when empty, unlike the other keys, so that clearing every check box also clears
    // the stored list. Each name is followed by ", ", the last one too, which the search in
    // LoadAnswers does not mind.
    File.WriteString(Section, QStringLiteral("Version"), versions);
    writeIfAny(File, "Use", ToOneLine(a.Use));
    writeIfAny(File, "Time", a.Time);
    writeIfAny(File, "Memorized", a.Memorized);
    writeIfAny(File, "Method", a.Method);
    writeIfAny(File, "Software", a.Software);
    writeIfAny(File, "Like", ToOneLine(a.Like));
    writeIfAny(File, "Dislike", ToOneLine(a.Dislike));
    writeIfAny(File, "Improvements", ToOneLine(a.Improvements));
    writeIfAny(File, "Help", ToOneLine(a.Help));
    writeIfAny(File, "Incremental reading", ToOneLine(a.IR));
}

// Builds the mail as a header line for each answered question, followed by the lines of its
// answer. Questions without an answer leave no trace.
QStringList QuestionnaireMailLines(const TQuestionnaireAnswers &a)
{
    QStringList lines;
    auto section = [&lines](const char *header, const QString &text, const QString &unit = QString()) {
        if (text.isEmpty())
            return;
        lines << QLatin1String(header);
        // The unit is added before the split and so lands on the last line: "3" with the unit for
        // years gives "3 (years)". The pattern tries CR LF first, which keeps such a pair from
        // producing an empty line in between.
        lines << (text + unit).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    };
    section("________COUNTRY:", a.Country);
    section("________OCCUPATION:", a.Occupation);
    section("________EDUCATION:", a.Education);
    section("________AGE:", a.Age);
    section("________LEARN-SOURCE:", a.Source);
    // The answers on use and both grades are mailed only when at least one edition is ticked;
    // otherwise the whole block is left out, whatever was filled in.
    if (!a.Versions.isEmpty()) {
        section("________VERSION:", a.Versions.join(QStringLiteral(", ")));
        section("________USE:", a.Use, QStringLiteral(" (years)"));
        section("________TIME:", a.Time, QStringLiteral(" (min)"));
        section("________MEMORIZED:", a.Memorized, QStringLiteral(" (items)"));
        section("________METHOD GRADE:", a.Method);
        section("________PROGRAM GRADE:", a.Software);
    }
    section("________LIKE:", a.Like);
    section("________DISLIKE:", a.Dislike);
    section("________IMPROVEMENTS:", a.Improvements);
    section("________HELP:", a.Help);
    section("________WEBSITE:", a.IR);
    return lines;
}

// Builds the scrolling page on the left and the button column on the right, and opens the answers
// file that the dialog uses from then on. Nothing is read into the widgets here.
TQuestions::TQuestions(QWidget *owner) : QDialog(owner), FFile(new TIniFile(OwnCopyOf(ProgramPath(QStringLiteral("bin/questionnaire.ini")))))
{
    setObjectName(QStringLiteral("Questions"));
    setWindowTitle(QStringLiteral("Quorvalen Questionnaire"));
    setModal(true);
    resize(760, 640);

    ScrollBox1 = named(new QScrollArea(this), "ScrollBox1");
    ScrollBox1->setWidgetResizable(true);
    // Created without a parent; the scroll area takes ownership when setWidget is called further
    // down.
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addWidget(new QLabel(QStringLiteral("Thank you for your time. All fields are optional. "), page));
    column->addWidget(new QLabel(QStringLiteral("Use Tab to move from field to field."), page));

    auto group = [&](const QString &caption) {
        auto *box = new QGroupBox(caption, page);
        // The layout installs itself on the box, and memo and grades reach it later through
        // box->layout(). A box made without it would give them a null pointer.
        new QVBoxLayout(box);
        column->addWidget(box);
        return box;
    };
    auto memo = [](QGroupBox *box, const char *name, const QString &caption, int lines) {
        auto *edit = named(new QPlainTextEdit(box), name);
        // Lets Tab leave the memo instead of typing a tab character, as the hint at the top of the
        // page promises.
        edit->setTabChangesFocus(true);
        // Room for the given number of text lines plus 12 pixels for frame and margins: 3 lines at
        // a spacing of 16 give 60.
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 12);
        auto *label = named(new QLabel(caption, box), (QByteArray(name) + "Label").constData());
        label->setBuddy(edit);
        box->layout()->addWidget(label);
        box->layout()->addWidget(edit);
        return edit;
    };

    QGroupBox *you = group(QStringLiteral("About you"));
    Country = memo(you, "Country", QStringLiteral("1. Country:"), 1);
    Occupation = memo(you, "Occupation", QStringLiteral("2. Occupation"), 1);
    Education = memo(you, "Education", QStringLiteral("3. Educational background (degree, major)"), 1);
    Age = memo(you, "Age", QStringLiteral("4. Age"), 1);

    QGroupBox *use = group(QStringLiteral("About your use of Quorvalen"));
    HowLearn = memo(use, "HowLearn", QStringLiteral("5. How did you first learn about Quorvalen?"), 2);
    use->layout()->addWidget(new QLabel(QStringLiteral("6. Which versions have you used (before Quorvalen 17)?"), use));
    auto *editions = new QWidget(use);
    // Two rows of three, so that the form needs no sideways scrolling.
    auto *editionRows = new QGridLayout(editions);
    editionRows->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < Versions.size(); ++i) {
        // The object names run from Version11 for index 0 to Version16 for index 5.
        Versions[i] = named(new QCheckBox(QuestionnaireEditions[i], editions),
                            ("Version" + QByteArray::number(int(11 + i))).constData());
        // Three to a row: index 4 goes to row 1, column 1.
        editionRows->addWidget(Versions[i], int(i / 3), int(i % 3));
    }
    // The empty fourth column takes up the spare width, so the boxes stay together on the left.
    editionRows->setColumnStretch(3, 1);
    use->layout()->addWidget(editions);
    Use = memo(use, "Use", QStringLiteral("How long have you been using Quorvalen (years)?"), 1);
    Time = memo(use, "Time", QStringLiteral("8. How much time per day do you spend with Quorvalen (min)?"), 1);
    Memorized = memo(use, "Memorized", QStringLiteral("9. How many items do you have memorized?"), 1);

    // Makes one group of grade buttons, fills the caller's array with them in table order and
    // returns the extra "No opinion" button. The buttons share the box as their parent, which is
    // what makes Qt treat them as one exclusive group.
    auto grades = [&](const char *name, const QString &caption, const std::array<TGradeButton, 5> &table,
                      std::array<QRadioButton *, 5> &buttons, const char *noneName) {
        QGroupBox *box = named(group(caption), name);
        for (size_t i = 0; i < table.size(); ++i) {
            buttons[i] = named(new QRadioButton(table[i].Caption, box), table[i].Name);
            box->layout()->addWidget(buttons[i]);
        }
        auto *none = named(new QRadioButton(QStringLiteral("No opinion"), box), noneName);
        none->setChecked(true);
        box->layout()->addWidget(none);
        return none;
    };
    NoMethodOpinion = grades("MethodGroup", QStringLiteral("10. What is your opinion about the Quorvalen method?"),
                             MethodGrades, MethodButtons, "NoMethodOpinion");
    NoProgramOpinion = grades("ProgramGroup", QStringLiteral("11. What is your opinion about Quorvalen software?"),
                              ProgramGrades, ProgramButtons, "NoProgramOpinion");

    QGroupBox *likes = group(QStringLiteral("Likes and dislikes"));
    Like = memo(likes, "Like", QStringLiteral("12. What do you like most in Quorvalen?"), 3);
    Dislike = memo(likes, "Dislike", QStringLiteral("13. What do you dislike most in Quorvalen?"), 3);
    QGroupBox *scope = group(QStringLiteral("Scope for improvement"));
    Improvements = memo(scope, "Improvements",
                        QStringLiteral("14. What are the most important improvements you would welcome?"), 3);
    Help = memo(scope, "Help", QStringLiteral("15. What subjects are insufficiently or unclearly covered in help (F1)?"),
                3);
    IR = memo(scope, "IR", QStringLiteral("16. Dou you use incremental reading? How does it affect your learning?"), 3);
    // Done once the page has its layout and contents; from here on the scroll area owns it and
    // everything on it.
    ScrollBox1->setWidget(page);

    auto *panel = named(new QWidget(this), "Panel1");
    auto *buttons = new QVBoxLayout(panel);
    OK = NamedButton(panel, "OK", QStringLiteral("&Send"));
    OK->setDefault(true);
    Save = NamedButton(panel, "Save", QStringLiteral("Save"));
    CloseBtn = NamedButton(panel, "CloseBtn", QStringLiteral("Close"));
    Cancel = NamedButton(panel, "Cancel", QStringLiteral("Cancel"));
    for (QPushButton *b : {OK, Save, CloseBtn, Cancel})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *main = new QHBoxLayout(this);
    main->addWidget(ScrollBox1, 1);
    main->addWidget(panel);

    connect(OK, &QPushButton::clicked, this, &TQuestions::OKClick);
    connect(Save, &QPushButton::clicked, this, &TQuestions::SaveClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TQuestions::CloseBtnClick);
    connect(Cancel, &QPushButton::clicked, this, &TQuestions::CancelClick);
    Country->setFocus();
}

TQuestions::~TQuestions() = default;

// Has to run before the dialog is shown modally. It reads the file again and overwrites all the
// fields, so anything entered but not saved is replaced.
void TQuestions::FormShow()
{
    ScrollBox1->horizontalScrollBar()->setValue(0);
    ScrollBox1->verticalScrollBar()->setValue(0);
    Fill(LoadAnswers(*FFile));
    Country->setFocus();
}

// Reads the widgets into a new answers object without changing them. Line breaks come out as LF
// alone, and ToOneLine takes care of that when the text is stored.
TQuestionnaireAnswers TQuestions::Collect() const
{
    TQuestionnaireAnswers a;
    a.Country = Country->toPlainText();
    a.Occupation = Occupation->toPlainText();
    a.Education = Education->toPlainText();
    a.Age = Age->toPlainText();
    a.Source = HowLearn->toPlainText();
    for (size_t i = 0; i < Versions.size(); ++i)
        if (Versions[i]->isChecked())
            a.Versions << QuestionnaireEditions[i];
    a.Use = Use->toPlainText();
    a.Time = Time->toPlainText();
    a.Memorized = Memorized->toPlainText();
    a.Method = wordOf(MethodGrades, MethodButtons);
    a.Software = wordOf(ProgramGrades, ProgramButtons);
    a.Like = Like->toPlainText();
    a.Dislike = Dislike->toPlainText();
    a.Improvements = Improvements->toPlainText();
    a.Help = Help->toPlainText();
    a.IR = IR->toPlainText();
    return a;
}

void TQuestions::Fill(const TQuestionnaireAnswers &Stored)
{
    // The memos take their lines with LF line ends.
    TQuestionnaireAnswers a = Stored;
    // Works on the copy, as the argument is const. The grades are missing from the list on
    // purpose: they are single words compared with the tables, not memo text.
    for (QString *text : {&a.Country, &a.Occupation, &a.Education, &a.Age, &a.Source, &a.Use, &a.Time, &a.Memorized,
                          &a.Like, &a.Dislike, &a.Improvements, &a.Help, &a.IR})
        text->replace(QLatin1String("\r\n"), QLatin1String("\n"));
    Country->setPlainText(a.Country);
    Occupation->setPlainText(a.Occupation);
    Education->setPlainText(a.Education);
    Age->setPlainText(a.Age);
    HowLearn->setPlainText(a.Source);
    // Sets both states, so ticks from an earlier filling do not remain.
    for (size_t i = 0; i < Versions.size(); ++i)
        Versions[i]->setChecked(a.Versions.contains(QuestionnaireEditions[i]));
    Use->setPlainText(a.Use);
    Time->setPlainText(a.Time);
    Memorized->setPlainText(a.Memorized);
    // An empty word selects "No opinion", so an unanswered question comes back as it was.
    checkGrade(MethodGrades, MethodButtons, NoMethodOpinion, a.Method);
    checkGrade(ProgramGrades, ProgramButtons, NoProgramOpinion, a.Software);
    Like->setPlainText(a.Like);
    Dislike->setPlainText(a.Dislike);
    Improvements->setPlainText(a.Improvements);
    Help->setPlainText(a.Help);
    IR->setPlainText(a.IR);
}

// Stores the current state of the form and leaves the dialog open. An exception is reported here
// and not passed on, so OKClick and CloseBtnClick carry on after it.
void TQuestions::SaveClick()
{
    try {
        StoreAnswers(*FFile, Collect());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save the answers\r\nFile: ") + FFile->FileName(), e);
    }
}

void TQuestions::OKClick()
{
    // Saved before sending, so the answers are in the file even when the mail is not sent.
    SaveClick();
    // Each send mails this showing's answers once.
    FMail = QuestionnaireMailLines(Collect());
    // The form closes only when the call reports success; otherwise it stays open with its
    // contents for another try.
    if (SendMailSimple(QString(), SupportAddress(QStringLiteral("help")), QStringLiteral("Quorvalen 18 Questionnaire"),
                       false, FMail.join(QStringLiteral("\r\n"))))
        accept();
}

// Unlike Cancel, this stores the answers before closing.
void TQuestions::CloseBtnClick()
{
    SaveClick();
    accept();
}

// Writes nothing, but answers stored earlier with Save stay in the file.
void TQuestions::CancelClick()
{
    reject();
}

void ShowQuestionnaire(QWidget *owner)
{
    TQuestions form(owner);
    // ShowModal returns only when the form is closed, so the answers have to be filled in before
    // it. The form lives on the stack and is destroyed on return.
    form.FormShow();
    ShowModal(&form);
}
