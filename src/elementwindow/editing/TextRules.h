#pragma once
// The rules of the element window's link, text and picture commands that need
// no window: anchors and addresses of text links, the element number a link
// proposes, leading markup cleaned from a text, the name of a cloned picture
// and the report of an image compression run.
#include "platform/widgets/ProgramCursors.h"

#include <QString>
#include <Qt>
#include <cstdint>

// A zoomed picture panned along one axis by a drag of Shift pixels over a
// picture drawn Extent pixels long: both margins (percent) move against the
// drag by its share of the shown part; the far margin stays at least 1 and a
// near margin pushed below 0 is given back to the far one.
void PanTrim(double &Low, double &High, double Shift, double Extent);

// The anchor that a text link writes: <a href="Link">Caption</a>, "Link" as
// the caption when there is none.
QString TextLinkAnchor(const QString &Link, const QString &Caption);
// A typed web address with "http://" in front unless it names HTTP or HTTPS
// (in any case) already.
QString WebAddressWithScheme(const QString &Typed);
// The first of the selected text, the clipboard text, the history's first
// element and the component's hyperlink that gives a whole number above 0
// (texts read loosely: blanks, line breaks, "#" and "-" ignored); else 1.
int ProposedLinkNumber(const QString &Selected, const QString &Clipboard, int HistoryFirst, int Hyperlink);
// The HTML that puts an image member into a text: its label in bold, a line
// break and the picture of the file with the label as its alternative text.
// The label and file are escaped, so that neither the bold nor the tag runs
// on into the text after it.
QString HTMLImageMarkup(const QString &Label, const QString &File);
// Until nothing changes: tabs and the entities of blanks and line breaks
// trimmed at both ends, line breaks and blanks trimmed, and a leading tag
// removed.
QString CleanLeadHTMLText(QString Source);
// A cloned picture's proposed name: an address note " (source=http://"
// becomes " (from: ", then " (" + Suffix + ")".
QString ClonedImageName(const QString &MemberName, const QString &Suffix);
// The report of a compression run over files of Total bytes that became
// Compressed bytes; no bytes at all read as no change (100%).
QString CompressionReport(int64_t Total, int64_t Compressed);
