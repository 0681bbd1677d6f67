/*
 * Shows questions with their answers one at a time, using the lines of a text file as a queue. The
 * constructor loads the lines into TipsText, and ShowNextTip displays the first tip without
 * removing it, so the tip on screen is also the first in the list. The buttons then take it off
 * the front and append it at the end, drop it or turn it into an element. Nothing is written until
 * FormClose saves the whole list, and FFinished makes that happen once, whichever way the dialog
 * ends.
 */
#include "mainwindow/help/QuestionOfDay.h"

#include "core/files/Drives.h"
#include "core/files/Files.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/text/TextFiles.h"
#include "database/elements/ElementEnums.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "platform/SafeWrite.h"
#include "platform/ProgramFolder.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The letter must be passed in upper case; the line may have either case. "Q:" alone is too short
// to count, while "Q: " counts as a question with empty text.
bool isTipLine(const QString &line, QChar letter)
{
    return line.size() >= 3 && line[0].toUpper() == letter && line[1] == QLatin1Char(':') && line[2] == QLatin1Char(' ');
}

} // namespace

// Finds the first question and the first answer after it, passing over other lines. With remove,
// everything up to and including the answer goes: from " ", "q: A?", "a: B", " " the first three
// lines are dropped and the last " " stays.
TTip ReadNextTip(QStringList &lines, bool remove)
{
    TTip tip;
    qsizetype i = 0;
    for (; i < lines.size(); ++i)
        if (isTipLine(lines[i], QLatin1Char('Q'))) {
            tip.Question = lines[i].mid(3);
            break;
        }
    if (i < lines.size())
        for (++i; i < lines.size(); ++i)
            if (isTipLine(lines[i], QLatin1Char('A'))) {
                tip.Answer = lines[i].mid(3);
                break;
            }
    // When a search ran to the end, i equals the size, and the limit keeps the count within the
    // list; the whole list is then emptied.
    if (remove)
        lines.remove(0, std::min(i + 1, lines.size()));
    return tip;
}

// The closing " " line only separates tips: isTipLine does not match it, so reading skips it.
void AppendTip(QStringList &lines, const TTip &tip)
{
    if (tip.IsEmpty())
        return;
    lines << QStringLiteral("q: ") + tip.Question << QStringLiteral("a: ") + tip.Answer << QStringLiteral(" ");
}

QStringList LoadTipsFile(const QString &file)
{
    const QByteArray bytes = ReadTextFile(file, raShippedFile);
    if (bytes.isEmpty())
        return {};
    QString text = DecodeText(bytes);
    // The pair must be replaced first, or each "\r\n" would turn into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break leaves an empty last piece. SaveTipsFile writes that break again, so
    // without this step the list would gain a line with each load and save.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// An empty list deletes the file. Otherwise the encoding is chosen from the bytes now in the file,
// which are read before RewriteFile starts because they are part of its arguments.
void SaveTipsFile(const QString &file, const QStringList &lines)
{
    if (lines.isEmpty()) {
        QFile::remove(file);
        return;
    }
    RewriteFile(file, EncodeText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                                 RewriteEncodingOfBytes(ReadLearnersFile(file))));
}

// ---- The dialog ----

TQODDlg::TQODDlg(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("QODDlg"));
    setWindowTitle(QStringLiteral("Question of the Day"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setProperty("helpContext", 20);
    setFont(MainFormFont());
    resize(520, 360);

    auto *layout = new QVBoxLayout(this);
    auto memo = [this, layout](const char *name) {
        auto *edit = new QPlainTextEdit(this);
        edit->setObjectName(QLatin1String(name));
        // The user must not edit these texts, as MoveShownTipToEnd reads them back into the list.
        edit->setReadOnly(true);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        layout->addWidget(edit, 1);
        return edit;
    };
    Question = memo("Question");
    Answer = memo("Answer");
    ShowTipsBox = new QCheckBox(QStringLiteral("&Show Question of the Day on starting Quorvalen"), this);
    ShowTipsBox->setObjectName(QStringLiteral("ShowTipsBox"));
    layout->addWidget(ShowTipsBox);
    auto *row = new QHBoxLayout;
    layout->addLayout(row);
    auto button = [this, row](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setStatusTip(hint);
        row->addWidget(b);
        return b;
    };
    Remember = button("Remember", QStringLiteral("&Remember"),
                      QStringLiteral("Add this question to standard repetitions in Quorvalen"));
    NextQuestion = button("NextQuestion", QStringLiteral("&Next question"), QStringLiteral("Show this question again later"));
    NextQuestion->setDefault(true);
    DeleteBtn = button("DeleteBtn", QStringLiteral("&Delete"), QStringLiteral("Delete this question from the question set"));
    CloseBtn = button("CloseBtn", QStringLiteral("Cl&ose"), QStringLiteral("Close the Question of the Day"));
    connect(Remember, &QPushButton::clicked, this, &TQODDlg::RememberClick);
    connect(NextQuestion, &QPushButton::clicked, this, &TQODDlg::NextQuestionClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TQODDlg::DeleteBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TQODDlg::reject);
    // Takes effect at once, not on closing. Setting the box below can only write the same value
    // back.
    connect(ShowTipsBox, &QCheckBox::toggled, this, [](bool on) { ProgramSettings.ShowTips = on; });

    // Creating the dialog.
    ShowTipsBox->setChecked(ProgramSettings.ShowTips);
    // With no file TipsText stays empty, and ShowNextTip finishes the dialog within the
    // constructor, so FFinished may already be true when construction ends.
    FFile = GetTipsFileName();
    if (QFile::exists(FFile))
        TipsText = LoadTipsFile(FFile);
    else
        ProgramSettings.ShowTips = false;
    ShowNextTip();
}

// Saves when the dialog is destroyed without having passed through done(); the shown tip then
// keeps its place at the front.
TQODDlg::~TQODDlg()
{
    if (!FFinished)
        FormClose();
}

void TQODDlg::ShowNextTip()
{
    try {
        const TTip tip = ReadNextTip(TipsText, false);
        Question->setPlainText(tip.Question);
        Answer->setPlainText(tip.Answer);
        if (tip.IsEmpty()) {
            // Leftover lines without a tip go as well, so FormClose, reached through done(), hands
            // SaveTipsFile an empty list.
            TipsText.clear();
            InfoMsg(QStringLiteral("No more questions"));
            ProgramSettings.ShowTips = false;
            ShowTipsBox->setChecked(false);
            done(QDialog::Rejected);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot read the next tip"), &e);
    }
}

// Turns the queue by one: A, B, C becomes B, C, A. With a single tip, the same one comes up again.
void TQODDlg::MoveShownTipToEnd()
{
    const TTip shown{Question->toPlainText(), Answer->toPlainText()};
    ReadNextTip(TipsText, true);
    AppendTip(TipsText, shown);
}

void TQODDlg::NextQuestionClick()
{
    MoveShownTipToEnd();
    ShowNextTip();
}

void TQODDlg::DeleteBtnClick()
{
    ReadNextTip(TipsText, true);
    ShowNextTip();
}

void TQODDlg::RememberClick()
{
    // The tip leaves the file only when its item was made.
    TElementWindowServices &window = Services().ElementWindow();
    // Zero means no element was made: the tip stays at the front and ShowNextTip shows it again.
    // Otherwise component 1 gets the question and component 2 the answer.
    if (window.AppendElement(etItem, false) != 0) {
        const TTip tip = ReadNextTip(TipsText, true);
        window.SetPlainText(1, tip.Question);
        window.SetPlainText(2, tip.Answer);
        window.RememberElement(icOptimum);
        window.RefreshElement();
    }
    ShowNextTip();
    // Taking the last tip ends the dialog inside ShowNextTip; a finished dialog must not be
    // brought back to the front.
    if (!FFinished) {
        raise();
        activateWindow();
    }
}

// The Close button, Esc and the window's close box all come here. The tip is moved before done()
// saves, so the saved list starts with the next question, if there is one.
void TQODDlg::reject()
{
    if (FFinished)
        return;
    MoveShownTipToEnd();
    done(QDialog::Rejected);
}

// accept() and reject() both end here, which makes it the common place for saving before the
// dialog closes.
void TQODDlg::done(int result)
{
    if (!FFinished)
        FormClose();
    QDialog::done(result);
}

void TQODDlg::FormClose()
{
    // Set before saving, so that a save that throws is not tried again by the destructor.
    FFinished = true;
    try {
        // The questions shipped with the program are saved as the user's own.
        const QString file = QFile::exists(FFile) && !IsReadOnlyFile(FFile) ? OwnCopyOf(FFile) : QString();
        // The name is empty when the tips file is missing or read-only, and this showing's changes
        // are then dropped. The name from OwnCopyOf is tested again because it need not be FFile.
        if (!file.isEmpty() && !IsReadOnlyFile(file))
            SaveTipsFile(file, TipsText);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save the questions of the day"), &e);
    }
    TipsText.clear();
}
