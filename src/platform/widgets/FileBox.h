#pragma once
// The file box of the program: the platform's file dialog built of the
// program's own widgets and shown through the modal presenter.
#include <QString>

class QWidget;

struct TFileBox {
    bool Save = false; // a file to write (any name) or one to read (existing)
    QWidget *Owner = nullptr;
    QString Title;
    QString Folder;
    QString Filter;
    QString FileName;      // proposed; none when empty
    QString DefaultSuffix; // added to a name typed without one
};

// The chosen file; empty when the box was cancelled. The box is named
// "SaveDialog1" or "OpenDialog1".
QString ChooseInFileBox(const TFileBox &box);
