#pragma once
// How the main window names collections: a collection is its path without
// ".kno"; the file is that path plus ".kno" in any letter case.
#include <QString>

// The collection file that a path names: the path itself when it ends in
// ".kno" (any case), else the path plus ".kno"; absolute, spelled as on disk.
QString KnoFileOf(const QString &path);
// Both paths name the same collection file (letter case and links aside).
bool SameCollectionFile(const QString &a, const QString &b);
// The path without a ".kno" extension (any case); other dots stay.
QString WithoutKno(const QString &path);
