#pragma once
// The local files of the image download dialog: the pictures of an HTML
// component's page downloaded into the collection's temporary folder, one
// name per element, component, kind and picture.
#include <QString>

// <temporary folder>/ImageDownload-El<element>-Comp<component>-<Thumb|Full>-<item>.<extension>
// (item 1-based; an empty extension gives the name without it).
QString ImageDownloadFileName(int ElementNo, int CompNo, bool Thumb, int Item, const QString &Extension);
// Deletes the downloaded pictures of the element; false when one of them
// stays (a read-only file, for example). Only this element's files go: the
// number is followed by "-", so element 12 leaves element 120's files alone.
bool ClearImageDownloadFiles(int ElementNo);
