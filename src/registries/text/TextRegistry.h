#pragma once
// The text registries (texts and comments) and the template registry.
//
// A text member's name is the text itself in plain form, so that equal texts
// are stored once. Formatted texts keep their form beside the name, by the
// member's format byte:
//   0, 3  plain text (the comment registry's new members get 0, the text
//         registry's 3); slot 0 (slot data may hold the position of a picture
//         imported from the address the text names)
//   1     RTF: slot is the 1-based byte offset of the text in the registry's
//         RTF store, slot data its length in bytes
//   2     HTML (text registry only): the page slot + ".htm" in the file space
//   4     e-mail message (text registry only): slot + ".eml" in the file space
// The RTF store registry/<RegistryName>.rtf ("Text.rtf", "Comment.rtf") is a
// plain concatenation of RTF texts: a text rewritten no longer than before is
// written over its old bytes, a longer one is appended; space is never
// reclaimed (the repair's registry rebuild compacts the store). Offsets are
// 32-bit.
//
// Rich edits are QTextEdits; the RTF goes through the one codec
// (core/RtfCodec.h), and stored bytes change only when a text is saved again.
// A rich edit's "Tag" property is the number of the component it shows.
#include "registries/Registry.h"

#include <QByteArray>

class QTextEdit;
class TLexiconRegistry;
class TWeb;
struct TReference;

class TTextRegistry : public TRegistry {
public:
    // The registry of that type (rtText, rtComment) over the files of that
    // name; the RTF store is created when missing. An empty name is reported
    // ("Filename is empty at TextRegistry.Create") and refused by the
    // registry.
    TTextRegistry(TRegistryType RType, const QString &filename, TDatabase *owner = nullptr);

    // The lexicon that the text registry's names go to while the collection
    // compiles one; none until then.
    TLexiconRegistry *LexiconRegistry = nullptr;

    // ---- Files ----
    // The registry's files and an empty RTF store.
    void CreateRegistryFiles() override;
    // The path of the RTF store (an existing store found without regard to
    // letter case).
    QString RTFStoreName() const;

    // ---- RTF texts ----
    // Stores the RTF file as the formatted form of text member Posit (format
    // 1): written over its old bytes when it fits, else appended to the store.
    // With Prompt, an HTML member is made plain first after the question
    // "Do you want to change formatting from HTML to RTF?" (No stops), and a
    // shared member's users are shown again. A text under 100 bytes is
    // stored with a warning.
    void IntegrateRTFFile(int Posit, const QString &FileName, bool Prompt);
    // The rich edit's document as RTF (through temp/temp.rtf) stored for
    // member Posit (IntegrateRTFFile with Prompt).
    void SaveRTFToPosition(QTextEdit *RichEdit, int Posit);
    // The member named by the rich edit's plain text (an equal text reused)
    // with the rich edit's RTF; its position, or 0.
    int SaveRTF(QTextEdit *RichEdit);
    // Shows member Posit in the rich edit: an RTF member with its formatting,
    // any other as its plain text in the collection's answer font (when the
    // rich edit shows an answer component) or question font. The rich edit is
    // left unmodified. Position 0 does nothing.
    void LoadRichEditFromPosition(QTextEdit *RichEdit, int Posit);
    // Copies Len bytes at the 1-based byte Pos of an RTF store into a file.
    // An empty RTFFile is the collection's registry/text.rtf; an empty
    // TempFile the collection's temp/temp.rtf. Pos or Len not positive write
    // an empty file. False after a reported failure.
    bool ExtractTempRTFFile(QString RTFFile, int Pos, int Len, QString TempFile);
    // One RTF text of another store (collection import) as a member: the
    // name's characters 2 become line breaks, and a name of 2,100 characters
    // or more is replaced by the RTF's plain text. Its position, or 0.
    int ImportFromRTFFile(QString RTFName, const QString &RTFFile, int Pos, int Len);
    // The stored RTF of member Posit (empty for a member that is not an RTF
    // text).
    QByteArray RTFFromPosition(int Posit);

    // ---- Plain texts, titles, translations ----
    // Turns the text at position into plain text (format 3, no slot, no slot
    // data): an HTML or e-mail file is deleted (a text with one user counts
    // as unused, so its slot is freed), an RTF text only loses its offset.
    // Nothing changes when the user keeps the file.
    void MakeSimpleText(int Posit);
    // Stores an element's title: the member of that text (added when
    // missing); when it differs from TitlePtr, the element stops using the
    // old title member and uses the new one. The title's position (after a
    // reported failure, the position found so far).
    int SetTitle(int TitlePtr, const QString &Title, int ElementNo);
    // The member of TheText (an equal text reused) gets TheTranslation as its
    // translation; an empty translation or "?" deletes the translation. The
    // text's position (Posit without a translation registry).
    int ReplaceTranslation(int Posit, const QString &TheText, const QString &TheTranslation);

    // ---- Replacing ----
    // The name's replacement, then the same replacement in the member's RTF
    // or HTML (formats 1, 2, 4) when the name changed.
    int ReplaceMemberStrings(int position, QString nameText, const QString &oldText, const QString &newText,
                             unsigned options) override;
    // The replacement inside member Posit's HTML file, when it exists.
    void ReplaceHTMTexts(int Posit, const QString &OldStr, const QString &NewStr, unsigned Options);

    // ---- HTML texts ----
    // Saves an HTML text (or a plain one) as a member: the name is its plain
    // form; HTML goes to its best position with a page in the file space,
    // other text becomes a plain member. Its position, or 0.
    int SaveHTML(const QString &Source);
    // Saves an HTML page as the member named MemberName: TheTextPosit becomes
    // the member's position (0 for an empty name) and TheTextSlot the slot of
    // its page file.
    void SaveHTMLToBestPosition(const QString &Source, const QString &MemberName, int &TheTextPosit,
                                int &TheTextSlot);
    // The member of that (cleaned) name, added where it sorts when missing;
    // 0 for an empty name.
    void FindBestHTMLPosition(const QString &MemberName, int &TheTextPosit);
    // Writes the page of member Posit (format 2, a file-space slot given when
    // it has none). A source that is not HTML turns the member into a plain
    // text named by it, without a slot. TheTextSlot: the slot whose
    // companion "_files" folder the page's paths point at (in), the member's
    // slot (out).
    void SaveHTMToPosition(const QString &Source, int &Posit, int &TheTextSlot);
    // The page of member Posit as 8-bit text; empty when it has none.
    QString HTMLFromPosition(int Posit);
    // Runs the HTML filter (advertising, scripts, frames) over the member's
    // page file.
    void FilterNewHTMLFile(int Posit);
    // Whether the picture of a web page was imported before: the text member
    // named by the picture's address (or else its thumbnail's) keeps the
    // image's position, which ImagePosit receives; true when that image is
    // not deleted.
    bool ImageAlreadyImported(const QString &ImageURL, const QString &ThumbURL, const QString &PageURL,
                              int &ImagePosit);

    // ---- Texts shown in HTML components ----
    // Shows text member Posit (following its redirection, which Posit then
    // names) in the component, by its format: an HTML member as its page, an
    // e-mail member as its message, a plain one as its text; an RTF member
    // shows its plain text at once and asks the element window
    // (WM_QV_LOADRTFINTOHTML with the component and the displayed element)
    // to convert it with LoadRTFToAWeb. The component's position becomes
    // Posit; position 0 empties it.
    void LoadHTMFromPosition(TWeb *AWeb, int &Posit);
    // Shows the member's text (its name; none for position 0) in the HTML
    // component as plain text; a video code goes to the video view.
    void LoadWebText(TWeb *AWeb, int Posit);
    // Converts RTF member Posit into the component's body as HTML (the
    // member's plain text when the RTF holds none), scrolled to the top and
    // marked modified, so that it is saved as an HTML text.
    void LoadRTFToAWeb(TWeb *AWeb, int &Posit);

protected:
    TLexiconRegistry *TextLexicon() const override { return TheType == rtText ? LexiconRegistry : nullptr; }

private:
    void CreateRTFStore();
    // temp/temp.rtf of the collection (the folder made when missing).
    QString TempRTFFile() const;
    // The store's bytes of the member (Slot, SlotData); throws on failure.
    QByteArray ReadRTFBytes(const QString &store, int Pos, int Len);
    void LoadRTFFromStore(QTextEdit *RichEdit, int Posit);
    void ReplaceInRTF(int Posit, const QString &OldStr, const QString &NewStr, unsigned Options);
    // The views of LoadHTMFromPosition: an HTML member's page; an e-mail
    // member's message; a video code.
    void LoadHTMLFileView(TWeb *AWeb, int Posit);
    void LoadEMLView(TWeb *AWeb, int Posit);
    // A message shown in the element window: the element's reference as its
    // header (to the message's recipient) before it, the element's reference
    // block at its end.
    void AddMailReferences(TWeb *AWeb, const TReference &Header, QString &HTML);
    void LoadYouTubeView(TWeb *AWeb, const QString &Text);
};

