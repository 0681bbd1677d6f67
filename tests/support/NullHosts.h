/*
 * Gives the web and script components hosts that return at once with null, 0, false or empty
 * values and ignore what they are told to do. Three methods do more: DisplayedElement and
 * MainWindow read the core's services, and StopScripts acts on the interpreter. A test that uses
 * those three needs the services or the interpreter in place first. The classes hold no state of
 * their own, so a derived host has to keep whatever it wants to observe.
 */
#pragma once
// The hosts of the HTML components and of the scripts as they are while
// nothing answers: no components, nothing edited, shown, kept or run. The
// element shown by a window and the main window come from the core's services
// (the service doubles' in a test). Tests' recording hosts derive from them
// and override what they observe or answer.
#include "components/scripts/ScriptInterpreter.h"
#include "components/web/WebHost.h"
#include "core/Services.h"

#include <QObject>
#include <QWidget>

class TNullWebHost : public TWebHostServices {
public:
    QWidget *TemplateWindow() const override { return nullptr; }
    // With a count of 0 there is no valid component number, so the methods that take one ignore
    // it.
    int ComponentCount() const override { return 0; }
    bool ComponentEdited(QWidget *, int) const override { return false; }
    bool ComponentVisible(QWidget *, int) const override { return false; }
    void ClearMustReloadComponents() override {}
    bool KeepsMouseWhileLoading(QWidget *, const QEvent *) const override { return false; }
    void RepaintElementWindow() override {}
    QString SelectedText() const override { return QString(); }
    // Gives the element number only for the window that the element window service names as its
    // dialog owner; a null window, another window or a missing element window gives 0. Exists is
    // asked before DialogOwner and TheElement, so these two are not called while there is no
    // element window.
    int DisplayedElement(QWidget *window) const override
    {
        TElementWindowServices &elements = Services().ElementWindow();
        return window && elements.Exists() && window == elements.DialogOwner() ? elements.TheElement() : 0;
    }
    // The cast goes from the service interface to the QObject side of the same object; a double
    // that is not a QObject as well gives null here.
    QObject *MainWindow() const override { return dynamic_cast<QObject *>(&Services().MainWindow()); }
    QPushButton *LearnButton() const override { return nullptr; }
    bool IsRegistryWindow(QWidget *) const override { return false; }
    void EnableRegistryShortcuts(QWidget *, bool) override {}
    void RunCommand(TWebCommand) override {}
    void MakeCurrent(QWidget *, int) override {}
    void SetDragState(QWidget *, int) override {}
    void ElementMouseDown(QWidget *, QWidget *, bool, int, int) override {}
    void PasteImage(QWidget *, int) override {}
    void LockReadPointOnSearch() override {}
    void PopupComponentMenu(QWidget *, int, const QPoint &) override {}
    void ShowStatusText(const QString &) override {}
};

// Stopping a script ends the interpreter's run.
class TNullScriptHost : public TScriptHost {
public:
    int ComponentNo() override { return 0; }
    TComponentType GetType(int) override { return ctNone; }
    int GetComponentFromName(const QString &) override { return 0; }
    int CurrentComponent() override { return 0; }
    int ElementCount() override { return 0; }
    // The message is dropped, so nothing posted here comes back to a script.
    void Post(int, qintptr, qintptr, bool) override {}
    void StartScriptTimer(int) override {}
    void SetScriptButtonState(int, int) override {}
    void StopPlayers() override {}
    // The one operation here with an effect: a script that asks to stop would otherwise run on, as
    // the null host has no other way to end it.
    void StopScripts() override
    {
        // StopScript is called only during a run, so a stop request while idle changes nothing.
        if (Scripts().ScriptRunning)
            Scripts().StopScript();
    }
    void HideComponent(int) override {}
    void ShowComponent(int) override {}
    void ToggleComponent(int) override {}
    void MoveComponent(int, int, int) override {}
    void SetTextExtrinsic(int, const QString &) override {}
    bool SetFontFromRegistry(int, const QString &) override { return false; }
    bool DisplayImage(int, const QString &) override { return false; }
    int FindImageMember(const QString &) override { return 0; }
    int ImageFormat(int) override { return 0; }
    QString ImageFile(int) override { return QString(); }
    // A default QSize is invalid (-1 by -1), not 0 by 0; isEmpty is true for it.
    QSize FrameTargetSize(int) override { return {}; }
    void PaintFrame(int, const QImage &, const QRect &) override {}
    bool HasTranslationRegistry() override { return false; }
    void Translate(int) override {}
    bool PlayerOpen(int) override { return false; }
    int64_t PlayerPosition(int) override { return 0; }
    void SetStatusBar(bool) override {}
    QString SlotFile(int, const QString &) override { return QString(); }
    void SetHitTest(int, std::span<const QPoint>) override {}
    // The spans only view the caller's data: an override that records them must copy the points
    // and numbers before it returns.
    void SetDragMatch(TDragMatchMode, std::span<const int32_t>, std::span<const int32_t>,
                      std::span<const QPoint>) override {}
    void SetTransparentDrags(bool) override {}
    void WaitForGrade(int) override {}
};
