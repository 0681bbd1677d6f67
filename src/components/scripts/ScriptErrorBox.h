#pragma once
// The script error box: the message of a script's error with OK (the script
// goes on) and Cancel (scripts stop). It is shown through the modal presenter
// and writes nothing to the error log.
#include <QDialog>

class QLabel;
class QPushButton;

class TScriptErrorBox : public QDialog {
    Q_OBJECT
public:
    explicit TScriptErrorBox(const QString &message, QWidget *parent = nullptr);

    QLabel *MsgLabel;
    QPushButton *OK, *Cancel;
};
