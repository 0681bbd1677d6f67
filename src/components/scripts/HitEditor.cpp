/*
 * Lets the user click an area on a picture and turns it into coordinate text, or turns such text
 * back into an area. A press on Image1 passes through eventFilter and Image1MouseDown into Area,
 * from which ShowCoordinates fills Memo1 and redraw paints the outline. CloneClick goes the other
 * way, from Memo1 into Area. Every repaint starts from the untouched FPicture, so an old outline
 * never has to be erased.
 */
#include "components/scripts/HitEditor.h"

#include "platform/widgets/NamedWidget.h"
#include "core/Messages.h"
#include "platform/widgets/ModalPresenter.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

THitEditor::THitEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HitEditor"));
    setWindowTitle(QStringLiteral("Hit-Area Editor"));
    setFont(QApplication::font());
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFixedHeight(Memo1->fontMetrics().height() + 12);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Label1 = new QLabel(QStringLiteral("Instructions: (1) Choose the editing mode: DragMatch or HitTest, (2) define an "
                                       "area by clicking points, (3) click Copy to copy the coordinates to the "
                                       "clipboard, (4) Close the dialog and (5) paste the coordinates in "
                                       "ScriptEditor."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A QLabel has no click signal, so its mouse presses are caught in eventFilter.
    Image1->installEventFilter(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(Image1);
    // The label keeps the size that redraw gives it, and a larger picture scrolls.
    scroll->setWidgetResizable(false);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // HitTest comes first and so becomes the current item, in step with the initial etHitTest of
    // Area. The change signal is connected further down, so filling the list does not run
    // ComboBox1Change.
    ComboBox1->addItems({QStringLiteral("HitTest"), QStringLiteral("DragMatch")});
    ComboBox1->setToolTip(QStringLiteral("Choose the script command for which hit area is being defined"));
    ColorPanel = new QLabel(this);
    ColorPanel->setObjectName(QStringLiteral("ColorPanel"));
    ColorPanel->setToolTip(QStringLiteral("Color of the hit area border xored with the image"));
    ColorPanel->setFixedSize(24, 24);
    ColorPanel->setAutoFillBackground(true);
    Color = NamedButton(this, "Color", QStringLiteral("C&olor"), QStringLiteral("Change the color of the hit area polygon"));
    Clone = NamedButton(this, "Clone", QStringLiteral("C&lone"), QStringLiteral("Convert coordinates into a hit area"));
    Copy = NamedButton(this, "Copy", QStringLiteral("Co&py"), QStringLiteral("Copy the hit area coordinates to the clipboard"));
    Paste = NamedButton(this, "Paste", QStringLiteral("&Paste"),
                       QStringLiteral("Paste the coordinates from the clipboard (e.g. as taken from an edited script "
                                      "command)"));
    Clear = NamedButton(this, "Clear", QStringLiteral("Clea&r"), QStringLiteral("Clear the hit area"));
    Close_ = NamedButton(this, "Close_", QStringLiteral("&Close"), QStringLiteral("Close the hit area editor"));
    Help = NamedButton(this, "Help", QStringLiteral("&Help"), QString());

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ComboBox1);
    buttons->addWidget(ColorPanel);
    for (QPushButton *b : {Color, Clone, Copy, Paste, Clear, Close_, Help})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addWidget(Label1);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);

    connect(ComboBox1, &QComboBox::currentTextChanged, this, &THitEditor::ComboBox1Change);
    connect(Color, &QPushButton::clicked, this, &THitEditor::ColorClick);
    connect(Clone, &QPushButton::clicked, this, &THitEditor::CloneClick);
    connect(Copy, &QPushButton::clicked, this, &THitEditor::CopyClick);
    connect(Paste, &QPushButton::clicked, this, &THitEditor::PasteClick);
    connect(Clear, &QPushButton::clicked, this, &THitEditor::ClearHitArea);
    connect(Close_, &QPushButton::clicked, this, &QDialog::reject);

    QPalette pal = ColorPanel->palette();
    pal.setColor(QPalette::Window, PenColor);
    ColorPanel->setPalette(pal);
    resize(640, 520);
}

void THitEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Setting the count to 0 is enough to empty the area, as entries of HitArea beyond Points are
    // not read.
    Area.Points = 0;
}

void THitEditor::SetPicture(const QImage &picture)
{
    // Gives 32-bit pixels without alpha for the raster operation in DrawnPicture to work on.
    FPicture = picture.convertToFormat(QImage::Format_RGB32);
    redraw();
}

// The position is relative to the label, whose top left corner is that of the picture, so
// scrolling needs no correction. Any mouse button sets a point.
bool THitEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonPress) {
        Image1MouseDown(static_cast<QMouseEvent *>(event)->position().toPoint());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void THitEditor::Image1MouseDown(QPoint p)
{
    if (!Area.AddPoint(p))
        return;
    ShowCoordinates();
    redraw();
}

void THitEditor::ShowCoordinates()
{
    Memo1->setPlainText(Area.CoordinateText());
}

void THitEditor::ComboBox1Change()
{
    // Points cannot carry over between the modes: four points are two rectangles in DragMatch but
    // the corners of one outline in HitTest.
    ClearHitArea();
    Area.EditorType = ComboBox1->currentText() == QLatin1String("DragMatch") ? etDragMatch : etHitTest;
}

void THitEditor::ColorClick()
{
    QColorDialog dialog(PenColor, this);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    if (ShowModal(&dialog) != QDialog::Accepted)
        return;
    PenColor = dialog.currentColor();
    QPalette pal = ColorPanel->palette();
    pal.setColor(QPalette::Window, PenColor);
    ColorPanel->setPalette(pal);
    redraw();
}

// Reads the text by the rules of the mode chosen in ComboBox1. When that fails, area and text both
// stay as they were; otherwise the text is rewritten in the form Area gives it.
void THitEditor::CloneClick()
{
    if (!Area.Clone(Memo1->toPlainText())) {
        ErrorMsg(QStringLiteral("Cannot close coordinate string"));
        return;
    }
    ShowCoordinates();
    redraw();
}

void THitEditor::CopyClick()
{
    // Takes the text of the memo, not of Area, so changes typed by hand are copied even if they
    // were not cloned.
    QApplication::clipboard()->setText(Memo1->toPlainText());
}

// Only fills the memo; the area follows when Clone is pressed.
void THitEditor::PasteClick()
{
    const QString text = QApplication::clipboard()->text();
    if (!text.isEmpty())
        Memo1->setPlainText(text);
}

void THitEditor::ClearHitArea()
{
    Area.Clear();
    Memo1->clear();
    redraw();
}

QImage THitEditor::DrawnPicture() const
{
    // The copy shares its pixels with FPicture until the painter starts, which detaches it, so
    // FPicture stays clean.
    QImage image = FPicture;
    if (image.isNull() || Area.Points < 2)
        return image;
    QPainter p(&image);
    // Each pixel becomes the inverted pen colour xored with the picture. Teal (0,128,128) inverts
    // to (255,127,127), which gives teal on white and (255,127,127) on black.
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    p.setPen(QPen(PenColor, 4));
    if (Area.EditorType == etDragMatch) {
        // Points are taken in pairs: with five points two rectangles are drawn, and the fifth
        // waits for its opposite corner. Corners may be clicked in any order, hence normalized.
        for (int i = 0; i + 1 < Area.Points; i += 2)
            p.drawRect(QRect(Area.HitArea[i], Area.HitArea[i + 1]).normalized());
    } else {
        // Drawing an edge a second time would xor it away, so this relies on HullEdges listing
        // each edge once.
        for (const auto &[a, b] : Area.HullEdges())
            p.drawLine(Area.HitArea[a], Area.HitArea[b]);
    }
    return image;
}

void THitEditor::redraw()
{
    const QImage drawn = DrawnPicture();
    Image1->setPixmap(QPixmap::fromImage(drawn));
    // Needed because the scroll area does not resize the label itself.
    Image1->resize(drawn.size());
}

void ShowHitEditor(const QImage &picture, QWidget *owner)
{
    THitEditor editor(owner);
    editor.SetPicture(picture);
    ShowModal(&editor);
}
