/*
 * Finds a video code in a text by plain searches, without taking its fields apart; the address and
 * embed functions give a fixed false or empty result.
 */
#include "components/VideoLinks.h"

bool IsYouTubeCode(const QString &Text)
{
    const qsizetype marker = Text.indexOf(YouTubeCodeMarker);
    if (marker < 0 || marker >= 250)
        return false;
    const QString rest = Text.mid(marker + YouTubeCodeMarker.size());
    const qsizetype close = rest.indexOf(u'}');
    return rest.contains(u',') && close >= 0 && close < 50;
}

bool IsYouTubeURL(const QString &)
{
    return false;
}

void ExtractYouTubeID(const QString &, QString &Id)
{
    Id.clear();
}

void YouTubeEmbedHTML(const QString &, QString &Html)
{
    Html.clear();
}
