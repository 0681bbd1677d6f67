#pragma once
// The display-at dialog: one check box per display state of a component's
// display-at (or play-at) mask, one bit per state.
#include <QDialog>
#include <cstdint>

class QCheckBox;
class QPushButton;

class TShowTimeDialog : public QDialog {
public:
    explicit TShowTimeDialog(QWidget *parent);

    QCheckBox *AtEditing, *AtDragging, *AtBrowsing, *QuestionBox, *AnswerBox, *PostGradeBox;
    QPushButton *OK, *Clear, *Cancel;
    uint8_t ShowTime = 0;

    void FormShow();
    void ClearClick();
    void OKClick();
};

// Edits Mask in the dialog captioned Caption ("Display at", "Play at") near
// the mouse; the mask as accepted (Mask itself after Cancel).
uint8_t EditDisplayAt(uint8_t Mask, const QString &Caption);
