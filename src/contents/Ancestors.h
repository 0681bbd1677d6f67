#pragma once
// The ancestors window: the path from the root of the knowledge tree down to
// one element (by default the element window's), one ancestor per line,
// indented four dots per level, followed by a line for the element's first
// child. Clicking a line shows that ancestor in the element window.
#include <QList>
#include <QString>
#include <QWidget>

class QListWidget;
class TDatabase;

struct TAncestorLine {
    QString Text;
    int Element = 0;
};
// The lines of the element's path; false when a member lies deeper than the
// indentation can show (the lines up to there are kept).
bool AncestorLines(TDatabase &db, int element, QList<TAncestorLine> &lines);

// While true, the element window shows the path of every element it displays.
extern bool AncestorsFollowElement;

class TAncestors : public QWidget {
    Q_OBJECT
public:
    TAncestors();
    ~TAncestors() override;

    QListWidget *ListBox1 = nullptr;
    int DisplayedElement = 0;

    void ShowAncestors(int element, bool focus);
    void RefreshAncestors();
    void ClearAncestors() { ShowAncestors(0, false); }
    int SelectedLineElement() const;
    void SelectedAncestor();
    void SetListFont(const QFont &font);
    // A click and a double click on the selected line.
    void LineClick();
    void LineDoubleClick();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
};

// The ancestors window (null while there is none).
TAncestors *AncestorsWindow();
