#pragma once
// The folders from which an import may take member files. A collection import
// or a transfer text names the files of its members itself; such a file is
// taken only when it lies inside the source collection's folder or the folder
// of the imported file (after symbolic links and ".." are resolved), so that an
// imported text cannot pull arbitrary files of the user into the collection.
//
// The importer opens a scope with its folders for the time of the import;
// scopes nest (the inner one adds its folders). Without a scope no file named
// by an import is taken.
#include <QString>
#include <QStringList>

class TImportSources {
public:
    explicit TImportSources(const QStringList &folders);
    ~TImportSources();
    TImportSources(const TImportSources &) = delete;
    TImportSources &operator=(const TImportSources &) = delete;

    // True when the file exists inside one of the folders of the open scopes.
    static bool Allows(const QString &file);
    // The folder of the collection that a text names as its source, with
    // links and ".." resolved: the "<folder>.kno" file is looked for beside
    // the path as given; a folder reached through a link must hold the
    // collection's element records ("info/ElementInfo.dat"). Empty when the
    // path names no collection, so that a text cannot open an arbitrary
    // folder by naming it.
    static QString SourceCollectionFolder(const QString &path);

private:
    qsizetype FPrevious = 0;
};
