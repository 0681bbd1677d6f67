#pragma once
// The HTML component: a browser view that shows one HTML text of the text
// registry, lets the user edit it in place and saves the edited HTML back.
//
// The element window makes one for every HTML component of the element on
// screen (component numbers 1 to 100, kept in Tag); the template window, the
// registry window's member view and the import dialogs make their own. Every
// look at or change of the document goes through the page's bridge
// (platform/web/WebBridge.h): a script of the program's own world, run and waited
// for. The document itself runs no scripts.
//
// A file is shown through a display copy in the temporary folder
// ("Element#<e>-Component#<n>.htm"), which keeps the file's bytes; a text is
// written into the view with the temporary folder as its base. What is read
// back (SourceText) is pure ASCII, with the program's own markers spelled as
// the program writes them.
//
// Positions in the text (selections) count characters by one rule, the same
// in both directions: walking the body's text in document order, every
// character of a text node counts one, except that outside preformatted
// blocks a run of white space counts one and white space at the start of a
// line none; a line break ("<br>") counts one; the boundary between two block
// elements (paragraphs, list items, cells, ...) counts one when text stands on
// both sides of it. So "<p>abc</p><p>de</p>" has 6 positions: "abc", the
// boundary, "de". Positions saved by other programs may land a little off.
//
// The operations report their failures with the texts that the program's users
// know and return a neutral value (empty text, 0, false).
#include "core/Fonts.h"
#include "core/ServiceTypes.h"
#include "core/WindowMessages.h"
#include "registries/FontRecord.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWebEngineView>
#include <cstdint>
#include <exception>

class QContextMenuEvent;
class QUrl;
class TWeb;
class TWebPage;

// The frame drawn on the body of a component that is not being edited.
enum TBorderType : uint8_t { btNone, btFull, btInner, btPlainText, btEdit, btEML, btRTF };

// Commands of the editing command group (the numbers the callers pass).
inline constexpr int IDM_FONT = 90;
inline constexpr int IDM_JUSTIFYCENTER = 57;
inline constexpr int IDM_JUSTIFYLEFT = 59;
inline constexpr int IDM_JUSTIFYRIGHT = 60;
inline constexpr int IDM_ORDERLIST = 2184;
inline constexpr int IDM_UNORDERLIST = 2185;

// ---- State of the process ----

// What the browser says of itself, read once at start-up (ReadBrowserData).
extern TBrowserData BrowserData;
// Set while a document is written into a component and while the load pump
// runs; other windows test it.
extern bool LoadingHTML;

// Whether a key pressed in an HTML page that is not being edited is the
// element window's, as it is over a plain text: Return and Enter (the learn
// bar's default button) and the grade digits, without Ctrl, Alt or Shift.
bool LearningKeyForWindow(int Key, Qt::KeyboardModifiers Modifiers);
// Set while ClearHighlight writes the text back (no highlighting meanwhile).
extern bool ClearingHighlight;
// Reloads requested for the displayed element by pages that cancel their own
// history; the element window clears it when it shows an element.
extern int NavigationCallbacks;
// The two current search texts (set by the find and replace dialogs).
extern QString SearchText1;
extern QString SearchText2;
// The address of the last link clicked in a component.
extern QString LastHyperlink;
// The component whose keyboard hook is installed; 0 = none.
extern uint8_t KeyboardHookCompNo;

// Takes the keyboard hook away when web holds it (or a component that is
// gone held it); KeyboardHookCompNo becomes 0 then.
void ReleaseKeyboardHook(const TWeb *web);

// Reads the browser's navigator strings into BrowserData and the browser's
// version into IEVersion (the engine's major version); before any window
// exists. The version stays 0 when the engine cannot be reached.
void ReadBrowserData();

class TWeb : public QWebEngineView {
    Q_OBJECT
public:
    explicit TWeb(QWidget *Owner = nullptr);
    ~TWeb() override;

    // ---- Fields ----
    // The document is a page reached by following an address beginning "HTTP".
    bool ExternalSite = false;
    // The HTML changed since it was loaded or saved.
    bool Modified = false;
    // Set by the owner: no event hooks, no editing.
    bool ReadOnly = false;
    // The component shows the video player page.
    bool IsYouTube = false;
    // A right click opens the element window's component menu.
    bool QuorvalenMenu = true;
    // A reference block was appended at loading.
    bool HadReferences = false;
    // Set by the owner: the whole document is kept, not only the body.
    bool FullHTML = false;
    // Set by the owner: the component belongs to the answer.
    bool Answer = false;
    // The body is content-editable now.
    bool Editable = false;
    // Set by the owner while the component leaves editing only for a moment
    // (the element window showing an extract's or a cloze's new child behind
    // its update lock): the page itself stays editable, as making it editable
    // again has the whole text styled and laid out anew.
    bool KeepsPageEditable = false;
    int32_t TheTextSlot = 0;
    int32_t TheTextPosit = 0;
    int32_t LastClickX = 0;
    int32_t LastClickY = 0;
    // The window that shows the component (element window, template window or
    // another), set by the creator.
    QPointer<QWidget> TheParentForm;
    TBorderType TheBorderType = btFull;
    // The font ApplyDefaultFont gives to an empty text (not owned; none).
    const TFont *DefaultFont = nullptr;
    QString StyleSheetFile;
    bool IsHighlighted = false;
    bool CtrlToBeProcessed = false;
    bool ShiftToBeProcessed = false;
    // The component number (set by the owner with TheParentForm).
    int Tag = 0;

    TWebPage *Page() const { return FPage; }
    // A document is present (WaitLoad found it).
    bool HasDocument() const { return FDoc; }

    // ---- Loading and saving ----
    uint8_t CompNo() const { return uint8_t(Tag); }
    bool Visible() const;
    void LoadFile(const QString &FileName);
    void SafeLoadFile(const QString &FileName);
    void LoadPlainText(const QString &TheText);
    // Shows a video player page: the one page whose own script runs, and
    // which may open the remote player page of the settings.
    void ShowVideoPage(const QString &FileName);
    void SetHTMLText(const QString &HTML);
    void SetText(const QString &HTML);
    void Clear();
    void WaitLoad(bool peek);
    void CompleteLoading();
    void NavigateComplete2();
    QString Text();
    QString SourceText(bool full);
    // The body's source (as SourceText(false) reads it) with HTML in place of
    // the selection; the document shown stays as it is. Empty without a
    // document.
    QString SourceWithSelectionAs(const QString &HTML);
    QString SafeFullSource();
    bool NavigationCanceled(const QString &HTML);
    bool IsPageNotDisplayed(const QString &HTML);
    bool IsPageNotFound(const QString &HTML);
    bool IsErrorPage(const QString &HTML);
    int SaveHTML();
    void ApplyStyleSheet();
    void SetDefaultFont(int &FontItem);
    void ApplyDefaultFont();

    // ---- Form fields (components/web/WebFields.cpp) ----
    // The values of the document's input elements and the text and value of
    // its option elements, each in document order; false when the document
    // cannot be read.
    struct TOption {
        QString Text, Value;
    };
    bool ReadFormFields(QStringList &Inputs, QList<TOption> &Options);

    // ---- Selection ----
    // A text range of the selection exists (there is a body).
    bool GetTextRange();
    int SelStart();
    int SelEnd();
    int SelLength() { return SelEnd() - SelStart(); }
    void GetSelection(int &Start, int &Length);
    void SetSelection(int Start, int Length);
    void SelectAll() { SetSelection(0, 1000000); }
    void SelectEndOfText();
    void ClearSelection();
    QString SelText();
    QString GetHTMLSelection();
    bool ReplaceSelection(const QString &HTML) { return ReplaceSelectionExt(HTML, false); }
    bool ReplaceSelectionError(const QString &HTML) { return ReplaceSelectionExt(HTML, true); }
    bool ReplaceSelectionExt(const QString &HTML, bool ShowError);
    // Marks the selection as processed with Marking, one element that holds
    // the selection's HTML ("<span class=extract>" + fragment + "</span>"):
    // the selection is replaced by it. A selection that holds blocks (whole
    // paragraphs, list items, cells) is marked block by block instead, the
    // selected text of each block inside a copy of the marking's element, so
    // that the marking paints and outlives the source being read again; the
    // text keeps its positions. The marking (the markings, from the first to
    // the last) is selected afterwards. False when the marking cannot be
    // written.
    bool MarkSelection(const QString &Marking);
    // Puts the caret right after the processed marking (class extract or
    // clozed) that holds the end of the selection or ends there, or at the
    // selection's end when none does. The text typed next at that caret goes
    // after the marking (the browser would add it to the marking).
    void CaretAfterMarking();
    void FindText(const QString &TheText);
    void ReplaceStrings(const QString &OldStr, const QString &NewStr);
    int GetScrollTop();
    void SetScrollTop(int ScrollTop);
    void PlaceCaretAt(int X, int Y);

    // ---- Formatting and the clipboard ----
    void Undo();
    void Subscript();
    void Superscript();
    void Indent(bool Indent);
    void SetBackgroundColor(TColor Color);
    void ToggleBullet();
    void ToggleNumbering();
    void Align(int IDM);
    void FontDialog();
    void Delete();
    bool Paste();
    void Cut();
    void Copy();
    bool PatientPaste();
    void SetFont(const TFont &AFont) { SetFontFields(AFont, sfAll); }
    void SetFontFields(const TFont &AFont, TSetFontMode SetFontMode);
    void GetFont(TFont &AFont);
    TColor GetBackgroundColor();
    void SetRTL(const QString &RTLstr);
    QString GetRTL();
    // Runs an editing command by its number; 0 without a document.
    int SpecialCommand(int Cmd, bool PromptUser);
    void PasteElementLink();

    // ---- Highlighting, deletion, states ----
    bool Highlight(const QString &Text, bool Focus);
    void HighlightSearch();
    bool FindNextHighlight();
    bool ClearHighlight();
    bool DeletePriorText();
    bool DeleteAfterText();
    void SetState(bool Edit);
    void SetBorderType(TBorderType BorderType);

    // ---- Events ----
    // The document's mouse-down, key and context-menu events reach the
    // component from CompleteLoading to the next document or the end.
    void AssignDocumentEvents();
    // The document's events, as the page describes them (key: the key code,
    // char, ctrl, shift, alt, button: 0 for the left one, x and y in the
    // view, href: the address of the clicked link, sel: the length of the
    // selected text, body: whether the document has a body).
    void DocumentMouseDown(const QVariantMap &Event);
    void DocumentKeyPress();
    void DocumentKeyDown(const QVariantMap &Event);
    // A right click: true when the element window's component menu was shown
    // instead of the browser's.
    bool DocumentContextMenu(const QPoint &GlobalPos);
    // The event's target lies in a link with an address (LastHyperlink then);
    // true for the left button.
    bool ClickedHyperlink(const QVariantMap &Event);
    // The keyboard hook of an edited component of the element window (only
    // the component of KeyboardHookCompNo takes it away again).
    void ReassignKeyboardHandler(uint8_t CompNo, bool TurnOn);
    // The hook's view of an event on its way to receiver: true when it was
    // handled (and goes no further).
    bool ApplicationMessage(QObject *Receiver, QEvent *Event);
    // A navigation the document starts: false cancels it. Internal links are
    // followed by the program; a page reaches outside addresses only by a
    // click on an http or https link.
    bool BeforeNavigate2(const QUrl &URL, int NavigationType);
    // The browser's command state (2: going back) changed.
    void CommandStateChange(int Command, bool Enable);
    void StatusTextChange(const QString &Text);
    // The browser goes back in its history; false without one.
    bool Backtrack();
    void SetFocus();
    // Appends the displayed element's reference block (replacing one the
    // text holds) to the HTML shown.
    void AppendReferences(QString &HTML);
    // The reference block read back when saving becomes the element's
    // reference.
    void UpdateReferences(const QString &TheRef);

protected:
    bool event(QEvent *e) override;
    // The learning keys pressed in a page that is not edited go to the
    // element window (see LearningKeyForWindow).
    bool eventFilter(QObject *watched, QEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void ReportError(const QString &Text, const std::exception *E = nullptr) const;
    QString ErrorContext() const;
    bool IsElementWindow() const;
    bool IsTemplateWindow() const;
    // Asks the page's state; false while a load runs or when there is no HTML
    // document.
    void ReadDocumentState();
    QVariant Call(const QString &Function, const QVariantList &Args = {});
    // Puts HTML in place of the selection with the document's function.
    bool ChangeSelection(const QString &Function, const QString &HTML, bool ShowError);
    // Writes the text into the view and waits for it.
    void WriteDocument(const QString &HTML);
    void BackupDeletedText(const QString &Text);
    void DocumentEvent(const QString &Name, const QVariantMap &Data);
    // The window's displayed element, when it is the element window or one
    // derived from it (the template window); -1 for another window.
    int ElementOfWindow() const;
    bool Exec(const QString &Command, const QVariant &Value = QVariant());
    bool HasBody();

    TWebPage *FPage = nullptr;
    bool FDoc = false;
    // The document has shown its body (it keeps it).
    bool FBody = false;
    QString FReadyState;
    bool FEventsAssigned = false;
    // Set while the component writes a document itself (it completes the
    // load), so the engine's load end does not complete it again.
    int FWriting = 0;
};
