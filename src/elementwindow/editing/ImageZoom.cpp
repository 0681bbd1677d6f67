// Image display in the element window: stretch modes, the trim of a picture
// (its margins in percent, stored in units of 0.4 %), nested zooms and the
// zoom mode.
#include "elementwindow/ElWind.h"

#include "components/images/Image.h"
#include "components/images/ImageFormats.h"
#include "components/images/ImageGeometry.h"
#include "components/scripts/HitEditor.h"
#include "components/templates/ComponentTexts.h"
#include "core/Messages.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "database/Database.h"
#include "registries/media/ImageRegistry.h"
#include "elementwindow/ElWindForm.h"
#include "elementwindow/editing/TextRules.h"
#include "platform/Rounding.h"

#include <QAction>
#include <QDateTime>
#include <QMenu>
#include <QLabel>
#include <QPainter>
#include <algorithm>

namespace {

// One unit is 0.4 %, so 40 % becomes 100 and 100 % becomes 250. The result must fit a byte, so the
// percentage has to be limited before it gets here, as SetTrimPercent does.
uint8_t trimUnits(double percent) { return uint8_t(Round(percent * 2.5)); }

// The size at which an image object draws its picture.
QSize drawnSize(const TImage *image)
{
    if (!image)
        return {};
    int controlHeight = 0, controlWidth = 0, pictureHeight = 0, pictureWidth = 0;
    // GetImageSizes fills height before width in each pair, whereas QSize takes the width first.
    // The control's own size is not used here.
    GetImageSizes(image, controlHeight, controlWidth, pictureHeight, pictureWidth);
    return {pictureWidth, pictureHeight};
}

// The area being selected on a picture: a yellow frame of the picture's pen
// width over the picture, inverting what it covers.
class TAreaBand : public QWidget {
public:
    explicit TAreaBand(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("AreaBand"));
        // Mouse events pass through the band to the image beneath it, so the band never becomes
        // the target of the drag that draws it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    int Pen = 1;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::yellow, Pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        // The pen is centred on the line, so the rectangle is inset by half of it to keep the
        // stroke inside the widget. An odd pen needs one pixel more at the right and bottom: with
        // Pen 3 and a width of 20, the line runs from 1 to 18 and the stroke covers pixels 0 to
        // 19.
        const int half = Pen / 2;
        painter.drawRect(rect().adjusted(half, half, -half - (Pen % 2 ? 1 : 0), -half - (Pen % 2 ? 1 : 0)));
    }
};

} // namespace

// Asking for the mode of anything but an image reports an error and yields stNormal, so callers
// check the component type first.
TStretch TElWind::GetStretch(int CompNo)
{
    if (!validComponent(CompNo) || ComponentData->GetType(CompNo) != ctImage) {
        ErrorMsg(QStringLiteral("GetStretch called on non-image object"));
        return stNormal;
    }
    return ComponentData->GetStretch(CompNo);
}

// The mode goes both to the stored component and to the live image object, so the two agree before
// the reload. A component that is not an image is skipped silently, unlike in GetStretch.
void TElWind::SetStretch(int CompNo, TStretch Stretch)
{
    try {
        if (!validComponent(CompNo) || ComponentData->GetType(CompNo) != ctImage)
            return;
        ComponentData->SetStretch(CompNo, Stretch);
        SetImageStretchMode(qobject_cast<TImage *>(Object(CompNo)), Stretch);
        SetModified(ModifyFlags(modSource));
        ReloadComponentObject(CompNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set the stretch attribute"), e);
    }
}

void TElWind::MISwitchStretchClick()
{
    const int c = GetFirstComponent(TheCurrentComponent, {ctImage});
    if (c == 0)
        return;
    const TStretch s = ComponentData->GetStretch(c);
    // Each click moves one step round the cycle normal, proportional, fill and back to normal.
    SetStretch(c, s == stNormal ? stProportional : s == stFill ? stNormal : stFill);
}

// All four values are positions measured from the left or top edge: Right = 80 means that the
// visible part ends at 80 % of the width, not that 80 % is cut off. Four zeros stand for an
// untrimmed picture. On failure the outputs stay as they were.
bool TElWind::GetTrimPercent(int CompNo, double &Left, double &Top, double &Right, double &Bottom)
{
    if (!validComponent(CompNo) || ComponentData->GetType(CompNo) != ctImage) {
        ErrorMsg(QStringLiteral("No trim on non-image components"));
        return false;
    }
    int l = 0, t = 0, r = 0, b = 0;
    ComponentData->GetTrim(CompNo, l, t, r, b);
    Left = l / 2.5;
    Top = t / 2.5;
    Right = r / 2.5;
    Bottom = b / 2.5;
    return true;
}

void TElWind::SetTrimPercent(int CompNo, double Left, double Top, double Right, double Bottom)
{
    if (!validComponent(CompNo) || ComponentData->GetType(CompNo) != ctImage)
        return;
    // Left and Top are held to 0..99 and Right and Bottom to at most 100. A negative value means
    // the outer edge on its side, so Left = -5 becomes 0 but Right = -5 becomes 100.
    auto limit = [](double v, double negative, double most) { return v < 0 ? negative : std::min(v, most); };
    ComponentData->SetTrim(CompNo, trimUnits(limit(Left, 0, 99)), trimUnits(limit(Top, 0, 99)),
                           trimUnits(limit(Right, 100, 100)), trimUnits(limit(Bottom, 100, 100)));
    SetModified(ModifyFlags(modSource));
}

// A trim of 0, 0, 100, 100 counts as set although it shows the whole picture; ZoomMode relies on
// this. The type is checked first because GetTrimPercent would report an error for other
// components.
bool TElWind::TrimSet(int CompNo)
{
    double l = 0, t = 0, r = 0, b = 0;
    if (!validComponent(CompNo) || ComponentData->GetType(CompNo) != ctImage)
        return false;
    GetTrimPercent(CompNo, l, t, r, b);
    return l + t + r + b > 0.00001;
}

// L, T, R and B are percentages of the part now visible, which is how zooms nest. With a trim from
// 20 to 60 across, L = 25 and R = 75 give 20 + 40 * 0.25 = 30 and 20 + 40 * 0.75 = 50. The caller
// reloads the image.
void TElWind::TrimWithin(int CompNo, double L, double T, double R, double B)
{
    double left = 0, top = 0, right = 0, bottom = 0;
    if (!GetTrimPercent(CompNo, left, top, right, bottom))
        return;
    // Four zeros mean the whole picture, so the far edges become 100. Otherwise the visible span
    // would be zero and every new margin would come out as 0.
    if (left + top + right + bottom <= 0.00001) {
        right = 100;
        bottom = 100;
    }
    SetTrimPercent(CompNo, left + (right - left) * L / 100, top + (bottom - top) * T / 100,
                   left + (right - left) * R / 100, top + (bottom - top) * B / 100);
}

void TElWind::ClearImageSelection()
{
    SelectedImage = 0;
    TrimmedX = 0;
    TrimmedY = 0;
    // -1000 marks that no area has been started, since 0 is an ordinary coordinate. The Ctrl-drag
    // corner above uses 0, 0 as its own mark for unset.
    SelStartX = SelStartY = SelLastX = SelLastY = -1000;
}

// Returns true only when a trim was there and has been removed. Zoom mode ends too, because
// clearing the selection zeroes SelectedImage; a caller that wants to stay in the mode must start
// it again.
bool TElWind::Unzoom(int CompNo)
{
    try {
        if (!TrimSet(CompNo))
            return false;
        ClearImageSelection();
        ComponentData->SetTrim(CompNo, 0, 0, 0, 0);
        SetModified(ModifyFlags(modSource));
        if (QWidget *o = Object(CompNo))
            o->unsetCursor();
        MarkComponent(CompNo, 0);
        ReloadComponentObject(CompNo);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot unzoom an image"), e);
        return false;
    }
}

void TElWind::ZoomMode()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c) || ComponentData->GetType(c) != ctImage)
        return;
    if (ComponentData->GetStretch(c) == stNormal)
        SetStretch(c, stProportional);
    SetState(c, stDisplay);
    ClearImageSelection();
    // An untrimmed picture gets an explicit full trim, so that TrimSet holds during zoom mode.
    // UnzoomWholePictures turns such trims back into zeros.
    if (!TrimSet(c))
        SetTrimPercent(c, 0, 0, 100, 100);
    if (QWidget *o = Object(c)) {
        o->setToolTip(QString());
        o->setCursor(Qt::CrossCursor);
    }
    // This must follow ClearImageSelection, which zeroes SelectedImage. From here on the mouse
    // handlers accept events for this component only.
    SelectedImage = uint8_t(c);
    MarkComponent(c, 4);
}

// Returns true when the press is used up by zoom mode. The middle button zooms in at the point, or
// out with Shift; the left button starts an area, a Ctrl-drag zoom or a Shift-drag pan. Presses
// with Alt are left to the caller.
bool TElWind::ImageMouseDown(int CompNo, int Button, int Modifiers, int X, int Y)
{
    if (CompNo == 0 || CompNo != SelectedImage || !validComponent(CompNo))
        return false;
    const Qt::KeyboardModifiers mods(Modifiers);
    if (mods & Qt::AltModifier)
        return false;
    auto *o = qobject_cast<TImage *>(Object(CompNo));
    if (!o)
        return false;
    if (Button == Qt::MiddleButton) {
        if (mods & Qt::ShiftModifier) {
            double l = 0, t = 0, r = 0, b = 0;
            GetTrimPercent(CompNo, l, t, r, b);
            WidenZoomMargins(l, t, r, b);
            if (AnyMarginSet(l, t, r, b)) {
                SetTrimPercent(CompNo, l, t, r, b);
                ReloadComponentObject(CompNo);
            } else {
                // With no margin left, the trim is removed and zoom mode begins afresh. Unzoom has
                // cleared SelectedImage by then, and ZoomMode works on TheCurrentComponent, so
                // that must be set in between.
                Unzoom(CompNo);
                TheCurrentComponent = uint8_t(CompNo);
                ZoomMode();
            }
        } else {
            const QSize drawn = drawnSize(o);
            double l = 0, t = 0, r = 0, b = 0;
            // The bottom margin is the last argument, after all the sizes. The results are
            // relative to the visible part, hence TrimWithin and not SetTrimPercent.
            ZoomMarginsAtPoint(l, t, r, X, Y, drawn.width(), drawn.height(), o->width(), o->height(), b);
            TrimWithin(CompNo, l, t, r, b);
            ReloadComponentObject(CompNo);
        }
        return true;
    }
    if (Button != Qt::LeftButton)
        return false;
    if (mods & Qt::ControlModifier) {
        // A corner that is already pending is kept; only an unset one, 0, 0, is taken from this
        // press.
        if (TrimmedX == 0 && TrimmedY == 0) {
            TrimmedX = X;
            TrimmedY = Y;
        }
        return true;
    }
    if (mods & Qt::ShiftModifier) {
        StartDragging(o, X, Y);
        return true;
    }
    SelStartX = X;
    SelStartY = Y;
    SelLastX = SelLastY = -1000;
    return true;
}

void TElWind::ImageMouseMove(int CompNo, int Buttons, int Modifiers, int X, int Y)
{
    if (CompNo == 0 || CompNo != SelectedImage || !validComponent(CompNo) || !(Buttons & Qt::LeftButton))
        return;
    auto *o = qobject_cast<TImage *>(Object(CompNo));
    if (!o)
        return;
    const Qt::KeyboardModifiers mods(Modifiers);
    const QSize drawn = drawnSize(o);
    if (mods & Qt::ControlModifier) {
        // The zoom waits until the pointer is at least 15 pixels from the corner on one axis. From
        // 100, 100 a move to 110, 112 does nothing, while 110, 120 zooms.
        if ((TrimmedX == 0 && TrimmedY == 0) || (std::abs(X - TrimmedX) < 15 && std::abs(Y - TrimmedY) < 15))
            return;
        double l = 0, t = 0, r = 0, b = 0;
        ZoomMarginsFromDrag(X, Y, TrimmedX, TrimmedY, drawn.width(), drawn.height(), l, t, r, b);
        // Clearing the corner limits a Ctrl-drag to one zoom per press, as further moves find no
        // corner.
        TrimmedX = TrimmedY = 0;
        TrimWithin(CompNo, l, t, r, b);
        ReloadComponentObject(CompNo);
        MarkComponent(CompNo, 4);
        return;
    }
    if (mods & Qt::ShiftModifier) {
        if (DraggingImage())
            DragImage(o, X, Y);
        return;
    }
    // Without a press that started an area on this image, a move draws nothing.
    if (SelStartX == -1000)
        return;
    const qint64 now = MarqueeClock ? MarqueeClock() : QDateTime::currentMSecsSinceEpoch();
    const bool draw = now - LastMarqueeUpdate > 8;
    LastMarqueeUpdate = now;
    if (!draw)
        return;
    // Positions cannot be turned into percentages of a picture with no drawn size. Unzoom also
    // clears SelectedImage, so the remaining moves of this drag are ignored.
    if (drawn.width() <= 0 || drawn.height() <= 0) {
        ErrorMsg(QStringLiteral("Picture zoomed too closely. No area can be selected"));
        Unzoom(CompNo);
        return;
    }
    auto *band = static_cast<TAreaBand *>(FImageBand.data());
    if (!band) {
        band = new TAreaBand(o);
        FImageBand = band;
    }
    // The one band is reused and moves to whichever image is being zoomed. Qt hides a widget when
    // its parent changes, so show must come afterwards.
    band->setParent(o);
    ImagePenWidth(o, band->Pen);
    band->setGeometry(QRect(QPoint(SelStartX, SelStartY), QPoint(X, Y)).normalized());
    band->show();
    band->raise();
    SelLastX = X;
    SelLastY = Y;
}

void TElWind::ImageMouseUp(int CompNo, int Button, int Modifiers, int X, int Y)
{
    const Qt::KeyboardModifiers mods(Modifiers);
    const bool mine = CompNo != 0 && CompNo == SelectedImage && validComponent(CompNo);
    // Any release ends a pending Ctrl-drag and hides the band, even one over another component.
    TrimmedX = TrimmedY = 0;
    if (FImageBand)
        FImageBand->hide();
    if (DraggingImage()) {
        // The drag belongs to the image in zoom mode: its moving copy goes,
        // and a release of the Shift-drag over it pans the picture.
        auto *dragged = validComponent(SelectedImage) ? qobject_cast<TImage *>(Object(SelectedImage)) : nullptr;
        // The zoomed image object is gone, so there is nothing to pan and the drag is simply
        // dropped.
        if (!dragged) {
            CancelDragging();
            return;
        }
        const int pictureWidth = dragged->Picture().width(), pictureHeight = dragged->Picture().height();
        double dx = 0, dy = 0;
        EndDragging(dragged, X, Y, dx, dy);
        // The drag ends in any case, but the trim moves only if the left button is released over
        // the zoomed image with Shift still held and neither Alt nor Ctrl.
        const bool pan = mine && Button == Qt::LeftButton && (mods & Qt::ShiftModifier)
                         && !(mods & (Qt::AltModifier | Qt::ControlModifier));
        if (pan) {
            double l = 0, t = 0, r = 0, b = 0;
            GetTrimPercent(CompNo, l, t, r, b);
            PanTrim(l, r, dx, pictureWidth);
            PanTrim(t, b, dy, pictureHeight);
            SetTrimPercent(CompNo, l, t, r, b);
        }
        // The picture shows again (in its new place), still in zoom mode.
        ReloadComponentObject(SelectedImage);
        MarkComponent(SelectedImage, 4);
        return;
    }
    if (!mine || (mods & (Qt::AltModifier | Qt::ControlModifier)) || Button != Qt::LeftButton
        || (mods & Qt::ShiftModifier) || SelStartX == -1000)
        return;
    const QSize drawn = drawnSize(qobject_cast<TImage *>(Object(CompNo)));
    const int startX = SelStartX, startY = SelStartY;
    // The start is copied and reset before the checks below, so that a rejected area cannot leak
    // into the next drag.
    SelStartX = SelStartY = SelLastX = SelLastY = -1000;
    if (drawn.width() <= 0 || drawn.height() <= 0)
        return;
    const QRect area = QRect(QPoint(startX, startY), QPoint(std::max(X, 0), std::max(Y, 0))).normalized();
    // A plain click gives an area of one pixel and must not zoom.
    if (area.width() < 2 || area.height() < 2)
        return;
    // QRect's right and bottom are the last pixels inside, hence the + 1. On a picture drawn 200
    // wide, a drag from 50 to 149 gives 25 % and 75 %; a release at 260 is cut to 200, which is
    // 100 %.
    TrimWithin(CompNo, 100.0 * area.left() / drawn.width(), 100.0 * area.top() / drawn.height(),
               100.0 * std::min(area.right() + 1, drawn.width()) / drawn.width(),
               100.0 * std::min(area.bottom() + 1, drawn.height()) / drawn.height());
    ReloadComponentObject(CompNo);
    MarkComponent(CompNo, 4);
}

void TElWind::MIUnzoomClick()
{
    const int c = TheCurrentComponent;
    if (!Unzoom(c))
        return;
    SaveComponents();
    ReloadComponentObject(c);
}

void TElWind::MIEditHitAreaClick()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c) || ComponentData->GetType(c) != ctImage)
        return;
    // The whole picture of the member: the editor's points are its pixels.
    TDatabase *db = Database();
    auto *images = db ? dynamic_cast<TImageRegistry *>(db->ImageRegistry) : nullptr;
    TImage member;
    // The picture is loaded afresh into a temporary image, so the trim and stretch on screen do
    // not affect the editor's points. If no registry or item is found, the editor opens with the
    // picture of an empty TImage.
    if (int position = ComponentData->GetImageItem(c); images && position > 0)
        images->SetImage(&member, position, false);
    ShowHitEditor(member.Picture(), FForm);
}

void TElWind::UnzoomWholePictures()
{
    try {
        for (int i = 1; i <= ComponentNo(); ++i) {
            if (ComponentData->GetType(i) != ctImage)
                continue;
            double l = 0, t = 0, r = 0, b = 0;
            GetTrimPercent(i, l, t, r, b);
            // Only trims that show everything go, such as the one ZoomMode sets. An untrimmed
            // picture has r = 0 and fails the test, and a right edge of 249 units, 99.6 %, is
            // kept.
            if (l == 0 && t == 0 && r >= 99.999 && b >= 99.999)
                Unzoom(i);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error unzooming images"), e);
    }
}

// Returns false only for Cancel or a dialog closed without a choice. Leaving the picture zoomed
// counts as an answer and changes nothing here.
bool TElWind::TrimOptions(int CompNo)
{
    QString choice;
    ShowChoices(QStringLiteral("Choose one of picture trim options"),
                {QStringLiteral("L"), QStringLiteral("T"), QStringLiteral("U"), QStringLiteral("C")}, choice,
                {QStringLiteral("&Leave the picture zoomed/trimmed without changing the file"),
                 QStringLiteral("&Permanently cut/crop the zoomed/trimmed image file"), QStringLiteral("&Unzoom/undo"),
                 QStringLiteral("&Cancel")});
    if (choice.isEmpty() || choice == u"C")
        return false;
    if (choice == u"U")
        Unzoom(CompNo);
    else if (choice == u"T")
        CropImage(CompNo);
    return true;
}

void TElWind::EndImageZoom()
{
    // The number is copied because Unzoom, which TrimOptions may call, zeroes SelectedImage. If
    // the user cancels, zoom mode stays on.
    const int c = SelectedImage;
    if (c == 0 || !TrimOptions(c))
        return;
    ClearImageSelection();
    if (QWidget *o = Object(c))
        o->unsetCursor();
    // Mark 4 belongs to zoom mode and gives way to 3 while a trim remains, or to 0 without one. A
    // mark that was changed meanwhile, as by Unzoom, is left alone. Components count from 1, the
    // marks from 0.
    if (validComponent(c) && MarkedComponents[c - 1] == 4)
        MarkComponent(c, TrimSet(c) ? 3 : 0);
}

void TElWind::MIZoomOptionsClick()
{
    QString choice;
    ShowChoices(QStringLiteral("Picture processing:"),
                {QStringLiteral("Z"), QStringLiteral("U"), QStringLiteral("E"), QStringLiteral("P"),
                 QStringLiteral("L"), QStringLiteral("O"), QStringLiteral("S"), QStringLiteral("C")},
                choice,
                {QStringLiteral("&Zoom"), QStringLiteral("&Unzoom"), QStringLiteral("&Extract"),
                 QStringLiteral("&Crop"), QStringLiteral("C&lone"), QStringLiteral("Com&press"),
                 QStringLiteral("&Scale"), QStringLiteral("Cancel")});
    // The focus is reset before the chosen action runs, so the action can still move it. Cancel
    // and an empty choice match no branch below.
    SetDefaultFocus();
    if (choice == u"Z")
        ZoomMode();
    else if (choice == u"U")
        MIUnzoomClick();
    else if (choice == u"E")
        StartPictureExtract();
    else if (choice == u"P")
        CropImage(TheCurrentComponent);
    else if (choice == u"L")
        CloneImage(QStringLiteral("cloned"), 0);
    else if (choice == u"O")
        MICompressImageClick();
    else if (choice == u"S")
        MIScaleImageClick();
}

void TElWind::MIStretchMenuClick()
{
    const int c = TheCurrentComponent;
    // The value -1 equals none of the three modes, so all the menu items are unchecked when the
    // current component is not an image.
    const TStretch s = validComponent(c) && ComponentData->GetType(c) == ctImage ? ComponentData->GetStretch(c)
                                                                                  : TStretch(-1);
    for (const auto &[name, mode] : {std::pair{"MINormal", stNormal}, std::pair{"MIFilled", stFill},
                                     std::pair{"MIProportional", stProportional}})
        if (QAction *a = FForm->ComponentMenu->findChild<QAction *>(QLatin1String(name)))
            a->setChecked(s == mode);
}

// Returns true if something was playing, selected, zoomed or being extracted, so the caller can
// tell whether the call had anything to stop.
bool TElWind::StopMediaAndSelections()
{
    bool busy = false;
    // This has to be asked before StopPlayers, after which the players would no longer show that
    // they had been busy.
    for (int i = 1; i <= ComponentNo(); ++i)
        if (PlayerForm(i) && IsBusy(i))
            busy = true;
    StopScripts();
    StopPlayers();
    if (KillSelections())
        busy = true;
    if (SelectedImage != 0) {
        // The user may cancel here and stay in zoom mode; the result is true all the same.
        EndImageZoom();
        busy = true;
    }
    if (ExtractingImageComponent != 0) {
        FinishPictureExtract();
        busy = true;
    }
    return busy;
}
