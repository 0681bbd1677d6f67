#pragma once
// The question of the day: one question with its answer from the tips file
// bin/tips.txt, which the user may turn into an item of the open collection,
// skip (it moves to the end of the file) or delete. The file is rewritten
// whole when the dialog closes (unless it is read-only).
//
// A tip is a question line ("Q: ", any case) followed by an answer line
// ("A: "); other lines, and lines between a question and its answer, are
// passed over.
#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

struct TTip {
    QString Question;
    QString Answer;
    bool IsEmpty() const { return Question.isEmpty() && Answer.isEmpty(); }
};

// The first tip of the lines. With remove, the lines up to and including its
// answer line (to the end when there is none) are deleted.
TTip ReadNextTip(QStringList &lines, bool remove);
// Appends a shown tip at the end: "q: <question>", "a: <answer>" and a line of
// one blank (nothing for an empty tip).
void AppendTip(QStringList &lines, const TTip &tip);

// The lines of a tips file (none when it is missing), read with read access
// only: the file may be the one shipped with the program.
QStringList LoadTipsFile(const QString &file);
// Writes the lines back in the file's own encoding (UTF-8 or the ANSI code
// page), lines ended by CR LF; no lines delete the file.
void SaveTipsFile(const QString &file, const QStringList &lines);

class TQODDlg : public QDialog {
    Q_OBJECT
public:
    // Loads the tips file and shows the first tip; an empty or missing file
    // closes the dialog at once (Finished).
    explicit TQODDlg(QWidget *owner = nullptr);
    ~TQODDlg() override;

    QStringList TipsText;
    QPlainTextEdit *Question;
    QPlainTextEdit *Answer;
    QPushButton *Remember;
    QPushButton *NextQuestion;
    QPushButton *DeleteBtn;
    QPushButton *CloseBtn;
    QCheckBox *ShowTipsBox;

    // The dialog has closed (the file was written).
    bool Finished() const { return FFinished; }

    void NextQuestionClick();
    void DeleteBtnClick();
    void RememberClick();
    // Close and Esc: the shown tip moves to the end, the dialog closes.
    void reject() override;
    void done(int result) override;

private:
    void ShowNextTip();
    // The shown tip leaves the list and is appended at its end.
    void MoveShownTipToEnd();
    void FormClose();
    QString FFile;
    bool FFinished = false;
};
