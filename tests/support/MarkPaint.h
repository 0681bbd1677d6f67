#pragma once
// What a document of the HTML component paints with a marking's background,
// read from the styles the engine computed.
#include "platform/web/WebBridge.h"

#include <QString>

// The extract's background in the program's own style sheet (#44C2FF), as
// the engine gives computed colours.
inline const QString ExtractMarkColour = QStringLiteral("rgb(68, 194, 255)");

// The texts of the page's body that paint with the background colour, in
// order, trimmed, "|" between them: a text paints it when it or an inline
// element around it within its block has that background (a background is
// not inherited: a marking around a block paints nothing of the block's
// text).
inline QString PaintedTexts(TWebPage &page, const QString &colour = ExtractMarkColour)
{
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
