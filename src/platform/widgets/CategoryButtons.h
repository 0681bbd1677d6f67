#pragma once
// A grid of buttons in categories: each category a coloured band with its
// caption drawn upright down its left edge and a plus/minus box that
// collapses it, its buttons flowing from left to right. Every button has a
// fixed size and carries its name as its object name.
#include <QColor>
#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

class QPushButton;
class QToolButton;
class QVBoxLayout;

// The caption of a button of the grid as it is drawn: a caption wider than
// the button is cut and ends with an ellipsis (its text stays whole).
QString ShownButtonText(const QPushButton *button);

class TCategoryButtons : public QWidget {
    Q_OBJECT
public:
    explicit TCategoryButtons(QWidget *parent = nullptr);

    // The size of every button (138 x 20 unless set).
    QSize ButtonSize{138, 20};
    // The regular and the selected button colour.
    QColor ButtonColor{Qt::white};
    QColor SelectedButtonColor{255, 132, 132};

    // A new last category; its index from 0.
    int AddCategory(const QString &caption, const QColor &colour);
    // A new last button of the category, named name.
    QPushButton *AddButton(int category, const QString &name);
    int CategoryCount() const { return int(FCategories.size()); }
    QPushButton *Button(int category, int index) const;
    int ButtonCount(int category) const;
    void SetCollapsed(int category, bool collapsed);
    bool Collapsed(int category) const;
    // The button last clicked (drawn in the selected colour).
    QPushButton *Selected() const { return FSelected; }

signals:
    void ButtonClicked(QPushButton *button);
    void CategoryCollapsed(int category);
    // The mouse moved over a button.
    void ButtonHovered(QPushButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Category {
        QString Caption;
        QColor Colour;
        QWidget *Band = nullptr;
        QToolButton *Toggle = nullptr;
        QWidget *Body = nullptr;
        QList<QPushButton *> Buttons;
    };
    void paintButton(QPushButton *button, bool selected);
    QList<Category> FCategories;
    QVBoxLayout *FLayout;
    QPushButton *FSelected = nullptr;
};
