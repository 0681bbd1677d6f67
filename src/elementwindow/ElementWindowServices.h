#pragma once
// The element window as the rest of the program reaches it: the one contract
// of the learning screen. It extends what the core already asks of the window
// (TElementWindowServices of core/Services.h) by the operations that the
// registries and the element components call. Every operation does the least
// (nothing, false, 0) until the element window gives it its work; the window
// installs itself here and as the core's element-window services, and tests
// install recording doubles (tests/support/ServiceDoubles.h installs one in
// both places).
#include "core/Services.h"

#include <QSize>
#include <cstdint>

// Where a change of the displayed element's components must be written when
// they are saved again (one bit per flag).
enum TModifyFlag : uint8_t { modTemplate, modSource, modImposeOnSource, modImposeOnTemplate, modDetach };
using TModifyStatus = uint8_t;

constexpr TModifyStatus ModifyFlags(TModifyFlag flag)
{
    return TModifyStatus(1u << flag);
}
constexpr TModifyStatus operator|(TModifyFlag a, TModifyFlag b)
{
    return TModifyStatus(ModifyFlags(a) | ModifyFlags(b));
}

// Set while a batch command runs (importing all mails, splitting an
// article): the questions of the commands it runs take their default answers.
inline bool BatchMode = false;
// Set when references were updated; the element window reads and clears it
// to show them again.
inline bool ReferencesChanged = false;

class TComponentData;

class TElWindServices : public TElementWindowServices {
public:
    // The component set of the displayed element, which a collection text
    // import borrows while it runs (null without a window).
    virtual TComponentData *ComponentSet() { return nullptr; }
    // Saves the displayed element's components as a new named template of
    // the template registry and attaches it; its position, 0 on failure.
    virtual int SaveAsNamedTemplate(const QString &Name, bool WithObjects) { return 0; }
    // Adds the flags to the displayed element's modification state, so that
    // its components are saved again.
    virtual void SetModified(TModifyStatus flags) {}
    // Whether component compNo of the displayed element is an answer.
    virtual bool IsAnswer(int compNo) const { return false; }
    // The component area (the scroll box that holds the components): its
    // size in pixels is what scaled component rectangles are fractions of.
    // Empty while there is no window.
    virtual QSize ComponentAreaSize() const { return {}; }
    // Reschedules the displayed element interval days from today (-1: asks
    // for the interval); with correctPriority its priority follows the change
    // of interval.
    virtual void JumpIntervalExt(int interval, bool correctPriority) {}
    // The reset-history command on the displayed element (it asks first).
    virtual void MIResetRepHistClick() {}
    // Inserts a hyperlink text (an internal link form) at the caret of
    // component compNo of the displayed element.
    virtual void InsertLink(int compNo, const QString &link) {}
    // Fills the displayed element as a video element: the video template's
    // first (HTML) component gets the video code, read-only, its second the
    // link text; the element is shown again in the display state.
    virtual void ShowVideoElement(const QString &code, const QString &linkText) {}
    // Puts every component of the displayed element into the display state
    // (a dialog that works on the element, such as the web import, shows it
    // plainly while it is open).
    virtual void EnterDisplayState() {}
    // Leaves whatever mode the window is in, as the Escape key does.
    virtual void EscapeMode() {}

    // ---- A component's text: the translation editor and the spelling check ----
    // (The component's text stored again as plain text: SetPlainText of the
    // core's contract.) The component's text member, and pointing the component at another.
    virtual int GetTextItem(int compNo) { return 0; }
    virtual bool SetTextItem(int compNo, int posit) { return false; }
    // Writes the displayed element's components as the modify flags say.
    virtual void SaveComponents() {}
    // The length of the component's text; the selection in it (0-based
    // start, length) set and read; the next word after the caret selected;
    // the selected text, and its replacement.
    virtual int GetTextLength(int compNo) { return 0; }
    virtual void SetTextSelection(int compNo, int start, int length) {}
    virtual void GetTextSelection(int compNo, int &start, int &length) { start = length = 0; }
    virtual void SelectFirstWord(int compNo) {}
    virtual QString GetSelectedText(int compNo) { return QString(); }
    virtual void ReplaceSelection(int compNo, const QString &text) {}
    // Puts the component into a display state (TDisplayState).
    virtual void SetComponentState(int compNo, uint8_t state) {}

    // ---- The component editors ----
    // The colour the component is shown in (TColor; the window colour for
    // none) and its hyperlink (a link member; 0 for none).
    virtual int32_t GetColor(int compNo) { return -16; }
    virtual int GetHyperlink(int compNo) { return 0; }
    // Shows the component's position and size (after its editor moved or
    // was resized).
    virtual void ShowSize(int compNo) {}
    // The mouse and drag events of an editor, in the component area's
    // coordinates (FormMouseDown: the editor's own); the drag source is the
    // object dragged.
    virtual void FormMouseDown(QObject *sender, int button, int modifiers, int x, int y) {}
    virtual void FormMouseMove(QObject *sender, int modifiers, int x, int y) {}
    virtual void FormDragOver(QObject *sender, QObject *source, int x, int y, bool &accept) { accept = false; }
    virtual void FormDragDrop(QObject *sender, QObject *source, int x, int y) {}
    // The editor of compNo is being dragged: the drop shadow goes, and a
    // mark on the component is cleared (the marks redrawn).
    virtual void HideShadow() {}
    virtual void UnmarkComponent(int compNo) {}
    // The spelling result memo is hidden while a spelling pad is edited.
    virtual void HideSpellResult() {}

    // The element commands of the knowledge tree. Each does the least until
    // the element window's commands of the same name are built.
    // Displays a new element with the standard template of its type (an item
    // the item template, any other type the topic template); until then it
    // is displayed as it is.
    virtual void NewElementWithStandardTemplate(int element) { NewElement(element); }
    // Fills the displayed element from the element-as-text form on the
    // clipboard.
    virtual void PasteElementFromClipboard() {}
    // Puts the displayed element on the clipboard in its element-as-text form.
    virtual void CopyElementSource() {}
    // Duplicates the displayed element as its next sibling and displays the
    // copy.
    virtual void MIDuplicateClick() {}
    // Opens the first text component for editing ('E': every text
    // component; 'Q', 'A': the first question or answer text).
    virtual void EditFirst(QChar key) {}
    // Opens the priority dialog of the displayed element.
    virtual void EditPriority() {}
    // Executes a repetition of the displayed element now.
    virtual void ForceAndResume() {}
    // Shows the ancestors window in normal state with the displayed
    // element's path, the list focused.
    virtual void ShowPath() {}
    // Commits an uncommitted repetition and opens the element parameters
    // dialog of the displayed element.
    virtual void EditElementParameters() {}
    // Opens the registry of the current component's kind in link mode to
    // link a member to the component.
    virtual void MILinkMemberClick() {}
    // The find dialog's Find on the component being searched: the next
    // occurrence of the search text is selected (an HTML text highlights
    // every occurrence first).
    virtual void TextSearchDlgFind() {}
};

// The one access point. An installed implementation must live while it is
// installed; nullptr brings the default back. Returns what was installed.
TElWindServices &ElWindServices();
TElWindServices *SetElWindServices(TElWindServices *services);
