#pragma once
// An element window for the maps and thumbnails: its display area shows the
// number of the element last shown on a colour of its own, so pictures taken
// of it tell the elements apart; OnShow runs after each element is shown.
#include "core/Services.h"
#include "support/ServiceDoubles.h"

#include <QLabel>
#include <QVBoxLayout>
#include <functional>

class TPictureElementWindow : public TRecordingElementWindow {
public:
    TPictureElementWindow()
    {
        Form.resize(400, 300);
        auto *layout = new QVBoxLayout(&Form);
        layout->setContentsMargins(0, 0, 0, 0);
        Area = new QLabel(&Form);
        Area->setObjectName(QStringLiteral("ScrollBox1"));
        Area->setAlignment(Qt::AlignCenter);
        Area->setAutoFillBackground(true);
        QFont font = Area->font();
        font.setPointSize(40);
        Area->setFont(font);
        layout->addWidget(Area);
        auto *box = new QWidget(Area);
        box->setObjectName(QStringLiteral("PaintBox1"));
        box->resize(400, 300);
        box->lower();
        Owner = &Form;
        FOld = Services().SetElementWindow(this);
    }
    ~TPictureElementWindow() override
    {
        Services().SetElementWindow(FOld);
    }
    // The colour the display area shows an element on.
    static QColor ColourOf(int element) { return QColor::fromHsv((element * 47) % 360, 200, 230); }
    void NewElement(int element) override
    {
        TRecordingElementWindow::NewElement(element);
        Element = element;
        Caption = QStringLiteral("Element %1").arg(element);
        QPalette palette = Area->palette();
        palette.setColor(QPalette::Window, ColourOf(element));
        Area->setPalette(palette);
        Area->setText(QString::number(element));
        if (OnShow)
            OnShow(element);
    }

    QWidget Form;
    QLabel *Area;
    std::function<void(int)> OnShow;

private:
    TElementWindowServices *FOld;
};
