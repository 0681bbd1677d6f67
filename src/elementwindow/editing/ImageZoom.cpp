// Image display in the element window: stretch modes, the trim of a picture
// (its margins in percent, stored in units of 0.4 %), nested zooms and the
// zoom mode.
#include "elementwindow/ElWind.h"

#include "core/Messages.h"
#include "elementwindow/ElWindForm.h"
#include "platform/Rounding.h"

#include <QLabel>
#include <algorithm>

namespace {

uint8_t trimUnits(double percent) { return uint8_t(Round(percent * 2.5)); }

} // namespace

TStretch TElWind::GetStretch(int CompNo)
{
    if (!validComponent(CompNo) || ComponentData->GetType(CompNo) != ctImage) {
        ErrorMsg(QStringLiteral("GetStretch called on non-image object"));
        return stNormal;
    }
    return ComponentData->GetStretch(CompNo);
}

void TElWind::SetStretch(int CompNo, TStretch Stretch)
{
    try {
        if (!validComponent(CompNo) || ComponentData->GetType(CompNo) != ctImage)
            return;
        ComponentData->SetStretch(CompNo, Stretch);
        if (auto *label = qobject_cast<QLabel *>(Object(CompNo)))
            label->setScaledContents(Stretch != stNormal);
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
    SetStretch(c, s == stNormal ? stProportional : s == stFill ? stNormal : stFill);
}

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
    auto limit = [](double v, double negative, double most) { return v < 0 ? negative : std::min(v, most); };
    ComponentData->SetTrim(CompNo, trimUnits(limit(Left, 0, 99)), trimUnits(limit(Top, 0, 99)),
                           trimUnits(limit(Right, 100, 100)), trimUnits(limit(Bottom, 100, 100)));
    SetModified(ModifyFlags(modSource));
}

bool TElWind::TrimSet(int CompNo)
{
    double l = 0, t = 0, r = 0, b = 0;
    if (!validComponent(CompNo) || ComponentData->GetType(CompNo) != ctImage)
        return false;
    GetTrimPercent(CompNo, l, t, r, b);
    return l + t + r + b > 0.00001;
}

void TElWind::TrimWithin(int CompNo, double L, double T, double R, double B)
{
    double left = 0, top = 0, right = 0, bottom = 0;
    if (!GetTrimPercent(CompNo, left, top, right, bottom))
        return;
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
    SelStartX = SelStartY = SelLastX = SelLastY = -1000;
}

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
    if (!TrimSet(c))
        SetTrimPercent(c, 0, 0, 100, 100);
    if (QWidget *o = Object(c)) {
        o->setToolTip(QString());
        o->setCursor(Qt::CrossCursor);
    }
    SelectedImage = uint8_t(c);
    MarkComponent(c, 4);
}
