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
