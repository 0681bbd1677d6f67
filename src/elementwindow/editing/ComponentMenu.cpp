// The component menu, the colours of the element and its components, and the
// painting of the element's canvas: background picture, border marks and the
// component-number view.
#include "elementwindow/ElWind.h"

#include "core/Fonts.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "database/Database.h"
#include "elementwindow/ElWindForm.h"
#include "elementwindow/editing/ComponentMenuRules.h"
#include "platform/IniFile.h"
#include "platform/widgets/PaintBox.h"
#include "registries/Registry.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>

// Prepares the menu for the current component without showing it; OpenComponentMenu and
// PopupComponentMenu show it only when this returns true. The component's state is gathered into
// facts first, and ComponentMenuItem then decides each item from these alone.
bool TElWind::ComponentMenuPopup()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c))
        return false;
    try {
        BringComponentToFront(c);
        TDatabase *db = Database();
        TComponentMenuFacts facts;
        facts.Type = ComponentData->GetType(c);
        facts.ElementShown = FTheElement != 0;
        facts.FontsExist = db && db->FontRegistry && db->FontRegistry->GetLastPosition() > 0;
        facts.Transparent = ComponentData->GetTransparent(c);
        // A stored colour of -1 means the component has no colour of its own.
        facts.DefaultColor = ComponentData->GetColor(c) == -1;
        facts.Answer = ComponentData->IsAnswer(c);
        facts.MCT = ComponentData->GetMCT(c);
        facts.ClickPlay = ComponentData->GetClickPlay(c);
        for (const QString &name : ComponentMenuItemNames()) {
            // Items are matched by object name, so a renamed action is skipped silently and keeps
            // its previous state.
            QAction *a = FForm->ComponentMenu->findChild<QAction *>(name);
            if (!a)
                continue;
            const TMenuItemState s = ComponentMenuItem(name, facts);
            a->setVisible(s.Visible);
            a->setEnabled(s.Enabled);
            if (a->isCheckable())
                a->setChecked(s.Checked);
            // An empty caption means the item keeps the text it has.
            if (!s.Caption.isEmpty())
                a->setText(s.Caption);
        }
        MICopyCutPasteClick();
        MITextsMenuClick();
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting up component pop-up menu"), e);
        return false;
    }
}

// X and Y are relative to ComponentArea. The pair 0, 0 stands for no given point, and the menu
// then opens at the component's own position from GetCors.
void TElWind::OpenComponentMenu(int CompNo, int X, int Y)
{
    try {
        if (Services().MainWindow().IsSimplified())
            return;
        if (!validComponent(CompNo))
            return;
        MakeCurrent(CompNo);
        TheCurrentComponent = uint8_t(CompNo);
        if (X == 0 && Y == 0) {
            int w = 0, h = 0;
            GetCors(CompNo, X, Y, w, h);
        }
        // QMenu::popup expects screen coordinates, hence the mapping from ComponentArea.
        if (ComponentMenuPopup())
            FForm->ComponentMenu->popup(FForm->ComponentArea->mapToGlobal(QPoint(X, Y)));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error opening component pop-up menu"), e);
    }
}

// Takes a point already in screen coordinates and sets TheCurrentComponent directly, without the
// MakeCurrent call that OpenComponentMenu makes.
void TElWind::PopupComponentMenu(int CompNo, const QPoint &GlobalPos)
{
    try {
        if (Services().MainWindow().IsSimplified() || !validComponent(CompNo))
            return;
        TheCurrentComponent = uint8_t(CompNo);
        if (ComponentMenuPopup())
            FForm->ComponentMenu->popup(GlobalPos);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error opening component pop-up menu"), e);
    }
}

void TElWind::MIAnswerClick()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c))
        return;
    if (ComponentData->IsAnswer(c))
        ComponentData->MakeQuestion(c);
    else
        ComponentData->MakeAnswer(c);
    // Read after the switch between question and answer, so the default for sounds takes the show
    // time that goes with the new role.
    if (ComponentData->GetType(c) == ctSound)
        if (TDatabase *db = Database())
            db->DefaultSoundDisplayAt = ComponentData->GetShowTime(c);
    SetModified(modTemplate | modSource);
}

// ---- Colours ----

int32_t TElWind::ScrollBoxColor() const
{
    // Both -1 and -16 as well as missing data give the standard face colour, so callers always get
    // a colour they can paint with.
    const TColor c = ComponentData ? ComponentData->ElementParameters.ElementColor() : -1;
    return c == -1 || c == -16 ? clBtnFace : c;
}

void TElWind::ChooseElementColor()
{
    if (!ComponentData)
        return;
    // Editors are saved before the dialog because SetElementColor ends by reloading the
    // components.
    SaveEditors();
    TColor color = ScrollBoxColor();
    if (Services().MainWindow().ExecuteColorDialog(color))
        SetElementColor(color);
}

void TElWind::SetElementColor(int32_t Value)
{
    if (!ComponentData)
        return;
    // The new value has to be stored first: UseElementParameters reads it back through
    // ScrollBoxColor to colour the window.
    ComponentData->ElementParameters.SetElementColor(Value);
    SetModified(ModifyFlags(modTemplate));
    UseElementParameters();
    ReloadComponents(true);
}

// Switches between no colour of its own and a fixed one. Turning it on copies the element's
// present background, so a later change of the element's colour no longer affects this component;
// turning it off also makes the component transparent.
void TElWind::MIDefaultColorClick()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c))
        return;
    if (ComponentData->GetColor(c) == -1) {
        ComponentData->SetColor(c, ScrollBoxColor());
    } else {
        ComponentData->SetColor(c, -1);
        SetTransparent(c, true);
    }
    ReloadComponentObject(c);
    SetModified(ModifyFlags(modTemplate));
}

void TElWind::SetTransparent(int CompNo, bool Transparent)
{
    if (!validComponent(CompNo) || ComponentData->GetTransparent(CompNo) == Transparent)
        return;
    // A transparent component has no colour of its own, so the stored one is dropped; making it
    // opaque again does not bring it back.
    if (Transparent) {
        ComponentData->SetColor(CompNo, -1);
        SetModified(ModifyFlags(modTemplate));
    }
    SetObjectTransparent(CompNo, Transparent);
    ComponentData->SetTransparent(CompNo, Transparent);
}

void TElWind::SetObjectTransparent(int CompNo, bool Value)
{
    QWidget *o = Object(CompNo);
    if (!o)
        return;
    switch (ComponentData->GetType(CompNo)) {
    case ctText:
    case ctSpell:
    case ctImage:
        // Qt's flag says the widget paints its own background, which is the opposite of
        // transparent. Types outside this list keep their widget unchanged.
        o->setAutoFillBackground(!Value);
        o->update();
        break;
    default:
        break;
    }
}

void TElWind::SetShapeBrush(int CompNo, TBrushStyle Style)
{
    if (!validComponent(CompNo))
        return;
    if (!IsShape(ComponentData->GetType(CompNo))) {
        ErrorMsg(QStringLiteral("Wrong element type"));
        return;
    }
    ComponentData->SetBrush(CompNo, Style);
    SetModified(ModifyFlags(modTemplate));
    UpdateShapeColors(CompNo);
}

// Brings the window in line with the stored parameters. The scroll box and the component area get
// the same palette so that no seam shows between them.
void TElWind::UseElementParameters()
{
    try {
        if (!ComponentData)
            return;
        QPalette palette = FForm->ScrollBox1->palette();
        palette.setColor(QPalette::Window, ColorToQColor(ScrollBoxColor()));
        FForm->ScrollBox1->setPalette(palette);
        FForm->ComponentArea->setPalette(palette);
        LoadBackground();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine element parameters"), e);
    }
}

// ---- The canvas ----

void TElWind::PaintBox1Paint(QImage &Canvas)
{
    try {
        QPainter painter(&Canvas);
        // The number view replaces the whole picture, so neither the background nor the marks are
        // painted under it.
        if (LabelsShown || Services().MainWindow().NumberButtonDown()) {
            PaintComponentLabels(painter);
            return;
        }
        // Painted from back to front: colour, picture, then marks. The colour also fills whatever
        // the picture does not cover.
        painter.fillRect(Canvas.rect(), ColorToQColor(ScrollBoxColor()));
        if (!BackgroundPicture.isNull())
            PaintBackground(painter, Canvas.size());
        PaintMarks(painter);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error painting element's canvas"), e);
    }
}

void TElWind::PaintBackground(QPainter &Painter, QSize Box)
{
    TBackgroundStyle style = ComponentData->ElementParameters.BackgroundStyle();
    const TBackgroundStyle stored = style;
    const QVector<QRect> placements = BackgroundPlacements(BackgroundPicture.size(), Box, style);
    // BackgroundPlacements can change the style it is given; a changed one is stored, so the next
    // painting starts from the style actually used.
    if (style != stored)
        ComponentData->ElementParameters.SetBackgroundStyle(style);
    for (const QRect &r : placements)
        Painter.drawImage(r, BackgroundPicture);
}

void TElWind::PaintMarks(QPainter &Painter)
{
    for (int i = 1; i <= ComponentNo(); ++i)
        PaintComponentMark(Painter, i);
}

void TElWind::PaintComponentMark(QPainter &Painter, int CompNo)
{
    // Components count from 1 and the array from 0. Only marks 1 to 4 are drawn; 0 means unmarked.
    const int mark = MarkedComponents[CompNo - 1];
    if (mark < 1 || mark > 4)
        return;
    if (mark == 3) {
        TDatabase *db = Database();
        // The borders of mark 3 can be switched off in the settings; without a database or
        // settings file they stay on.
        const bool on = !db || !db->INIFile ||
                        db->INIFile->ReadBool(QStringLiteral("Defaults"), QStringLiteral("Mark status borders"), true);
        QWidget *o = Object(CompNo);
        if (!on || !o || !o->isVisible())
            return;
    }
    int x = 0, y = 0, w = 0, h = 0;
    GetCors(CompNo, x, y, w, h);
    const QRect r = ComponentMarkRect(mark, x, y, w, h);
    const int d = ComponentMarkOffset(mark);
    // Saving and restoring the painter keeps one mark's pen and brush from leaking into the next,
    // since PaintMarks uses a single painter for all.
    Painter.save();
    switch (mark) {
    case 1:
    case 2: {
        const QColor c = mark == 1 ? QColor(Qt::red) : QColor(Qt::yellow);
        Painter.setPen(QPen(c, 4));
        Painter.setBrush(c);
        Painter.drawRoundedRect(r, d / 2.0, d / 2.0);
        break;
    }
    case 3:
        Painter.setPen(QPen(Qt::red, 3));
        Painter.setBrush(Qt::NoBrush);
        Painter.drawRect(r);
        break;
    default:
        Painter.setPen(QPen(QColor(0, 255, 0), 5));
        Painter.setBrush(Qt::NoBrush);
        Painter.drawRect(r);
        break;
    }
    Painter.restore();
}

void TElWind::MarkComponent(int CompNo, uint8_t Mark)
{
    if (CompNo < 1 || CompNo > MaxComponents)
        return;
    MarkedComponents[CompNo - 1] = Mark;
    // A mark already on the canvas cannot be taken off by drawing, so clearing repaints
    // everything, while setting one just draws over the present picture.
    if (Mark == 0) {
        FForm->PaintBox1->Invalidate();
        return;
    }
    {
        // The inner block ends the painter before the update, because an image should not be
        // painted by two painters at once.
        QPainter painter(&FForm->PaintBox1->Canvas());
        PaintComponentMark(painter, CompNo);
    }
    FForm->PaintBox1->update();
}

void TElWind::PaintComponentLabels(QPainter &Painter)
{
    Painter.fillRect(Painter.window(), Qt::white);
    const int cw = AverageCharWidth, lh = LineHeight;
    struct TLabel {
        QPoint At;
        QString Text;
    };
    QVector<TLabel> names, types, numbers;
    for (int i = 1; i <= ComponentNo(); ++i) {
        int x = 0, y = 0, w = 0, h = 0;
        GetCors(i, x, y, w, h);
        // The labels hang from a point a third into the component: at 30, 60 with size 90 by 120
        // that is 60, 100. The number sits there, the type one line lower and the name two lines
        // lower.
        const QPoint p(x + w / 3, y + h / 3);
        QString name = ComponentData->GetRegisteredName(i);
        if (name.size() > 20)
            name = name.left(20) + QStringLiteral("..");
        names << TLabel{QPoint(p.x() + cw, p.y() + 2 * lh),
                        name + QStringLiteral(" (") + QString::number(ComponentData->GetComponentItem(i)) + u')'};
        types << TLabel{QPoint(p.x(), p.y() + lh), ComponentTypeName(ComponentData->GetType(i))};
        const TMCT mct = ComponentData->GetMCT(i);
        numbers << TLabel{QPoint(p.x() - cw, p.y()), QStringLiteral(" ") + QString::number(i)
                                                       + (mct == mctWrong     ? QStringLiteral(" W")
                                                          : mct == mctCorrect ? QStringLiteral(" C")
                                                                              : QString())};
    }
    auto paint = [&Painter](const QVector<TLabel> &labels, const QColor &pen, const QColor &text, int size, bool bold,
                            QPoint corner) {
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(size);
        font.setBold(bold);
        Painter.setFont(font);
        for (const TLabel &l : labels) {
            Painter.setPen(pen);
            Painter.setBrush(Qt::white);
            Painter.drawRect(QRect(l.At - QPoint(2, 2), l.At + corner));
            Painter.setPen(text);
            Painter.drawText(QRect(l.At, l.At + corner), Qt::AlignLeft | Qt::AlignTop, l.Text);
        }
    };
    // Painted kind by kind, so where boxes overlap, the white ground of the later one covers the
    // earlier and the numbers stay on top.
    paint(names, Qt::blue, Qt::blue, 8, false, QPoint(180, 17));
    paint(types, QColor(128, 0, 0), QColor(128, 0, 0), 8, false, QPoint(80, 18));
    paint(numbers, QColor(0, 0, 128), Qt::black, 9, true, QPoint(50, 19));
}

// Calls are meant to alternate: showing keeps the caption for hiding to put back, and showing
// twice would keep the one that already has the number in front.
void TElWind::ShowLabels(bool Show)
{
    try {
        // Set before the repaint at the end, because PaintBox1Paint picks the view by this field.
        LabelsShown = Show;
        if (Show) {
            for (int i = 1; i <= ComponentNo(); ++i) {
                // Editing ends before the object is hidden, so no component stays in an editing
                // state behind the labels.
                SetState(i, stDisplay);
                if (QWidget *o = Object(i))
                    o->hide();
            }
            HideShadow();
            CaptionBeforeLabels = WindowCaption();
            SetWindowCaption(QString::number(FTheElement) + QStringLiteral(": ") + CaptionBeforeLabels);
        } else {
            for (int i = 1; i <= ComponentNo(); ++i)
                SetState(i, ElementState);
            SetComponentDisplayState();
            if (validComponent(TheCurrentComponent))
                MakeCurrent(TheCurrentComponent);
            SetWindowCaption(CaptionBeforeLabels);
        }
        FForm->PaintBox1->Invalidate();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot process label status"), e);
    }
}
