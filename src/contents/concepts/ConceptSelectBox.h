#pragma once
// The concept selection box: a small modal drop-down below a concept field
// that lists up to 30 concept names containing the typed text, with the
// match highlighted; from the element window it also acts on the highlighted
// concept (view its root or hook, make it the default, link or move the
// displayed element to it).
#include <QDialog>
#include <QStringList>
#include <functional>

class QLineEdit;
class QToolButton;
class QWidget;
class TConceptRegistry;
class TPaintBox;

enum TBoxParent : uint8_t { pElWind, pWebImport };

// At most this many names are listed.
inline constexpr int MaxConceptMatches = 30;

// The names among names whose case keys (platform/WordCase.h) contain filter
// (itself case keys), at most 30, sorted by their keys and each once; stop()
// is asked before each name and ends the search.
QStringList FindConceptNames(const QString &filter, int count, const std::function<QString(int)> &nameAt,
                             const std::function<bool()> &stop = {});

// A line of the list: the name, cut when the match starts after position 40
// (it then loses its first position - 20 characters and gets "..." in front);
// matchStart receives the match's 0-based index in the line (-1 none).
QString ConceptLineText(const QString &name, const QString &filter, int &matchStart);

// The highlighted line kept in range: none without names, 0 (Up from the
// first) becomes the last line, beyond the last becomes the first.
int KeepSelectedInRange(int selected, int count);

class TConceptSelectBox : public QDialog {
    Q_OBJECT
public:
    TConceptSelectBox(TBoxParent parentKind, QWidget *conceptEdit, QWidget *owner = nullptr);
    ~TConceptSelectBox() override;

    QLineEdit *Edit1;
    TPaintBox *PaintBox1;
    QWidget *ToolBar1;
    QToolButton *ViewBtn, *TransferBtn, *LinkConcept, *AnchorBtn, *HookBtn, *CloseBtn;
    int TextH = 0;
    int Selected = 0;
    QStringList FoundTexts;
    TBoxParent TheParent;
    QString ConceptStr;
    int ConceptNo = 0;

    // The registry position of the highlighted name (ConceptStr becomes the
    // name); 0 when no member has exactly that name.
    int SelectedConcept();
    void Edit1Change();
    void PaintList();
    void Choose();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fitHeight();
    QString FFilter;
    QWidget *FConceptEdit;
};

// The box below the caller's concept field, modal; the chosen concept's
// position (0: none) and name.
struct TConceptChoice {
    int ConceptNo = 0;
    QString ConceptStr;
};
TConceptChoice ShowConceptBox(TBoxParent parentKind, QWidget *conceptEdit);
// The open box (null when none).
TConceptSelectBox *ConceptSelectBox();
