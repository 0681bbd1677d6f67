#pragma once
// What a document of the HTML component paints with a marking's background,
// read from the styles the engine computed.
#include "platform/web/WebBridge.h"

#include <QCoreApplication>
#include <QString>

// The extract's background in the program's own style sheet (#44C2FF), as
// the engine gives computed colours.
inline const QString ExtractMarkColour = QStringLiteral("rgb(68, 194, 255)");
// The background of a clozed text (#E67300).
inline const QString ClozedMarkColour = QStringLiteral("rgb(230, 115, 0)");

// Waits until the style sheets that the page links are loaded: a sheet
// linked anew (the program's own, linked again whenever a text is shown)
// loads after the script that linked it, and until then the computed styles
// are not the sheet's.
inline void WaitForStyleSheets(TWebPage &page)
{
    for (int i = 0; i < 1000; ++i) {
        if (page.Call(QStringLiteral("return Array.from(document.querySelectorAll('link[rel=stylesheet]'))"
                                     "  .every(function (l) { return l.sheet !== null; });"))
                .toBool())
            return;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// The texts of the page's body that paint with the background colour, in
// order, trimmed, "|" between them: a text paints it when it or an inline
// element around it within its block has that background (a background is
// not inherited: a marking around a block paints nothing of the block's
// text).
inline QString PaintedTexts(TWebPage &page, const QString &colour = ExtractMarkColour)
{
    WaitForStyleSheets(page);
    return page
        .Call(QStringLiteral("const painted = [];"
                             "const walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);"
                             "for (let t = walk.nextNode(); t; t = walk.nextNode()) {"
                             "  if (!/\\S/.test(t.data)) continue;"
                             "  for (let el = t.parentElement; el; el = el.parentElement) {"
                             "    const style = getComputedStyle(el);"
                             "    if (style.backgroundColor === %1) { painted.push(t.data.trim()); break; }"
                             "    if (style.display !== 'inline') break;"
                             "  }"
                             "}"
                             "return painted.join('|');")
                  .arg(JsLiteral(colour)))
        .toString();
}
