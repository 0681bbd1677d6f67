#pragma once
// Search and replace: the replace dialog over the shown element, a registry
// (or its current subset) or the elements of a browser; replace all over a
// registry; the plain string search with find options.
#include "contents/FindDialog.h"
#include "core/text/HtmlReplace.h"

#include <QDialog>

class QLineEdit;
class TBrowserWindow;
class QPushButton;

// The 1-based position of searchText in text with one blank put in front
// (one more than its position in text), 0 when absent. Without frMatchCase
// both sides are compared by their case keys (platform/WordCase.h); frDown
// searches forward, else backward; frWholeWord asks for a match that starts
// a word and is followed by a separator or the end.
int FindTextInString(const QString &searchText, const QString &text, TFindOptions options);

// Replaces SearchOptions.SearchStr by ReplaceStr in every member of the
// current subset of the registry of RegType that holds it (after asking);
// false when it did not run.
bool RunSearchReplace();
// Replaces in the text members of the element shown in the element window.
void ReplaceInCurrentElement();
// Replaces in the title and component texts of the elements a browser
// lists, once per member, with a report; the changed elements go to
// BrowserSearchAndReplace.sub, the changed members to subset 1 of the text
// registry.
void BrowserSearchAndReplace(TBrowserWindow &browser);

class TMyReplaceDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMyReplaceDlg(QWidget *parent = nullptr);

    void FindBtnClick();
    // Replace (all false) or Replace all.
    void RunReplace(bool all);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void CollectReplaceTerms();

    QLineEdit *FindEdit, *ReplaceEdit;
    QPushButton *FindBtn, *ReplaceBtn, *ReplaceAllBtn, *Cancel;
};

// The dialog while it exists, else null.
TMyReplaceDlg *ReplaceDialog();
