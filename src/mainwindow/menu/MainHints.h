#pragma once
// The program's hints: the tooltips of controls and the hints that their
// status tips (and those of menu entries) put on the status bar. One filter on
// the application serves them, and F1 too: it hands each status tip and each
// press of F1 (with the help context of the control that has the focus) to
// the main window, gives tooltips their look and time, and drops them while
// the program's hints are off.
#include <QObject>
#include <QString>
#include <functional>

class QWidget;

// The program's hint switch (on at start).
bool ProgramHintsOn();
void SetProgramHintsOn(bool on);

// Tooltips show on light yellow after half a second, for eight seconds.
inline constexpr int HintPauseMs = 500;
inline constexpr int HintHidePauseMs = 8000;
inline constexpr unsigned HintColor = 0xFFFFC4; // as RGB

// The status line's form of a hint: line feeds dropped, carriage returns
// turned into blanks, trimmed.
QString AppHintText(const QString &hint);

// The nearest non-zero "helpContext" property of the widget and its parents;
// 0 when none has one.
int HelpContextOf(const QWidget *widget);

class TAppHintFilter : public QObject {
    Q_OBJECT
public:
    // Installs itself on the application (and the tooltip look) while it lives.
    explicit TAppHintFilter(QObject *parent = nullptr);
    ~TAppHintFilter() override;

    // A status tip arrived (the text as it came, possibly empty).
    std::function<void(const QString &)> OnStatusTip;
    // F1 was pressed; the help context found for it.
    std::function<void(int)> OnHelp;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
