#pragma once
// Plain text files of questions and answers as new items: "Q:" lines, "A:"
// and "A1:" to "A6:" answer lines (several answers make a multiple-choice
// item) and cloze lines with "{{c<n>::...}}" deletions, one item per number.
#include <QString>

// The topic the items of a file go under: a dismissed child of the current
// concept's hook, titled after the file and the time, made the import target.
int AddTextImportTopic(const QString &FileName);
// Imports the file's items under a new import topic; with DecodeUTF8 every
// non-ASCII character becomes a numeric entity. The file is read in its
// TextEncodingOfContent. A file without a question line or a cloze line is
// reported with the form the import reads, and nothing is added. The topic,
// 0 on failure.
int ImportQATextFile(const QString &FileName, bool DecodeUTF8);
// The items of one cloze line under Topic; their number.
int ImportClozeLine(const QString &Line, int Topic);
