#pragma once
// The text form of components: key=value lines of the element parameters, a
// "ComponentNo=" line and one "Begin Component #n" ... "End Component #n"
// block per component. Transfer texts of elements carry it between "Begin
// Element #e" and "End Element #e"; template files (.TPL) hold it alone, in
// UTF-8, with two blanks of indent per open block.
//
// Member contents travel by name and file. While a text is read, the
// transfer source names the collection it came from (its "Source=" path),
// the import's table from old to new element numbers, and whether imported
// files keep their slot numbers; member files are taken only from inside the
// source collection's folder or the template file's folder.
#include "components/ComponentData.h"

#include <QString>
#include <QStringList>
#include <memory>

class QIODevice;
class TImportSources;
class TNumberMap;
class TQueue;

struct TTransferSource {
    // Folder and base name of the collection the text came from (empty:
    // unknown).
    QString SourcePath;
    // Old to new element numbers while an import renumbers elements.
    const TNumberMap *ElementTable = nullptr;
    bool KeepSlot = false;
    // Folders whose files the text may name (the source collection's folder
    // is added when SourcePath names a collection).
    QStringList Folders;
};

// Makes a transfer source current while it lives (scopes nest) and lets the
// registries take member files from its folders.
class TTransferSourceScope {
public:
    explicit TTransferSourceScope(const TTransferSource &source);
    ~TTransferSourceScope();
    TTransferSourceScope(const TTransferSourceScope &) = delete;
    TTransferSourceScope &operator=(const TTransferSourceScope &) = delete;

private:
    const TTransferSource *FPrevious;
    TTransferSource FSource;
    std::unique_ptr<TImportSources> FFolders;
};

// The innermost open transfer source, or none.
const TTransferSource *CurrentTransferSource();

// The component type of a "Type=" value (upper-cased: TEXT, SPELL, IMAGE,
// SOUND, VIDEO, ELLIPSE, RECT, RRECT, SCRIPT, BINARY or PROGRAM, RTF, HTML,
// OLE); -1 for an unknown name.
int ComponentTypeFromName(const QString &Name);
// The name written after "Type=" for a component type.
QString ComponentTypeTransferName(int type);
// "TILE" 0, "CENTER" 1, "TOPLEFT" 2, "STRETCH" 3 without regard to case;
// anything else 0.
TBackgroundStyle TextToBackgroundStyle(const QString &Text);
QString BackgroundStyleToText(TBackgroundStyle style);
// The description lines of font member Posit (FontMember, FontName,
// FontSize, FontColor, FontStyle, FontCharset).
void FontToText(QStringList &List, TDatabase *db, int Posit);
// Clears List and adds the non-empty lines of the file decoded as UTF-8 up
// to its end or a line beginning "End Element #" (included); a "Begin
// Element #" line whose number (up to a blank) is 0 or no number empties the
// list and stops. Lines and Bytes, when given, grow by the lines read and
// their bytes with line ends.
void ReadElementList(QIODevice &F, QStringList &List, int *Lines = nullptr, int64_t *Bytes = nullptr);
