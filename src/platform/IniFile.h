#pragma once
// INI files as the program has always kept them: section and key names compare
// without regard to case ("a".."z" only), a value is the raw text after the first
// "=" (a line break within it, which a value written cannot hold, as a blank),
// comments and unknown lines are kept, and a write changes only its own line.
// Files are read as UTF-8 (falling back to the ANSI code page) and written as
// UTF-8 with CR LF line ends.
//
// TIniFile writes every change through to the file and reads the file as it is
// on disk; TMemIniFile reads the file once and keeps changes in memory until
// UpdateFile.
//
// Several running copies of the program share their settings files, so a
// write changes only what this object changed, on the file as it is on disk
// at that moment: the changes made since the last write (each written value,
// each deleted key or section) are applied again to the file as read anew,
// under a lock on its folder that every writer takes. A value written as it
// already stands is no change.
#include "platform/DateTime.h"
#include "platform/Numbers.h"

#include <QString>
#include <QStringList>
#include <memory>

class TCustomIniFile {
public:
    explicit TCustomIniFile(const QString &fileName);
    virtual ~TCustomIniFile();
    TCustomIniFile(const TCustomIniFile &) = delete;
    TCustomIniFile &operator=(const TCustomIniFile &) = delete;

    const QString &FileName() const { return FFileName; }

    QString ReadString(const QString &section, const QString &ident, const QString &def) const;
    int ReadInteger(const QString &section, const QString &ident, int def) const;
    bool ReadBool(const QString &section, const QString &ident, bool def) const;
    double ReadFloat(const QString &section, const QString &ident, double def) const;

    void WriteString(const QString &section, const QString &ident, const QString &value);
    void WriteInteger(const QString &section, const QString &ident, int value);
    void WriteBool(const QString &section, const QString &ident, bool value);
    void WriteFloat(const QString &section, const QString &ident, double value);

    // Key names of a section, in file order.
    void ReadSection(const QString &section, QStringList &keys) const;
    // Section names, in file order.
    void ReadSections(QStringList &sections) const;
    // "key=value" lines of a section, in file order.
    void ReadSectionValues(const QString &section, QStringList &values) const;
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &ident) const;
    void DeleteKey(const QString &section, const QString &ident);
    void EraseSection(const QString &section);

    // Between BeginUpdate and EndUpdate changes wait, and are written (as
    // Changed would write each) once, at the end. They nest.
    void BeginUpdate() { ++FUpdates; }
    void EndUpdate();

    // Writes this object's changes to the file now (a whole-file rewrite of
    // the file as it is on disk with the changes in it; a missing file is
    // made). Throws EFCreateError/EWriteError; the changes are then kept for
    // the next write.
    virtual void UpdateFile();

protected:
    virtual void Changed() = 0;
    // Reads the file again when it has changed on disk since it was read or
    // written here (keeping the changes not yet written).
    void Refresh() const;
    // Whether reads and writes look at the file on disk first.
    virtual bool FollowsDisk() const = 0;

private:
    struct Data;
    struct Change;
    void change(const Change &change);
    QString FFileName;
    int FUpdates = 0;
    bool FChangedInUpdate = false;
    std::unique_ptr<Data> D;
};

class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const QString &fileName) : TCustomIniFile(fileName) {}

protected:
    void Changed() override { UpdateFile(); }
    bool FollowsDisk() const override { return true; }
};

class TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(const QString &fileName) : TCustomIniFile(fileName) {}
    bool Modified() const { return FModified; }
    void UpdateFile() override;

protected:
    void Changed() override { FModified = true; }
    // What it read once is what it reads, until it writes.
    bool FollowsDisk() const override { return false; }

private:
    bool FModified = false;
};
