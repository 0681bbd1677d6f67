#pragma once
// The kinds of files the program picks, their filters and the folders
// remembered for them, and the functions that configure and run the file
// browser for every file the user picks: one file to open, a name to save,
// several files to import, the file of a registry member, a collection file
// and a subset file.
//
// Folders are passed without a trailing "/" unless a function says otherwise.
// The remembered folders belong to the open collection (kept with its
// settings); they are reached through Services().Collection().
#include "core/ServiceTypes.h"

#include <QString>
#include <QStringList>
#include <cstdint>

enum TQVFileType : uint8_t { ftKNO, ftText, ftXML, ftImage, ftSound, ftVideo, ftSubset, ftAny };

// The folder part of a file path without a trailing "/": "/a/b.txt" and "/a/"
// give "/a", "/b.txt" gives "/", a bare name "".
QString FolderOfFile(const QString &path);

// The kind of a file by its extension (compared upper-cased): ".KNO" a
// collection, ".TXT" ... text, ".BMP" ... pictures and so on; anything else
// ftAny.
TQVFileType FileTypeOfName(const QString &name);
// The filter of a kind: a description, "|", the patterns separated by ";".
QString FileTypeFilter(TQVFileType kind);
// The patterns of a filter (the part after "|"), split at ";".
QStringList FilterPatterns(const QString &filter);
// The file browser's caption for a kind ("Quorvalen collection", "Text files"
// ... "Binary files" for ftAny).
QString FileTypeCaption(TQVFileType kind);
// The kind that suits the files of a registry type.
TQVFileType FileTypeOfRegistry(TRegistryType type);
// The collection's field that remembers the folder of a registry type's files
// ("TextPath", "ImagePath" ...); empty for a type that has none.
QString RegistryFolderField(TRegistryType type);
inline const QString SubsetFolderField = QStringLiteral("SubsetPath");

// The remembered folder of the registry type, or the collection's folder when
// none is remembered or the type has none; without a trailing "/".
void GetFileTypeFolder(TRegistryType type, QString &Folder);
QString FileTypeFolder(TRegistryType type);
// Remembers a non-empty folder for the registry type (an empty one changes
// nothing).
void SetFileTypeFolder(TRegistryType type, const QString &Folder);

// The shared worker: runs the file browser in Folder (a missing one may be
// created after a question) proposing StartName. On a choice FileName is the
// chosen file, Folder its folder with a trailing "/" and, with Multi, List the
// chosen files. Otherwise FileName is empty.
void BrowseForFile(QString &Folder, const QString &StartName, TQVFileType Kind, QString &FileName, QStringList *List,
                   bool MustExist, bool Multi);
// One existing file; Folder follows the chosen file's folder.
void GetFileFromBrowser(QString &Folder, const QString &StartName, TQVFileType Kind, QString &FileName);
// A name to save under: the file need not exist; Folder stays.
void GetFileFromBrowserNoCreate(const QString &Folder, const QString &StartName, TQVFileType Kind,
                                QString &FileName);
// Several existing files of the registry type's kind into List; their folder
// becomes the remembered folder of the type. True when List holds any file.
bool GetMultiFiles(const QString &Folder, TRegistryType type, QStringList *List);
// The file of a registry member: starts in FileName's folder (or the type's
// remembered folder) proposing FileName; the chosen file's folder becomes the
// remembered one. Result is empty when nothing was chosen.
void BrowseForRegistryFile(const QString &FileName, TRegistryType type, bool MustExist, QString &Result);
// The name with the extension ".Kno" (replacing any extension).
QString ForceKnoExtension(const QString &name);
// A collection file, starting in the folder of the open collection or in the
// program's "systems" folder: an existing one (Open) or a name to save.
void GetDefaultFolder(const QString &StartName, bool Open, QString &FileName);
// A subset file; opening one elsewhere moves the remembered subset folder,
// saving one elsewhere asks first.
void GetSubsetFile(bool Open, QString &FileName);
// The subset folder to remember after FileName was chosen: the current one, or
// FileName's folder when they are equal or the user agrees to the change.
void ConfirmSubsetFolder(const QString &FileName, QString &Folder);
