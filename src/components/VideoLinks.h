#pragma once
// Video links: the code that names a video fragment inside a text,
//   "{QuorvalenYouTube:" id "," start "," stop "," resume "," version "}",
// possibly after other text (the element's title). The marker is matched
// with its letter case.
#include <QString>

inline const QString YouTubeCodeMarker = QStringLiteral("{QuorvalenYouTube:");

// The text holds a video code: the marker starts at one of its first 250
// characters, and the text after the marker holds a "," and its first "}"
// within 50 characters.
bool IsYouTubeCode(const QString &Text);

// The text is a video address of the video site. For now no text is one; the
// video links fill these in.
bool IsYouTubeURL(const QString &Text);
// The video id of a video address (empty for none).
void ExtractYouTubeID(const QString &Text, QString &Id);
// The embed snippet of a video code (for now empty).
void YouTubeEmbedHTML(const QString &Code, QString &Html);
