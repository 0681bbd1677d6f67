#pragma once
// The functions that the HTML component runs in the program's world of its
// documents (window.__qvWeb): positions, selections, search, editing and
// document events. Web.h describes the rule by which positions count.
#include <QString>

// The marker the library sets when it is installed.
inline const QString WebLibraryMarker = QStringLiteral("__qvWebReady");
QString WebLibrarySource();
