#pragma once
// "Add pronunciation": a word and its transcription for the collection's
// phonetic pair.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class TAddTranscription : public QDialog {
public:
    explicit TAddTranscription(QWidget *parent);
    QLineEdit *Word, *Transcription;
    QLabel *Label1, *Label2;
    QPushButton *OK, *Cancel;
    // The word and the transcription confirmed by OK (empty otherwise).
    QString Name1, Name2;

    // Both texts given: the pair adds them ("No phonetic registry found"
    // without a pair); else "Empty name ignored". Closes with OK.
    void OKClick();
};

// Runs the dialog on the element window's selected text up to its first
// blank; Word and Transcription receive what OK confirmed (empty after
// Cancel).
void AddPronunciation(QString &Word, QString &Transcription);
