#pragma once
// The find dialog: a search text, optional lists of AND, OR and NOT phrases
// and the case and whole-word switches become the program's search options;
// named definitions are kept in search.ini; Find runs Find next, Web hands
// the terms to a web search engine.
#include "contents/FindDialog.h"

#include <QDialog>
#include <QStringList>
#include <QUrl>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

// What the dialog's controls hold.
struct TFindTerms {
    QString Text;
    QString MustFindText, MayFindText, MustNotFindText;
    bool MatchCase = false;
    bool MatchWords = false;
};

// Fills SearchOptions (text, pattern, switches, the three term lists) and
// the highlight texts from the controls' contents. Tells the user when
// may-find entries are ignored because must-find entries are given.
void CollectSearchTerms(const TFindTerms &terms);

// The web query of the term lists: must-find terms, may-find terms joined
// by " OR ", must-not terms each preceded by "-".
QString WebSearchQuery();
// The search engine's address for a query; the query is percent-encoded so
// that it cannot change the host or the path.
QUrl FindDialogWebAddress(const QString &query);

class TMyFindDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMyFindDlg(QWidget *parent = nullptr);

    void FormShow();
    void FindNextBtnClick();
    void LastUsedClick();
    void SearchDefinitionsChange(const QString &name);
    void SaveClick();
    void DeleteClick();
    void GoogleClick();
    void DetailsClick();
    void ShowDetails();
    void HideDetails();
    void ClearSearchTerms();
    // The controls' contents as terms.
    TFindTerms Terms() const;
    // The search options into the controls.
    void ShowSearchTerms();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void SetDetails();
    void LoadDefinitionNames();

    QLineEdit *FindText;
    QCheckBox *MatchingCase, *MatchingWords;
    QPushButton *FindNextBtn, *Cancel, *Details, *Save, *Google;
    QToolButton *Delete, *LastUsed;
    QPlainTextEdit *MustFindList, *MayFindList, *MustNotFindList;
    QComboBox *SearchDefinitions;
    QWidget *DetailsPanel;
};

// Find from the dialog: hides the search dialogs, applies the default window
// layout and runs Find next ("Error in Find Next" on failure).
void FindNextFromDialog();

// Hides a visible search dialog and gives the focus back to the element
// window; false when it was not shown. Failures are reported as failure.
bool HideSearchDialog(QDialog *dialog, const QString &failure);

// The dialog while it exists, else null.
TMyFindDlg *FindDialog();
