#pragma once
// Copies of the open collection's files handed to another program (a mail
// program reads its attachments after the call that handed them over): they
// stay in the collection's temporary folder until the collection closes.
#include <QString>

// Deletes the file when the process's collection closes.
void DeleteWhenCollectionCloses(const QString &file);
// Deletes the files named so far (the collection is closing).
void DeleteCollectionCopies();

// Empties the stored password in the header of a copy of a collection file:
// its length byte and its characters become 0, every other byte stays. False
// when the file is empty or cannot be written.
bool ClearStoredPassword(const QString &knoFile);
