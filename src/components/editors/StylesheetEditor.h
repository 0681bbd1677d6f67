#pragma once
// The stylesheet editor: edits one class of a stylesheet file at a time
// through a sample text and writes the class back into the file. The rules
// (finding a class block, reading its properties, the block written back)
// are free functions that tests call directly.
#include "core/Fonts.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The twelve styles the editor offers, in the combo box's order.
const QStringList &StyleNames();
// ".Cloze" for "Cloze"; "BODY" for "Text".
QString StyleSelector(const QString &style);

// The text from the first occurrence of Selector (any case) through the next
// "}"; empty when there is none.
QString GetClassBlock(const QString &CSS, const QString &Selector);
// Cuts property Name (through its ";", else through the next "}") out of
// Block and returns its value in upper case; empty when absent.
QString GetCSSProperty(QString &Block, const QString &Name);

// What the sample shows of a class.
struct TStyleSample {
    TColor Background = clWhite;
    TColor FontColor = clBlack;
    // The sample's font size: the class's points x 0.7.
    int Size = 0;
    bool Bold = false;
    bool Italic = false;
    QString Family;
};
// The sample of a class block of style (an empty block gives the defaults).
TStyleSample SampleFromBlock(const QString &Block, const QString &style);
// The class block written for the sample under selector; throws
// std::range_error for a size over 255 points.
QString StyleBlock(const QString &selector, const TStyleSample &sample);
// The text of a stylesheet with the class of selector replaced by (or, when
// missing, followed by) block; and without it.
QString ReplaceClass(const QString &CSS, const QString &selector, const QString &block);
QString DeleteClass(const QString &CSS, const QString &selector);

class TStylesheetEditor : public QDialog {
public:
    // The editor of the stylesheet of style member Posit (0: the default
    // stylesheet), with style TheStyle chosen first when it is one.
    TStylesheetEditor(QWidget *parent, int Posit, const QString &TheStyle);

    QComboBox *ComboBox1;
    QPushButton *QuestionFontButton, *Color, *FontColor, *View, *Edit, *OK, *Default, *CloseBtn;
    QPlainTextEdit *Sample;
    QLabel *MemberName, *StyleFilename;

    QString PName;
    int ThePosit = 0;
    QString TheFile;
    QString TheStyle;
    TStyleSample Shown;

    void ComboBox1Change();
    void LoadStyle();
    void ShowStyle(const QString &Block);
    // Writes the class of the sample into the file.
    void WriteStyle();
    void DeleteStyle();
    void QuestionFontButtonClick();
    void ColorClick();
    void FontColorClick();
    void OKClick();

private:
    // The colour dialog on color; a chosen colour is shown and written.
    void ChooseColor(TColor &color);
    void ApplySample();
    QString Style() const;
    void WriteFile(const QString &text);
};

// Opens the editor modally on style member Posit with StyleName chosen;
// afterwards the element window shows its element again.
void EditStyleSheet(int &Posit, const QString &StyleName);
