#pragma once
// The template window: an element window that shows and edits one member of
// the template registry instead of an element. The registry window of the
// template registry holds one and shows the selected member in it; edits are
// written to the template shown when another one is selected.
#include "elementwindow/ElWind.h"

class TElWindForm;
class QWidget;

class TTemplateElWind : public TElWind {
public:
    explicit TTemplateElWind(TElWindForm *form);

    // A new form with a template window as its logic.
    static TElWindForm *CreateForm(QWidget *parent = nullptr);

    // The template-registry position of the template shown; 0 for none.
    int TemplatePosit = 0;

    // Shows template Posit (0 shows nothing), writing the edits of the
    // template shown so far to it first. A template asked for while one is
    // being built (its pages load and let the application run: the registry
    // window's activation refreshes its list) is shown when that one stands;
    // the components being built are never taken away under it.
    void ShowTemplate(int Posit);

    // The template's element type (its member's format byte).
    TElementType GetElementType() override;
    // Open editors back into the data, then the data as the template's.
    void SaveComponents() override;
    void SetElementType(TElementType EType, bool Ask) override;
    // Disables the template commands of the menu.
    void SetTemplateMenu() override;

private:
    void buildTemplate(int Posit);
    bool FBuilding = false;
    // The template asked for while one was being built (-1: none).
    int FAskedMeanwhile = -1;
};

// The standard name of a built-in template is PredefinedTemplateName
// (components/ComponentData.h). Applies the built-in template to the element
// shown in the element window; false when the template cannot be found.
bool ApplyPredefinedTemplate(int Template);
