#pragma once
// The registries whose members are files handed to a control or program:
// OLE objects, stylesheets, sounds, videos, component scripts, programs and
// element links.
#include "registries/Registry.h"

#include <QStringList>

class QLabel;
class TMediaDevice;

// OLE objects. This system has no OLE containers: a member's object is shown
// as a placeholder naming its file, and member files are never rewritten.
class TOLERegistry : public TRegistry {
public:
    explicit TOLERegistry(TDatabase *owner = nullptr);
    // Shows the placeholder of member Posit in the container.
    void LoadOLE(QLabel *Container, int &Posit);
    // The file wrapped as an OLE file (only ".OLE" files can be) in a new
    // slot, as a member named with the file's path; 0 on failure.
    int ImportOLEFile(const QString &FileName) override;
};

// Stylesheets: "css" files of the HTML components.
class TStyleRegistry : public TRegistry {
public:
    explicit TStyleRegistry(TDatabase *owner = nullptr);
    // Writes the text (in the ANSI code page) over the member's file.
    void SaveStyle(const QString &Text, int Posit);
    // The stylesheet of member Posit: the default bin/quorvalen.css of the
    // program folder for position 0 (and for position 1 of an empty
    // registry), else the member's file; a missing file gets a copy of the
    // default stylesheet, which is written first when it is missing itself.
    void GetStyleSheetFile(int &Posit, QString &FileName);
};

// The built-in default stylesheet (eleven classes, CR LF line ends).
QByteArray DefaultStyleSheetText();
// Writes it to bin/quorvalen.css of the program folder when that is missing
// (only under the program's own title).
void EnsureDefaultStyleSheet();

class TSoundRegistry : public TRegistry {
public:
    explicit TSoundRegistry(TDatabase *owner = nullptr);
    // Gives the device the member's file and opens it (closed, without file,
    // for position 0 or a missing file); an error of the opening is ignored.
    void SetSound(TMediaDevice *MediaPlayer, int &Posit);
};

class TVideoRegistry : public TRegistry {
public:
    explicit TVideoRegistry(TDatabase *owner = nullptr);
    // Gives the device the member's file (none for position 0 or a missing
    // file) without closing or opening it.
    void SetVideo(TMediaDevice *MediaPlayer, int &Posit);
};

class TScriptRegistry : public TRegistry {
public:
    explicit TScriptRegistry(TDatabase *owner = nullptr);
    // Saves the script: lines lose their leading blanks and empty lines go
    // (Lines changes too). With Duplicate a new member "New <name>" (made
    // unique) in a new slot gets it and Posit becomes its position. A deleted
    // member's file is not written. True when written.
    bool SaveScript(QStringList &Lines, int &Posit, bool Duplicate);
};

// Programs. A member's format byte is its safety mark: 44 verified safe, 88
// (or anything else) not verified. Members are opened by the desktop, never
// started by this program.
class TBinaryRegistry : public TRegistry {
public:
    explicit TBinaryRegistry(TDatabase *owner = nullptr);
    static constexpr uint8_t SafeMark = 44;
    static constexpr uint8_t UnsafeMark = 88;
    void MarkSafe(int &Posit, bool Safe);
    bool IsSafe(int &Posit);
    // Hands the member's file to the desktop: at once when it is marked safe
    // and is no program file; otherwise after the question, a Yes marking
    // the member safe. A program file (execute bit, ELF, "#!", .desktop,
    // .sh, .AppImage ...) is always asked about.
    void ExecuteBinaryFile(int &Posit);
    // The object route; a common document type (TXT, HTM, JPG, MP3 ...) is
    // marked safe.
    int ImportObjectFile(const QString &Filename, QString DefaultName, bool copy, bool ask) override;
};

// Element links: the slot data of a member is the element whose link it is.
class TLinkRegistry : public TRegistry {
public:
    TLinkRegistry(TRegistryType RType, const QString &FileName, TDatabase *owner = nullptr);
    // Clears the link of the element named in the slot data and takes the
    // link away from every element that uses it, then deletes the member.
    bool DeleteMember(int position, bool confirm) override;
};
