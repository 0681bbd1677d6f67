#pragma once
// The element window's answers to the HTML components it shows: its
// component count and states, its Learn button, the current component, the
// status text and the commands its keys run. Installed by the element window
// while it lives.
#include "components/web/WebHost.h"

class TElWind;

class TElWindWebHost : public TWebHostServices {
public:
    explicit TElWindWebHost(TElWind &window) : FWindow(window) {}

    int ComponentCount() const override;
    bool ComponentEdited(QWidget *window, int compNo) const override;
    bool ComponentVisible(QWidget *window, int compNo) const override;
    void ClearMustReloadComponents() override;
    void RepaintElementWindow() override;
    QPushButton *LearnButton() const override;
    void RunCommand(TWebCommand command) override;
    void MakeCurrent(QWidget *window, int compNo) override;
    void SetDragState(QWidget *window, int compNo) override;
    // A click in a displayed HTML text is a click on its component.
    void ElementMouseDown(QWidget *window, QWidget *component, bool ctrl, int x, int y) override;
    void LockReadPointOnSearch() override;
    void ShowStatusText(const QString &text) override;
    // The registry windows: their button accelerators are off while their
    // HTML view is edited.
    bool IsRegistryWindow(QWidget *window) const override;
    void EnableRegistryShortcuts(QWidget *window, bool enable) override;

private:
    // The element window itself when window is its form.
    TElWind *Own(QWidget *window) const;
    TElWind &FWindow;
};
