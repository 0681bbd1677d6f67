#pragma once
// A one-line label whose text, when wider than the label, is shown with "…"
// in its middle instead of being cut at the label's edge; text() keeps the
// whole text.
#include <QLabel>

class TElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

    // The text as painted at the label's present width and font.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
