#pragma once
// The "E-mail Response" dialog: an imported e-mail answered as a frequently
// asked question. The user edits the question and the answer (as HTML source,
// or in two HTML editing views with WYSIWYG), the answer is filed into the HTML
// FAQ page and, on request, a wiki FAQ file, and mailed to the asker (the
// rules are in FAQResponse.h).
#include "registries/references/ReferenceFormat.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TWeb;

class TFAQDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFAQDlg(QWidget *owner = nullptr);
    ~TFAQDlg() override;

    // The element's reference (sender, subject, date) and, after the dialog,
    // the question and answer texts.
    TReference TheHeaders;
    // The element answered (numbers the bookmark and the mail's subject).
    int ElementNo = 0;
    // The HTML editing views are shown instead of the memos.
    bool Visual = false;
    QPointer<TWeb> QWeb;
    QPointer<TWeb> AWeb;

    QLineEdit *NameL;
    QComboBox *AddrCombo;
    QPushButton *AddressBook;
    QLineEdit *SenderNameL;
    QLineEdit *SubjectL;
    QLineEdit *FAQFolderE;
    QComboBox *FAQFiles;
    QLineEdit *FAQFile;
    QPlainTextEdit *Question;
    QPlainTextEdit *Answer;
    QCheckBox *HTMLFAQBox;
    QCheckBox *WikiFAQBox;
    QPushButton *OK;
    QPushButton *Cancel;
    QPushButton *ChooseFAQFile;
    QPushButton *ChooseFAQFolder;
    QPushButton *WYSIWYG;

    // Fills the fields that come from the settings: the answer's author, the
    // FAQ folder, its files and the file, the two boxes; the placement.
    void FormShow();
    // Files and sends the answer; true when done (the memos then count as
    // stored).
    bool StoreFAQ();
    void OKClick();
    void WYSIWYGClick();
    void ChooseFAQFileClick();
    void ChooseFAQFolderClick();
    void AddressBookClick();
    // The ".htm" files of the folder in FAQFiles; FAQFile becomes the first of
    // them unless it is among them.
    void RefreshFileList();
    // Closing asks "Abandon message?" while an edit is not stored, and stays
    // open unless the answer is Yes. The answer's author is remembered.
    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void takeBackViews();
    void freeViews();
    bool edited() const;
    QList<QLabel *> FLabels;
    QLabel *FQuestionLabel;
    QLabel *FAnswerLabel;
};

// The dialog for the text of a mail element (the question, and after the first
// "<hr>" the answer) and the element's reference: true when the answer was
// filed and sent. The reference takes the question and answer texts back.
bool ShowFAQResponse(const QString &Text, TReference &Reference, int ElementNo, QWidget *Owner = nullptr);
