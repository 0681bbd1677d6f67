#pragma once
// Small pieces that the template and component commands share: the scope in
// which the registries ask no questions, and the check of the files that a
// component text names before it is read.
#include "database/Database.h"

#include <QString>
#include <QStringList>

// While it lives the registries ask no questions (no unique names, no large
// files); the earlier setting comes back on every way out.
class TNoRegistryQuestions {
public:
    TNoRegistryQuestions() : FWas(ConfirmationsOn) { ConfirmationsOn = false; }
    ~TNoRegistryQuestions() { ConfirmationsOn = FWas; }
    TNoRegistryQuestions(const TNoRegistryQuestions &) = delete;
    TNoRegistryQuestions &operator=(const TNoRegistryQuestions &) = delete;

private:
    bool FWas;
};

// The local files that the key lines of a component text name (the values of
// keys ending in "File", such as ImageFile, SoundFile, ProgramFile), each once.
QStringList MemberFilesOfText(const QString &Text);

// True when no file is named, or when the user agrees (default No) to copy
// the files listed into the collection.
bool AllowMemberFiles(const QStringList &Files);
