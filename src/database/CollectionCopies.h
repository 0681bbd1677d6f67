#pragma once
// Copies of the open collection's files handed to another program (a mail
// program reads its attachments after the call that handed them over): they
// stay in the collection's temporary folder until the collection closes.
#include <QString>

// Deletes the file when the process's collection closes.
void DeleteWhenCollectionCloses(const QString &file);
// Deletes the files named so far (the collection is closing).
void DeleteCollectionCopies();

// Copies the open collection's file to target without its stored password:
// the length byte and the characters of the password are 0 in the copy, every
// other byte as stored. The file is read while the collection holds it open
// and locked (the lock keeps other writers out, not readers). Failures are
// reported ("Cannot copy ..."); false.
bool CopyCollectionWithoutPassword(const QString &knoFile, const QString &target);
