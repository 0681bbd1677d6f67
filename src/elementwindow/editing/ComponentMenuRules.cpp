/*
 * Works out menu states and drawing rectangles purely from the values passed in. ComponentMenuItem
 * compares the item name with one branch after another; the first match builds a state through
 * visibleWhen or enabledWhen, mostly from the component's type, and some branches then add a check
 * mark or a caption. The background and mark functions turn sizes into rectangles for the caller
 * to draw. Nothing is kept between calls but the fixed list of names, though BackgroundPlacements
 * can change the style its caller passes in.
 */
#include "elementwindow/editing/ComponentMenuRules.h"

#include <initializer_list>

namespace {

bool in(TComponentType t, std::initializer_list<TComponentType> types)
{
    for (TComponentType x : types)
        if (x == t)
            return true;
    return false;
}

// Leaves Enabled at its default of true, so an item that does not apply disappears instead of
// turning grey.
TMenuItemState visibleWhen(bool visible)
{
    TMenuItemState s;
    s.Visible = visible;
    return s;
}

// The counterpart of visibleWhen: the item keeps its place in the menu and is only greyed.
TMenuItemState enabledWhen(bool enabled)
{
    TMenuItemState s;
    s.Enabled = enabled;
    return s;
}

} // namespace

bool IsShape(TComponentType Type) { return Type == ctEllipse || Type == ctRect || Type == ctRRect; }

const QVector<QString> &ComponentMenuItemNames()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. MILinks and MIHyperlink have no branch in ComponentMenuItem and get the default
    // state.
    static const QVector<QString> names = {
        "MIReading", "MIDeleteProcessed", "MIIgnore", "MILinks", "MIHyperlink", "MILinkFont", "MIDefaultFont",
        "MIFontLink", "MIOpenHyperlinks", "MILinkStyle", "MIBrowserMenu", "MIOpenInNewWindow2", "MIDeleteLink",
        "MICopyCutPaste", "MIViewSource", "MIFilter", "MIDeleteFile", "MIImage", "MIImport", "MIDownloadFile",
        "MIWebSearch", "MILinkExternal", "MIInsertOLE", "MIOLEProperties", "MISoundVideo", "MIPlayAt", "MIRecorderPanel",
        "MILinkMember", "MIRenameMember", "MICompColor", "MIDefaultColor", "MIShape", "MIScript", "MIButtonText",
        "MIStopText", "MIMCT", "MIAnswer", "MIDisplayAt", "MIPlayOnClick", "MIImageTransparent", "MIImageColor",
    };
    return names;
}

TMenuItemState ComponentMenuItem(const QString &Name, const TComponentMenuFacts &Facts)
{
    const TComponentType t = Facts.Type;
    const bool shape = IsShape(t);
    if (Name == u"MIReading")
        return visibleWhen(in(t, {ctText, ctRTF, ctHTM}) && Facts.ElementShown);
    if (Name == u"MIDeleteProcessed")
        return enabledWhen(t == ctHTM);
    if (Name == u"MIIgnore")
        return enabledWhen(in(t, {ctRTF, ctHTM}));
    if (Name == u"MILinkFont" || Name == u"MIDefaultFont" || Name == u"MIFontLink") {
        TMenuItemState s = visibleWhen(in(t, {ctText, ctSpell, ctSound, ctRTF, ctHTM}));
        // Separate from the type test: with an empty font registry the items still appear for
        // these types, but greyed.
        s.Enabled = Facts.FontsExist;
        return s;
    }
    if (Name == u"MIOpenHyperlinks" || Name == u"MILinkStyle" || Name == u"MIBrowserMenu" ||
        Name == u"MIOpenInNewWindow2")
        return visibleWhen(t == ctHTM);
    if (Name == u"MIDeleteLink")
        return visibleWhen(in(t, {ctText, ctImage, ctSound, ctVideo, ctScript, ctBinary, ctRTF, ctHTM, ctOLE}));
    if (Name == u"MICopyCutPaste")
        return visibleWhen(in(t, {ctText, ctSpell, ctImage, ctSound, ctRTF, ctHTM}));
    if (Name == u"MIViewSource")
        return visibleWhen(in(t, {ctText, ctScript, ctRTF, ctHTM}));
    if (Name == u"MIFilter")
        return visibleWhen(in(t, {ctRTF, ctHTM}));
    if (Name == u"MIDeleteFile")
        return visibleWhen(in(t, {ctSound, ctVideo, ctScript, ctBinary, ctHTM, ctOLE}));
    if (Name == u"MIImage")
        return visibleWhen(t == ctImage);
    if (Name == u"MIImageTransparent") {
        TMenuItemState s = visibleWhen(t == ctImage);
        s.Checked = Facts.Transparent;
        return s;
    }
    // Hidden whatever the type; without this branch the final return would show the item.
    if (Name == u"MIImageColor")
        return visibleWhen(false);
    if (Name == u"MIImport")
        return visibleWhen(in(t, {ctImage, ctSound, ctVideo, ctScript, ctBinary, ctRTF, ctHTM}));
    if (Name == u"MIDownloadFile")
        return visibleWhen(in(t, {ctImage, ctSound, ctVideo, ctBinary, ctRTF, ctHTM}));
    if (Name == u"MIWebSearch")
        return visibleWhen(in(t, {ctText, ctSound, ctRTF, ctHTM}));
    if (Name == u"MILinkExternal")
        return visibleWhen(in(t, {ctImage, ctSound, ctVideo, ctScript, ctBinary, ctHTM, ctOLE}));
    if (Name == u"MIInsertOLE" || Name == u"MIOLEProperties")
        return visibleWhen(t == ctOLE && Facts.ElementShown);
    if (Name == u"MISoundVideo") {
        TMenuItemState s = visibleWhen(t == ctSound || t == ctVideo);
        s.Caption = t == ctVideo ? QStringLiteral("&Video") : QStringLiteral("&Sound");
        return s;
    }
    if (Name == u"MIPlayAt")
        return visibleWhen(t == ctSound);
    if (Name == u"MIRecorderPanel")
        return enabledWhen(t == ctSound);
    // Compares enum positions: the types up to ctVideo and the run from ctScript to ctOLE.
    // Reordering TComponentType or inserting a type changes the outcome here without a compile
    // error.
    if (Name == u"MILinkMember")
        return visibleWhen(t <= ctVideo || (t >= ctScript && t <= ctOLE));
    if (Name == u"MIRenameMember")
        return visibleWhen(in(t, {ctImage, ctSound, ctVideo, ctScript, ctBinary}));
    if (Name == u"MICompColor" || Name == u"MIDefaultColor") {
        // Names the types left out, so a type added to TComponentType shows the colour items until
        // it is listed here. Of the two names only MIDefaultColor can carry the check mark.
        TMenuItemState s = visibleWhen(!in(t, {ctImage, ctVideo, ctScript, ctBinary, ctHTM, ctOLE}));
        s.Checked = Name == u"MIDefaultColor" && Facts.DefaultColor;
        return s;
    }
    if (Name == u"MIShape")
        return visibleWhen(shape);
    if (Name == u"MIScript")
        return visibleWhen(t == ctScript);
    if (Name == u"MIButtonText")
        return visibleWhen(t == ctScript || t == ctBinary);
    if (Name == u"MIStopText")
        return enabledWhen(t == ctScript);
    if (Name == u"MIMCT") {
        TMenuItemState s = visibleWhen(in(t, {ctText, ctImage, ctRTF, ctHTM, ctOLE}));
        s.Caption = Facts.MCT == mctWrong     ? QStringLiteral("MC&T (Wrong)")
                    : Facts.MCT == mctCorrect ? QStringLiteral("MC&T (Correct)")
                                              : QStringLiteral("MC&T (None)");
        return s;
    }
    if (Name == u"MIAnswer") {
        TMenuItemState s = enabledWhen(t != ctSpell);
        s.Checked = Facts.Answer;
        return s;
    }
    if (Name == u"MIDisplayAt")
        return enabledWhen(t != ctSpell);
    if (Name == u"MIPlayOnClick") {
        TMenuItemState s = visibleWhen(in(t, {ctText, ctImage, ctRTF, ctOLE}) || shape);
        // A component number of 3 gives "P&lay 3 On Click"; zero or a negative number gives the
        // "None" caption.
        s.Caption = Facts.ClickPlay > 0 ? QStringLiteral("P&lay %1 On Click").arg(Facts.ClickPlay)
                                        : QStringLiteral("P&lay None On Click");
        return s;
    }
    return TMenuItemState();
}

QVector<QRect> BackgroundPlacements(QSize PictureSize, QSize BoxSize, TBackgroundStyle &Style)
{
    const int w = PictureSize.width(), h = PictureSize.height();
    const int W = BoxSize.width(), H = BoxSize.height();
    // Tiling divides by the picture's width and height, so a zero must be caught before the
    // switch. Style is a reference, so the caller sees the change too.
    if ((w <= 0 || h <= 0) && (Style == bsTile || Style == bsCenter))
        Style = bsStretch;
    QVector<QRect> placements;
    switch (Style) {
    case bsTile:
        // The loops include the quotient itself so that a partly covered edge is filled: a box 100
        // wide and a picture 40 wide give 100 / 40 = 2, hence columns at 0, 40 and 80, the last
        // reaching 120. Rectangles can therefore extend past the box.
        for (int i = 0; i <= W / w; ++i)
            for (int j = 0; j <= H / h; ++j)
                placements << QRect(i * w, j * h, w, h);
        break;
    case bsCenter:
        // A picture larger than the box gets a negative corner and overhangs on both sides: width
        // 140 in a box of 100 starts at -20.
        placements << QRect((W - w) / 2, (H - h) / 2, w, h);
        break;
    case bsTopLeft:
        placements << QRect(0, 0, w, h);
        break;
    default:
        placements << QRect(0, 0, W, H);
        break;
    }
    return placements;
}

int ComponentMarkOffset(int Mark)
{
    switch (Mark) {
    case 1:
    case 2:
    case 4:
        return 7;
    case 3:
        return 3;
    default:
        return 0;
    }
}

QRect ComponentMarkRect(int Mark, int X, int Y, int W, int H)
{
    const int d = ComponentMarkOffset(Mark);
    if (d == 0)
        return QRect();
    // A QRect made from two points includes both corners. With X = 10, W = 20 and d = 7 it runs
    // from 3 to 37, which is 35 pixels, one more than W + 2 * d.
    return QRect(QPoint(X - d, Y - d), QPoint(X + W + d, Y + H + d));
}
