// The walks' lists: entries without a command, commands without an effect a
// user could see (each with its reason), commands that end the program, and
// the windows the walks must reach.
#include "WalkFixture.h"

// ---- States ----

namespace {

// First bit of the states without a collection. The open states fill the bits below it: two
// learning values, four levels and two translations for each kind of element. With the eight kinds
// that Name() lists, the open states take bits 0 to 127 and the closed ones start at 128. The
// factors 2, 4 and 2 must stay the same as those in Bit(), or closed and open states would share
// bits.
constexpr int ClosedBase = WalkElementCount * 2 * 4 * 2;

// Builds a set by trying the predicate on every combination of the five fields and setting the bit
// of each one it accepts. The predicate also gets the closed states, so one that tests neither
// Closed nor a kind of element lets them in. The set helpers below are all made this way, or from
// one another, and callers narrow them with &, | and ~.
template <class Keep>
TStates states(Keep keep)
{
    TStates set;
    // In the closed round the loops over element and learning still run, though Bit() ignores both
    // fields there. Each closed bit is therefore tried once for every pair of element and
    // learning, and is set as soon as the predicate accepts one of those pairs. Setting it again
    // changes nothing.
    for (int closed = 0; closed < 2; ++closed)
        for (int element = 0; element < WalkElementCount; ++element)
            for (int learning = 0; learning < 2; ++learning)
                for (int level = levBeginner; level <= levProfessional; ++level)
                    for (int translated = 0; translated < 2; ++translated) {
                        // The braces follow the field order of TWalkState: element, learning,
                        // level, translated, closed. The comparisons with 0 are needed because a
                        // braced initializer does not accept the narrowing of an int variable to
                        // bool, and the cast because an int does not turn into an enumeration by
                        // itself.
                        TWalkState s{TWalkElement(element), learning != 0, level, translated != 0, closed != 0};
                        if (keep(s))
                            set.set(s.Bit());
                    }
    return set;
}

} // namespace

// Gives each distinguishable state its own position in a TStates set. The sets carry no other
// description of a state, so a change of the numbering has to be made here and in ClosedBase
// together.
int TWalkState::Bit() const
{
    // Without a collection no element is shown, so the element and learning fields are left out
    // and only eight closed states remain. With eight kinds of element, Professional untranslated
    // gives 128 + 3 * 2 + 0 = 134.
    if (Closed)
        return ClosedBase + Level * 2 + Translated;
    // A number of mixed digits: element, then learning (2 values), level (4 values) and translated
    // (2 values). Element 1, in learning, at level 3, untranslated gives ((1 * 2 + 1) * 4 + 3) * 2
    // + 0 = 30. Levels must stay within 0 to 3: a level 4 outside learning would get the same bit
    // as level 0 of the same element in learning, since both add 8 to element * 16.
    return ((Element * 2 + Learning) * 4 + Level) * 2 + Translated;
}

// Puts the state into words, leaving out what does not apply: the kind of element and learning
// without a collection, the translation when there is none. An item in learning at Basic in a
// translated interface reads "item learned, Basic, translated"; a closed state at Beginner reads
// "no collection, Beginner".
QString TWalkState::Name() const
{
    // Indexed by the value of Element, so the names must stand in the order of the TWalkElement
    // values, one for each. A kind added without a name here would read past the end of the array.
    static const char *const elements[] = {"article", "item", "cloze", "picture", "sound", "video", "script", "task"};
    // Indexed by the value of Level, in the order from levBeginner to levProfessional that
    // states() runs through.
    static const char *const levels[] = {"Beginner", "Basic", "Middle", "Professional"};
    QStringList parts;
    if (Closed)
        parts << QStringLiteral("no collection");
    else
        parts << QString::fromLatin1(elements[Element]) + (Learning ? QStringLiteral(" learned") : QString());
    // The level is named for closed states too, since Bit() tells those apart by level and
    // translation.
    parts << QString::fromLatin1(levels[Level]);
    if (Translated)
        parts << QStringLiteral("translated");
    return parts.join(QStringLiteral(", "));
}

// The states with a collection open on one of the given kinds, at every level, in and out of
// learning, translated or not: sixteen states for each kind. An empty list gives an empty set.
// Most entries below start from this set, and intersecting with it is what keeps the closed states
// out of them.
TStates On(std::initializer_list<TWalkElement> elements)
{
    // Copied into a QList for its contains(). The lambda holds the list by reference, which is
    // sound because states() has finished with the lambda before this function returns.
    const QList<TWalkElement> kinds(elements);
    // Closed has to be tested: the loops of states() also fill in an element for the closed
    // states, and without the test every set of a kind would take in all the closed bits.
    return states([&](const TWalkState &s) { return !s.Closed && kinds.contains(s.Element); });
}

// The states with a collection open, whatever the element: the complement of WithoutCollection()
// among the states that the loops visit.
TStates AllElements()
{
    return states([](const TWalkState &s) { return !s.Closed; });
}

// The states in which Learn shows an element. Unlike Displayed(), it leaves the closed states out
// by itself.
TStates InLearning()
{
    // The test of Closed matters although nothing is learned without a collection. The loops also
    // try closed states with Learning set, and Bit() drops that flag, so every closed bit would
    // otherwise be set.
    return states([](const TWalkState &s) { return !s.Closed && s.Learning; });
}

// The states outside learning. The closed states are among them, because the loops try each of
// them with Learning unset as well. Whoever means a displayed element has to intersect this set
// with On() or AllElements().
TStates Displayed()
{
    return states([](const TWalkState &s) { return !s.Learning; });
}

// The states at the given levels, for every kind of element, in and out of learning, and for the
// closed states of those levels too. AtLevels({levProfessional}) alone therefore still holds two
// closed states, one translated and one untranslated.
TStates AtLevels(std::initializer_list<int> levels)
{
    // A copy for contains(), held by the lambda only while states() runs.
    const QList<int> chosen(levels);
    return states([&](const TWalkState &s) { return chosen.contains(s.Level); });
}

// The states with a translated interface at all four levels, closed ones included. Translation
// alone does not make the interface simplified: NoEffects() intersects this set with Beginner and
// Basic for that.
TStates Translated()
{
    return states([](const TWalkState &s) { return s.Translated; });
}

// The exact counterpart of Translated(): each state, closed or open, is in one of the two sets and
// never in both, because Translated is a digit of every bit number.
TStates Untranslated()
{
    return states([](const TWalkState &s) { return !s.Translated; });
}

// The eight closed states, four levels by two translations. The entry for the whole element window
// uses them, and since On() excludes them, no entry for a kind of element overlaps with it.
TStates WithoutCollection()
{
    return states([](const TWalkState &s) { return s.Closed; });
}

// The single state of the walk on the article at Professional. NoEffects() gives it to the entries
// that bring no states of their own, so a reason listed with it says nothing about other levels,
// other elements or a translated interface.
TStates OnTheArticle()
{
    // Each factor removes one dimension: On() fixes the element and drops the closed states,
    // Displayed() drops learning, and the last two fix level and translation. Since Name() lists
    // the article first, one bit is left: ((0 * 2 + 0) * 4 + 3) * 2 + 0 = 6.
    return On({weArticle}) & Displayed() & AtLevels({levProfessional}) & Untranslated();
}

// ---- The first walk ----

const std::map<QString, const char *> NoCommand = {
    {"ElementWindow/MIGlobalShortcuts/MIShowReference", "a hidden shortcut entry that runs nothing"},
};

// ---- The second walk ----

// On items, media, scripts and tasks, and during learning: the element
// window's walks on the other kinds of element (at Professional, the
// interface untranslated), outside learning with the first text current
// (the picture, sound, clip or script on those elements), and as Learn shows
// them.
namespace {

// Makes the entries for the walks at Professional on elements, most of them on kinds other than
// the article. NoEffects() appends them after the article's entries. One path may appear several
// times with different reasons, as Repeat Autoplay does, because each entry is limited to the
// kinds its reason is true for. When a kind is added to an entry, its reason has to hold for that
// kind as well.
std::vector<TNoEffect> OnElementKinds()
{
    // The limits common to the whole list. This set still contains the closed state of
    // Professional untranslated, which disappears only where it is intersected with a kind of
    // element, so no entry should use it alone.
    const TStates walked = AtLevels({levProfessional}) & Untranslated();
    // Both in and out of learning: two kinds by two gives four states. Entries that hold only for
    // the displayed element add & shown, those for Learn add & learned.
    const TStates items = On({weItem, weCloze}) & walked;
    // Six states, as learning is not yet decided. Undo repetition takes this set whole, because
    // its reason holds for these elements while Learn shows them too.
    const TStates media = On({wePicture, weSound, weVideo}) & walked;
    // A filter to intersect with a kind, not a set for an entry by itself: Displayed() lets the
    // closed state of this level through.
    const TStates shown = Displayed() & walked;
    // The counterpart of shown for the part of the walks in which Learn shows the elements.
    // Together they split a kind's states here into two halves without overlap.
    const TStates learned = InLearning() & walked;
    // The item without the cloze, for the reasons that rest on the item's own texts, such as its
    // four-letter answer being cut whole.
    const TStates item = On({weItem}) & walked;
    // The task changes during its walk: it starts without components and later gets an HTML text.
    // The reasons given for it therefore depend on whether a command comes before or after that
    // step.
    const TStates task = On({weTask}) & walked;
    // Kept apart from media because a script runs instead of playing, and because scripts share
    // several entries with tasks only outside learning.
    const TStates script = On({weScript}) & walked;
    // Named separately so that it can be left out: the reason for Extract during learning says
    // that the element has no picture, so that entry lists the other kinds one by one instead of
    // using media.
    const TStates picture = On({wePicture}) & walked;
    // Needed apart from the other media for reasons about the sound's own text and its empty Play
    // at set.
    const TStates sound = On({weSound}) & walked;
    // Repeat Autoplay fails on the clip for a cause outside the collection, the machine's lack of
    // sound output, so its reason cannot be shared with the sound or the picture.
    const TStates video = On({weVideo}) & walked;
    // Seven states, one for each kind but the article, all outside learning. The article is left
    // out because its reasons come from its own walk.
    const TStates notArticle = (items | media | script | task) & shown;
    // The reasons used more than once are kept as pointers to string literals. Literals last as
    // long as the program, so the entries may carry the pointers out of this function.
    const char *const plainFile = "the item's current text is plain: View file and Edit file open the file of a picture, "
                                  "a sound, a video, a script, an RTF or an HTML text only";
    // Used for the entries that mark a reference label, on items, media and scripts. The task is
    // not among them: its one component is an HTML text, for which this reason would be false.
    const char *const labelOnHtml = "reference labels are marked in an HTML text only, and the current component is no "
                                    "HTML text";
    // Shared by both priority commands, in the same states: items and media in and out of learning
    // (five kinds by two, ten states) plus the script and the task outside learning, twelve in
    // all. It rests on the spacing of the walk's short queue. With elements closer together, or a
    // larger step, an element could change its place and the reason would no longer hold.
    const char *const priorityStep = "a step of a tenth of a percent moves the element past no other element of the "
                                     "short queue: its place, and so the priority shown, stay";
    // For commands given after the task has got its HTML text. Two of its entries name a whole
    // submenu, their paths ending in a slash, and the wording is general enough to fit the
    // commands below them.
    const char *const noComponentOfKind = "the task's one component is its HTML text, current: a command on a picture, "
                                          "a sound, a video, a script or an OLE object has nothing to act on";
    // For commands given before the HTML text is added. If the order of the walk changed so that
    // Edit first question or Edit all came after that step, there would be a text to edit and this
    // reason would be wrong.
    const char *const noComponentYet = "the task has no component yet: a command on the element's texts has none "
                                       "to act on";
    // Depends on the same order as the reason before it: the mail commands come while the task is
    // still empty.
    const char *const mailOfNothing = "the task has no component yet: an element without components sends no mail";
    // Has two halves, and both must be true of a kind before it is added to the entry: no text
    // being edited, which holds for all kinds in learning, and nothing else to extract from, which
    // does not hold for the picture.
    const char *const notEditedInLearning = "no text is edited while Learn shows the element, and it has no picture or "
                                            "video page to extract from";
    // Each entry is a path, the states and the reason. Entries that share a path have separate
    // states, so one state finds one reason here: Go to read-point has one for items, which have
    // no read-point, and one for the task, where going there selects what is selected. A set may
    // also join both halves of the walk: the cloze button's holds the script outside learning, and
    // the script, the task and the article in it, four states.
    std::vector<TNoEffect> list = {
        // The item and the cloze: two plain texts, the question edited with
        // a word selected.
        {"ElementWindow/BottomPanel/EditFileBtn", items & shown, plainFile},
        {"ElementWindow/ComponentMenu/File/MIEditFile", items & shown, plainFile},
        {"ElementWindow/ComponentMenu/File/MIViewFile", items & shown, plainFile},
        {"ElementWindow/ElementMenu/MIOpenInNewWindow", items & shown,
         "no hyperlink was pointed at, and the file of the current text would be viewed: a plain text has none"},
        {"ElementWindow/ComponentMenu/File/MICopyPath", items & shown,
         "Copy path copies the file of a member kept in a file; the item's current text is plain, kept in its name"},
        {"ElementWindow/ComponentMenu/MIDefaultFont", (items | sound | task) & shown,
         "the current component has no font of its own: it shows the default one"},
        {"ElementWindow/ComponentMenu/MIDeleteHyperlink", notArticle, "the current component has no hyperlink to delete"},
        {"ElementWindow/ComponentMenu/MIMCT/MITestNone", (items | task) & shown,
         "the current text is in no test: None is its setting already"},
        {"ElementWindow/ElementMenu/Clipboard/MIUndo", (items | task) & shown,
         "the commands changed the text by setting it anew, nothing was typed: the editor has nothing to undo"},
        {"ElementWindow/ElementMenu/MIComponents/DragDown", (items | task) & shown,
         "the moves move the components being dragged; the current text is edited, none is dragged"},
        {"ElementWindow/ElementMenu/MIComponents/DragLeft", (items | task) & shown,
         "the moves move the components being dragged; the current text is edited, none is dragged"},
        {"ElementWindow/ElementMenu/MIComponents/DragRight", (items | task) & shown,
         "the moves move the components being dragged; the current text is edited, none is dragged"},
        {"ElementWindow/ElementMenu/MIComponents/DragUp", (items | task) & shown,
         "the moves move the components being dragged; the current text is edited, none is dragged"},
        {"ElementWindow/ElementMenu/MIEdit/MIEditFirstQuestion", items & shown,
         "the first text is the first question, edited and current already"},
        {"ElementWindow/BottomPanel/PasteBtn", items & shown,
         "the clipboard holds the selected word, copied by a command before: pasted over itself it changes nothing"},
        {"ElementWindow/ElementMenu/Clipboard/MIComponentPaste", item & shown,
         "Cut, given before, emptied the current text, and Copy put that empty text on the clipboard: an empty text "
         "pastes nothing"},
        {"ElementWindow/ElementMenu/Clipboard/MIDeleteContent", item & shown,
         "the current text, the item's four-letter answer that the component moves put first, was taken whole by Cut "
         "given before: no text is left to delete"},
        {"ElementWindow/ElementMenu/Reading/MIDeleteAfterText", items & shown,
         "text after the caret is deleted in an HTML text only; the item's texts are plain"},
        {"ElementWindow/ElementMenu/Reading/MIDeletePriorText", items & shown,
         "text before the caret is deleted in an HTML text only; the item's texts are plain"},
        {"ElementWindow/ElementMenu/Reading/MIDeleteProcessedTexts", items & shown,
         "processed text is marked and deleted in an HTML text only; the item's texts are plain"},
        {"ElementWindow/ElementMenu/Reading/Read-points/MISetReadPoint", items & shown,
         "a read-point is set in an RTF or HTML text only; the item's texts are plain"},
        {"ElementWindow/ElementMenu/Reading/Read-points/MIGoToReadPoint", items & shown,
         "the item has no read-point: one is set in an RTF or HTML text only"},
        {"ElementWindow/ElementMenu/Reading/Read-points/MIGoToReadPoint", task & shown,
         "the read-point is the selected word, set by the entry before: going there selects what is selected"},
        {"ElementWindow/ElementMenu/Text/Alignment/MILeft", items & shown, "the item's question is left-aligned already"},
        {"ElementWindow/ElementMenu/Text/Conversions/MITranscription", items & shown,
         "the phonetic registry is empty: no word of the item has a transcription"},
        {"ElementWindow/ElementMenu/Text/Conversions/MITranslateTexts", items & shown,
         "the translation registry holds no translation of the item's texts"},
        {"ElementWindow/ElementMenu/Text/MIFullHTML", items & shown,
         "Full HTML is a setting of an HTML text; the item's texts are plain"},
        {"ElementWindow/ElementMenu/Text/Paragraph/MISubscript", items & shown,
         "subscript is set in an HTML text only; the item's texts are plain"},
        {"ElementWindow/ElementMenu/Text/Paragraph/MISuperscript", items & shown,
         "superscript is set in an HTML text only; the item's texts are plain"},
        {"ElementWindow/ElementMenu/MIRepleatAutoPlay", (items | picture | task) & shown,
         "the element has no sound, video, script or binary file to play"},
        // References.
        {"ElementWindow/ElementMenu/MIReference/Email1", (items | media | script) & shown, labelOnHtml},
        {"ElementWindow/ElementMenu/MIReference/Link1", (items | media | script) & shown, labelOnHtml},
        {"ElementWindow/ElementMenu/MIReference/MIAuthor", (items | media | script) & shown, labelOnHtml},
        {"ElementWindow/ElementMenu/MIReference/MIComment", (items | media | script) & shown, labelOnHtml},
        {"ElementWindow/ElementMenu/MIReference/MIDateRef", (items | media | script) & shown, labelOnHtml},
        {"ElementWindow/ElementMenu/MIReference/MISource", (items | media | script) & shown, labelOnHtml},
        {"ElementWindow/ElementMenu/MIReference/MITitleRef", (items | media | script) & shown, labelOnHtml},
        {"ElementWindow/ElementMenu/MIReference/MIInsertCitation", (items | media | script) & shown,
         "a citation is inserted into an HTML text only, and the current component is no HTML text"},
        {"ElementWindow/ElementMenu/MIReference/MIDownload", notArticle,
         "the element is no video page: there are no references to download"},
        // Scheduling.
        {"ElementWindow/ElementMenu/MILearning/MIIncreasePriority", (items | media) | ((script | task) & shown),
         priorityStep},
        {"ElementWindow/ElementMenu/MILearning/MIDecreasePriority", (items | media) | ((script | task) & shown),
         priorityStep},
        {"ElementWindow/ElementMenu/MILearning/MIUndoRepetition", media | ((script | task) & shown),
         "the element has never been repeated: there is no repetition to undo"},
        {"ElementWindow/ElementMenu/MILearning/MITestRepetition", (items | media) & learned,
         "the test shows the element's question for learning, as Learn shows it already"},
        {"ElementWindow/ElementMenu/MILearning/MIDrill", On({weCloze}) & walked,
         "the cloze stands last in the final drill already, where Add to drill would put it"},
        // Pictures, sounds and clips: the picture, the sound or the clip
        // current.
        {"ElementWindow/ComponentMenu/MIImage/MIConvertPNG", picture & shown, "the picture is a PNG file already"},
        {"ElementWindow/BottomPanel/PlainTextBtn", sound & shown, "the sound's text is plain already"},
        {"ElementWindow/ElementMenu/Clipboard/MIDeleteContent", sound & shown,
         "Delete clears the selection of a text or unlinks a picture: a sound is neither"},
        {"ElementWindow/ElementMenu/Clipboard/MIComponentPaste", sound & shown,
         "the sound has no caption: Copy, given before, put its empty text on the clipboard, and an empty text pastes "
         "nothing"},
        {"ElementWindow/ElementMenu/MIRepleatAutoPlay", sound & shown,
         "the sound's Play at set is empty, as a new component's is: Repeat Autoplay plays a sound only in a state of "
         "that set, and the element has no video, script or binary file"},
        {"ElementWindow/ElementMenu/MIRepleatAutoPlay", video & shown,
         "the machine has no sound output, and the clip, a quarter of a second of a tone, has no pictures: its "
         "player does not open, which the program tells once a run, the first time it tries"},
        // The script: its script component current, no text edited.
        {"ElementWindow/BottomPanel/ClozeButton", (script & shown) | ((script | task | On({weArticle})) & learned),
         "a cloze is made of the selected text of the text being edited, and no text is edited"},
        {"ElementWindow/ElementMenu/Type/MITopic", script & shown, "the element with the script is a topic already"},
        {"ElementWindow/ElementMenu/MIRepleatAutoPlay", script & shown,
         "the script writes its line into the first text, which Edit first question, given before, left edited: a "
         "script shows a text in a component that is not edited or dragged only, and its run leaves nothing else"},
        // The task, as the task list makes it: no component until Add HTML
        // component, given after the mail and edit commands, gives it an
        // HTML text, current and edited with a word selected from then on.
        {"ElementWindow/ElementMenu/MIEmail/MISendElement", task & shown, mailOfNothing},
        {"ElementWindow/ElementMenu/MIEmail/MISendAsAttachment", task & shown, mailOfNothing},
        {"ElementWindow/ElementMenu/MIEmail/MIEMailFAQ", task & shown, mailOfNothing},
        {"ElementWindow/ElementMenu/MIEdit/MIEditFirstQuestion", task & shown, noComponentYet},
        {"ElementWindow/ElementMenu/MIEdit/MISearchText", task & shown,
         "the task has no component yet: with no current component Find in article does nothing"},
        {"ElementWindow/ComponentMenu/MIImage/", task & shown, noComponentOfKind},
        {"ElementWindow/ComponentMenu/MISoundVideo/", task & shown, noComponentOfKind},
        {"ElementWindow/ComponentMenu/MIInsertOLE", task & shown, noComponentOfKind},
        {"ElementWindow/ComponentMenu/MIScript", task & shown, noComponentOfKind},
        {"ElementWindow/ComponentMenu/MIRenameMember", task & shown,
         "an HTML text's member is not renamed from the element window, and the task's one component is its HTML text"},
        {"ElementWindow/ElementMenu/MIEdit/MIEditAll", task & shown, noComponentYet},
        {"ElementWindow/ElementMenu/MIEdit/MIEditFirstAnswer", task & shown, "the task has no answer"},
        // During learning.
        {"ElementWindow/BottomPanel/FontBtn", task & learned,
         "the task has no component: there is no text whose font to choose"},
        {"ElementWindow/BottomPanel/EditFileBtn", (items | media | script) & learned,
         "Learn leaves the question's plain text current, which has no file to edit"},
        {"ElementWindow/BottomPanel/ExtractButton", (items | sound | video | script | task | On({weArticle})) & learned,
         notEditedInLearning},
    };
    return list;
}

} // namespace

// Commands that change nothing a user could see by design: those of the
// walk on the article (MenuWalkTest.cpp) and these, in the states named.
const std::vector<TNoEffect> &NoEffects()
{
    // Built by the lambda on the first call and kept; later calls return the same list. Building
    // it this late also lets it copy NoEffect, which could still be empty if this list were filled
    // during the program's static initialization.
    static const std::vector<TNoEffect> list = [] {
        // The blocks append in an order that matters. The lookup further down takes the first
        // entry with a path, so the entries for Professional must be in place before the lower
        // levels borrow from them. Many reasons name a command "given before": they hold only as
        // long as the walk gives its commands in that order, and have to be read again when a menu
        // or the walk is rearranged.
        std::vector<TNoEffect> all = {
            // Entries of keys only.
            {"ElementWindow/MIGlobalShortcuts/MIShowReference", On({weArticle}) & Displayed(),
             "Show reference has no handler: its key does nothing"},
            // No collection is open.
            {"ElementWindow/", WithoutCollection(),
             "no collection is open: the element window shows no element, and a command on an element, a component "
             "or the collection has nothing to act on"},
            // Keys of the element window's commands that have entries of
            // their own, given on the article after those entries.
            {"ElementWindow/MIElementShortcuts/Component1/Gotoreadpoint1", OnTheArticle(),
             "the read-point is the selected word, set from the read-point menu before: going there selects what is "
             "selected"},
            {"ElementWindow/MIElementShortcuts/MICapitalize", OnTheArticle(),
             "Sentence case, given before from the conversions menu, left the selected word capitalized already"},
            {"ElementWindow/MIElementShortcuts/Newelement1/MIShortcutAhead", OnTheArticle(),
             "the article is shown again before each command, which leaves no element to go forward to"},
            {"ElementWindow/MIGlobalShortcuts/Edit2/Switchimagestretch1", OnTheArticle(),
             "the current component is the article's text, not a picture"},
            {"ElementWindow/MIGlobalShortcuts/Edit2/Transliterateall1", OnTheArticle(),
             "the phonetic registry is empty: no word of the article has a transcription"},
            {"ElementWindow/MIGlobalShortcuts/Repeatautoplay1", OnTheArticle(), "the article has no sound or video to play"},
            // The windows that commands open, over the article shown.
            {"PriorityDlg/PopupMenu1/InvInterval", OnTheArticle(),
             "the article is not memorized: it has no interval, and its interval field is disabled"},
            {"MercyForm/OK", OnTheArticle(),
             "no repetition is overdue: there is nothing to spread, and the dialog stays open to change its figures"},
            {"PostponeDlg/RestoreBtn", OnTheArticle(), "the dialog shows the default postpone settings already"},
            {"RecoveryDialog/CheckAll", OnTheArticle(), "the repair opens with every option of a detailed repair checked"},
            {"RepSortDlg/SortNow", OnTheArticle(),
             "no element is outstanding today: there is nothing to sort"},
            {"Workload/Calendar/MIDaily", OnTheArticle(), "the calendar opens on its daily page"},
            {"RepSimDlg/Button3", On({weItem}) & Displayed() & AtLevels({levProfessional}) & Untranslated(),
             "no simulation runs (the one Simulate began was stopped): there is nothing to stop"},
            // The file box opens on the collection's folder, no file chosen,
            // the focus in the file name.
            {"FileBrowser/BottomPanel/OK", OnTheArticle(), "no file name is given: the box stays open for one"},
            {"FileBrowser/TopPanel/FindBtn", OnTheArticle(), "the search field is empty: there is nothing to find"},
            {"FileBrowser/BrowserMenu/MIPreview", OnTheArticle(), "no file is chosen: there is nothing to preview"},
            {"FileBrowser/BrowserMenu/MIView", OnTheArticle(),
             "View works on the file chosen in the file list, which does not have the focus"},
            {"FileBrowser/BrowserMenu/Edit1", OnTheArticle(),
             "Edit works on the file chosen in the file list, which does not have the focus"},
            {"FileBrowser/BrowserMenu/MIRename", OnTheArticle(),
             "Rename works on the file chosen in the file list, which does not have the focus"},
            {"SecondTree/PopupMenu1/MISecondContents", OnTheArticle(), "the second knowledge tree is the window shown"},
            {"SecondTree/PopupMenu1/MILinkMember", OnTheArticle(),
             "the element window shows the new folder, which has no component to link a member to"},
        };
        // The browsers that commands open, on four articles (the subset and
        // search browsers) or the first topic's branch, their list shown
        // again before each command.
        {
            // The commands that the subset, search and branch browsers have in common, written
            // without the window's name. Three commands in three browsers make nine entries.
            const std::pair<const char *, const char *> opened[] = {
                {"PopupMenu1/Search/FindNext", "nothing has been searched for: the walk declined every find box"},
                {"PopupMenu1/Search/FindCurrent",
                 "the element of the element window is the browser's current row already"},
                {"Speedbar/FindCurrentBtn", "the element of the element window is the browser's current row already"},
            };
            // The window's name brings its own slash, and the two parts are joined as they stand:
            // "SubsetBrowser/" and "PopupMenu1/Search/FindNext" give
            // "SubsetBrowser/PopupMenu1/Search/FindNext".
            for (const char *browser : {"SubsetBrowser/", "SearchBrowser/", "BranchBrowser/"})
                for (const auto &[command, why] : opened)
                    all.push_back({QLatin1String(browser) + QLatin1String(command), OnTheArticle(), why});
            // The branch browser is not in this loop: it lists the first topic's branch, while the
            // reason speaks of a list in which each element is a topic and its own source.
            for (const char *browser : {"SubsetBrowser/", "SearchBrowser/"})
                all.push_back({QLatin1String(browser) + QLatin1String("PopupMenu1/Child/ChildSources"), OnTheArticle(),
                               "every element of the list is a topic without a root article, its own source: the "
                               "list of sources is the list shown"});
            // Holds only because the sort by first repetition comes just before and no element has
            // more than one repetition, so that its first and last are the same. A second
            // repetition in the collection, or another sort in between, could give a visible
            // change.
            all.push_back({"SubsetBrowser/PopupMenu1/Sort/ByLastRep", OnTheArticle(),
                           "with at most one repetition each, the last repetitions order the rows as the first ones "
                           "just did"});
            // Relies on the list being shown again before each command. Without that, the rows
            // would still be in the order of the sort given before, and sorting by number would
            // move them.
            all.push_back({"SubsetBrowser/PopupMenu1/Sort/Other/ByElementNumber", OnTheArticle(),
                           "the subset lists its four articles in the order of their numbers already: sorting by "
                           "number leaves them so"});
        }
        // The import dialogs over the article: the web import on the walk's
        // page, open once in the program's browser; the rotation window on
        // the matrices.
        {
            // Pairs without states, because all these windows are opened over the article. Several
            // reasons depend on the moment: Close checked finds nothing because Swap checked has
            // just unchecked the one page, and Select All because the pop-up menu's entry came
            // first.
            const std::pair<const char *, const char *> imports[] = {
                {"TWebDlg/PopupMenu/MIScan",
                 "the page is open once and the collection holds no copy of it: there is no duplicate to uncheck"},
                {"TWebDlg/PopupMenu/MICheckDuplicates",
                 "the page is open once and the collection holds no copy of it: there is no duplicate to check"},
                {"TWebDlg/PopupMenu/MICloseDuplicates",
                 "the page is open once and the collection holds no copy of it: there is no duplicate to close"},
                {"TWebDlg/PopupMenu/MICloseChecked",
                 "Swap checked, given before, unchecked the page: no document is checked to close"},
                {"TWebDlg/PopupMenu/MICloseCurrent", "no document of the list is highlighted: there is none to close"},
                {"TWebDlg/View", "no document of the list is highlighted: there is none to view"},
                {"TImgDown/SelectAll", "Select All of the pop-up menu, given before, selected every picture already"},
                {"InputDlg/PopupMenu1/SelectAll1",
                 "the one-line input of Rename opens with its text selected: Select All selects what is selected"},
                {"RotateForm/Reset",
                 "no element has a repetition past its first, which the matrices learn from: they hold their initial "
                 "values (the theoretical stability increase, no cases, no recall), which Reset gives them again"},
                {"RotateForm/ResetCases",
                 "no element has a repetition past its first, which the matrices learn from: there are no cases and "
                 "no recall to clear"},
                {"RotateForm/Cancel", "no approximation search runs: there is nothing to stop"},
                {"RotateForm/Smoothing",
                 "the window shows the matrices, which Smoothing leaves alone: it smooths the graphs of stability "
                 "increase, recall and post-lapse intervals"},
            };
            // Gives every pair the one state of the article's walk; none of them is claimed for
            // other levels.
            for (const auto &[path, why] : imports)
                all.push_back({path, OnTheArticle(), why});
        }
        // Takes over the article walk's own list, which has paths and reasons but no states. It
        // must come before the entries for other kinds. Where both have a path, the lookup below
        // then finds the article's reason, and not one written for items or media.
        for (const auto &[path, why] : NoEffect)
            all.push_back({path, OnTheArticle(), why});
        // These entries already carry their states, so they are copied as they are. They are the
        // last ones written for Professional; what follows is for the lower levels, apart from a
        // few states that are not bound to a level.
        for (const TNoEffect &entry : OnElementKinds())
            all.push_back(entry);
        // At the lower levels and in the simplified interface
        {
            // Three levels in both translations. Middle translated is in this set, but in neither
            // of the sets of the two later blocks, low and middle, so a reason meant for it has to
            // be given here.
            const TStates lower = AtLevels({levBeginner, levBasic, levMiddle});
            // Six states: three levels, each translated and untranslated. The sets below divide
            // them where the simplified interface behaves differently.
            const TStates article = On({weArticle}) & Displayed() & lower;
            // The item outside learning, again six states. The walks on the lower levels visit the
            // article and the item, so no other kind is needed here.
            const TStates item = On({weItem}) & Displayed() & lower;
            // The same item as Learn shows it. Joined with item it makes twelve states, of which
            // four are simplified and eight are not.
            const TStates learned = On({weItem}) & InLearning() & lower;
            // The interface is simplified when it is translated and the level is below Middle;
            // Middle translated is not. Of the article's six states, two are simplified and four
            // are not. The set is not tied to an element, so it also covers learning and the
            // closed states, and entries for one kind have to intersect it.
            const TStates simplified = Translated() & AtLevels({levBeginner, levBasic});
            // In the simplified interface Dismiss, given before, asks nothing:
            // it takes the element out of learning, records the dismissal and
            // clears the article's read-point. After it Undo repetition has
            // the dismissal to offer, and Set read-point a read-point to set.
            const TStates notSimplified = ~simplified;
            // Paths that do have an effect on the article in the simplified interface. The loop
            // over the borrowed reasons leaves the simplified states out for them. They are
            // compared as whole strings, so the spelling must match that loop's list exactly;
            // otherwise the entry would quietly claim the simplified states as well.
            const QStringList workAfterDismiss = {
                QStringLiteral("ElementWindow/ElementMenu/MILearning/MIUndoRepetition"),
                QStringLiteral("ElementWindow/ElementMenu/Reading/Read-points/MISetReadPoint")};
            // On the item Remember (which forgets the memorized item first)
            // and then Dismiss write their records at the walk's one fixed
            // instant, that of the item's memorizing: records of one instant
            // are ordered by likelihood alone, and the history check, which
            // writes nothing back, reports one of them as redundant each time
            // the history is read. In the simplified interface every command
            // that reads the item's history shows that report: the priority
            // steps (with the element data they refresh) and the simulations.
            // (With a clock that runs, the records stand in their order.)
            const TStates itemHistoryQuiet = (item | learned) & notSimplified;
            // Remember, declined at its interval box, leaves the memorized
            // item and its history as they were: the history holds no two
            // records of one instant, and its check reports nothing.
            const char *const nothingToReport =
                "in the simplified interface the command shows no window of its own here, and the item's history, "
                "which Remember, declined before, left as it was, gives its check nothing to report";
            // The article is walked at each level as at Professional: these
            // commands do nothing for the reasons they do nothing there.
            const auto why = [&all](const char *path) {
                // Searches from the front and returns the first entry with exactly this path,
                // whatever its states. A path covered only by an entry for a whole menu, ending in
                // a slash, is not found. Nor does the search notice that a reason was written for
                // another kind of element, so the article's entries have to stand first. It
                // returns the pointer to the text, not a reference into the list, so the text
                // stays usable when the list grows.
                for (const TNoEffect &entry : all)
                    if (entry.Path == QLatin1String(path))
                        return entry.Why;
                // A path without a reason is a mistake in these tables. ADD_FAILURE marks the
                // running test as failed but does not stop it, so one run reports every such path.
                // The list is built only once, and so the failure shows in the test that asks for
                // it first.
                ADD_FAILURE() << "no reason at Professional for " << path;
                // Lets the building go on after the failure; the entry is still added, with an
                // empty reason.
                return "";
            };
            // Borrows the reasons given at Professional, so that each is written once. The paths
            // of the plain Browser and of the knowledge tree are not among the entries above
            // written out in this file, so they must come from NoEffect; removing one there makes
            // the lookup report it. The reason is found before the entry is appended, so the
            // search never runs over a list that is being changed.
            for (const char *path :
                 {"ElementWindow/MIWindow/MILayout/MIDefaultLayout",
                  "ElementWindow/LayoutsMenu/MIApplydefaultlayout", "ElementWindow/ElementMenu/MILearning/MIDecreasePriority",
                  "ElementWindow/ElementMenu/MILearning/MIUndoRepetition",
                  "ElementWindow/ElementMenu/MIEdit/MIEditFirstQuestion",
                  "ElementWindow/ElementMenu/MIEdit/MIEditFirstAnswer", "ElementWindow/ElementMenu/Go to/Forward1",
                  "ElementWindow/NavBar/ForwardBtn", "ElementWindow/ElementMenu/MIBackground/Arrangement/MITile",
                  "ElementWindow/ElementMenu/MIBackground/MIDesktopPicture", "ElementWindow/ElementMenu/MIRepleatAutoPlay",
                  "ElementWindow/ElementMenu/MIComponents/DragUp", "ElementWindow/ElementMenu/MIComponents/DragDown",
                  "ElementWindow/ElementMenu/MIComponents/DragLeft", "ElementWindow/ElementMenu/MIComponents/DragRight",
                  "ElementWindow/ElementMenu/MIReference/MIDownload",
                  "ElementWindow/ElementMenu/Reading/Read-points/MISetReadPoint",
                  "ElementWindow/ElementMenu/Reading/Read-points/MIGoToReadPoint",
                  "ElementWindow/ElementMenu/Clipboard/MIUndo", "ElementWindow/ElementMenu/Text/Conversions/MITranslateTexts",
                  "ElementWindow/ElementMenu/Text/Conversions/MITranscription",
                  "ElementWindow/ElementMenu/MIAlarm/Cancelalarm1", "ElementWindow/ComponentMenu/MIDefaultFont",
                  "ElementWindow/ComponentMenu/MIMCT/MITestNone", "ElementWindow/ComponentMenu/MIDeleteHyperlink",
                  "ElementWindow/MIElementShortcuts/Component1/Gotoreadpoint1",
                  "ElementWindow/MIElementShortcuts/Newelement1/MIShortcutAhead",
                  "ElementWindow/MIElementShortcuts/MICapitalize", "ElementWindow/MIGlobalShortcuts/Edit2/Transliterateall1",
                  "ElementWindow/MIGlobalShortcuts/Edit2/Switchimagestretch1",
                  "ElementWindow/MIGlobalShortcuts/Repeatautoplay1", "Browser/PopupMenu1/Search/FindNext",
                  "Browser/PopupMenu1/Search/FindCurrent", "Browser/PopupMenu1/Sort/ByLastRep",
                  "Browser/PopupMenu1/Sort/Other/ByType", "Browser/PopupMenu1/Sort/Other/ByUFactor",
                  "KnowledgeTree/PopupMenu1/MILinkMember"})
                all.push_back({path, workAfterDismiss.contains(QLatin1String(path)) ? article & notSimplified : article,
                               why(path)});
            // Entries that need states or wording of their own. The priority steps show why the
            // states are divided: on the item, the eight states outside the simplified interface
            // get the reason about the queue, and the four simplified ones the reason about the
            // history check. The two sets do not overlap and together cover the item at all the
            // lower levels. A change to one should be weighed against the other.
            const std::tuple<const char *, TStates, const char *> own[] = {
                // Templates are applied from Middle on; the status bar shows
                // from Basic on.
                {"ElementWindow/ElementMenu/Template/MIApplyTemplate", article & AtLevels({levBeginner, levBasic}),
                 "below Middle no template is applied"},
                {"ElementWindow/MIGlobalShortcuts/Template1/ElWindApplyTemplate",
                 article & AtLevels({levBeginner, levBasic}), "below Middle no template is applied"},
                // Below Middle the ancestors window is hidden, and Ancestors
                // shows it; from Middle on it shows the article's ancestors
                // already.
                {"ElementWindow/MISearch/MIAncestors", article & AtLevels({levMiddle}),
                 "the ancestors window shows the article's ancestors already"},
                {"ElementWindow/ElementMenu/MILearning/MIIncreasePriority", article,
                 "a step of a tenth of a percent moves the article past no other element of the short queue: its "
                 "place, and so the priority shown, stay"},
                {"ElementWindow/MIWindow/MIStatusBar", article & AtLevels({levBeginner}),
                 "at Beginner the status bar is never shown, whatever its setting"},
                // The item: a question and its answer in plain texts, the
                // question edited with a word of it selected.
                // Below Middle the element data window is hidden.
                {"ElementWindow/ElementMenu/MILearning/MIIncreasePriority", itemHistoryQuiet,
                 "a step of a tenth of a percent moves the item past no other element of the short queue: its place, "
                 "and so the priority shown, stay"},
                {"ElementWindow/ElementMenu/MILearning/MIDecreasePriority", itemHistoryQuiet,
                 "a step of a tenth of a percent moves the item past no other element of the short queue: its place, "
                 "and so the priority shown, stay"},
                {"ElementWindow/ElementMenu/MILearning/MITestRepetition", learned,
                 "the item's question is shown for learning already: the test cycle shows it again as it stands"},
                {"ElementWindow/ElementMenu/MIEdit/MIEditFirstQuestion", item,
                 "the item's question is its first text, edited and current already"},
                {"ElementWindow/ElementMenu/MIRepleatAutoPlay", item, "the item has no sound or video to play"},
                {"ElementWindow/ElementMenu/MIComponents/DragUp", item,
                 "the moves move the components being dragged; the item's question is edited, none is dragged"},
                {"ElementWindow/ElementMenu/MIComponents/DragDown", item,
                 "the moves move the components being dragged; the item's question is edited, none is dragged"},
                {"ElementWindow/ElementMenu/MIComponents/DragLeft", item,
                 "the moves move the components being dragged; the item's question is edited, none is dragged"},
                {"ElementWindow/ElementMenu/MIComponents/DragRight", item,
                 "the moves move the components being dragged; the item's question is edited, none is dragged"},
                {"ElementWindow/ElementMenu/MIReference/MIDownload", item,
                 "the item is no video page: there are no references to download"},
                {"ElementWindow/ElementMenu/Reading/Read-points/MISetReadPoint", item,
                 "read-points are kept in rich and HTML texts: the item's question is plain text"},
                {"ElementWindow/ElementMenu/Reading/Read-points/MIGoToReadPoint", item,
                 "read-points are kept in rich and HTML texts: the item has none"},
                {"ElementWindow/ElementMenu/Clipboard/MIUndo", item,
                 "the commands changed the text by setting it anew, nothing was typed: the editor has nothing to undo"},
                {"ElementWindow/ElementMenu/Text/Conversions/MITranscription", item,
                 "the phonetic registry is empty: no word of the item has a transcription"},
                {"ElementWindow/ComponentMenu/MIDefaultFont", item,
                 "the item's question has no font of its own: it shows the default one"},
                {"ElementWindow/ComponentMenu/MIMCT/MITestNone", item,
                 "the item's question is in no test: None is its setting already"},
                {"ElementWindow/ComponentMenu/MIDeleteHyperlink", item, "the item's question has no hyperlink to delete"},
                {"ElementWindow/ElementMenu/MILearning/MIItemStatistics/MIBestForgettingIndex",
                 (item | learned) & simplified, nothingToReport},
                {"ElementWindow/ElementMenu/MILearning/MIItemStatistics/MIOptimumRepetitionSchedule",
                 (item | learned) & simplified, nothingToReport},
                {"ElementWindow/ElementMenu/MILearning/MIItemStatistics/MINextRepetitionSInc",
                 (item | learned) & simplified, nothingToReport},
                {"ElementWindow/ElementMenu/MILearning/MIIncreasePriority", (item | learned) & simplified,
                 nothingToReport},
                {"ElementWindow/MIGlobalShortcuts/Classify1/Drill1", learned & simplified,
                 "Add to drill, given before from the learning menu, put the item last in the final drill, where its "
                 "key puts it again; the statistics and element data windows that it refreshes are hidden below "
                 "Middle"},
                {"ElementWindow/ElementMenu/MILearning/MIDecreasePriority", (item | learned) & simplified,
                 nothingToReport},
                {"ElementWindow/ElementMenu/MIReference/MITitleRef", item,
                 "reference labels are marked in HTML texts: the item's question is plain text"},
                {"ElementWindow/ElementMenu/MIReference/MIAuthor", item,
                 "reference labels are marked in HTML texts: the item's question is plain text"},
                {"ElementWindow/ElementMenu/MIReference/MIDateRef", item,
                 "reference labels are marked in HTML texts: the item's question is plain text"},
                {"ElementWindow/ElementMenu/MIReference/MISource", item,
                 "reference labels are marked in HTML texts: the item's question is plain text"},
                {"ElementWindow/ElementMenu/MIReference/Email1", item,
                 "reference labels are marked in HTML texts: the item's question is plain text"},
                {"ElementWindow/ElementMenu/MIReference/Link1", item,
                 "reference labels are marked in HTML texts: the item's question is plain text"},
                {"ElementWindow/ElementMenu/MIReference/MIComment", item,
                 "reference labels are marked in HTML texts: the item's question is plain text"},
                {"ElementWindow/ElementMenu/MIReference/MIInsertCitation", item,
                 "a citation is inserted into an HTML text: the item's question is plain text"},
                {"ElementWindow/ElementMenu/MIOpenInNewWindow", item,
                 "no hyperlink was pointed at, and the item's question, a plain text, has no file to view"},
                {"ElementWindow/ElementMenu/Reading/MIDeleteProcessedTexts", item,
                 "processed text is deleted from HTML texts: the item's question is plain text"},
                {"ElementWindow/ElementMenu/Reading/MIDeletePriorText", item,
                 "text before the cursor is deleted from HTML texts: the item's question is plain text"},
                {"ElementWindow/ElementMenu/Reading/MIDeleteAfterText", item,
                 "text after the cursor is deleted from HTML texts: the item's question is plain text"},
                {"ElementWindow/ElementMenu/Text/MIFullHTML", item,
                 "Full HTML is a setting of HTML texts: the item's question is plain text"},
                {"ElementWindow/ComponentMenu/File/MIViewFile", item,
                 "the item's question is a plain text: it has no file to open"},
                {"ElementWindow/ComponentMenu/File/MIEditFile", item,
                 "the item's question is a plain text: it has no file to open"},
                // The button shows from Middle on.
                {"ElementWindow/BottomPanel/EditFileBtn", item & AtLevels({levMiddle}),
                 "the item's question is a plain text: it has no file to open"},
                {"ElementWindow/ComponentMenu/File/MICopyPath", item,
                 "the item's question is a plain text: it has no file whose path to copy"},
                // Below Middle a translated interface is simplified: the
                // component menu does not pop up, and a right click in an
                // HTML text shows the browser's own menu.
                {"ElementWindow/ComponentMenu/", simplified,
                 "the simplified interface never pops up the component menu: its entries are out of the user's reach"},
                {"ElementWindow/ElementMenu/MIComponentMenu", simplified,
                 "the simplified interface never pops up the component menu"},
                {"ElementWindow//Undo", simplified & article,
                 "the browser's own menu of the simplified interface: nothing was typed in the page, so there is "
                 "nothing to undo"},
                {"ElementWindow//Redo", simplified & article,
                 "the browser's own menu of the simplified interface: nothing was undone in the page, so there is "
                 "nothing to redo"},
            };
            // Appended after the borrowed entries, with their states taken unchanged. Inside the
            // loop the name states means the entry's set and hides the helper function of that
            // name.
            for (const auto &[path, states, reason] : own)
                all.push_back({path, states, reason});
        }
        // At Beginner and Basic (the walks BeginnerLevel and BasicLevel): the
        // commands given there that the walk at Professional leaves no
        // reason for, the state the earlier commands of these walks leave.
        // The simplified interface (CommandWalk.SimplifiedInterface, at Basic
        // translated) gives the same commands in the same order on the
        // article and the item, and leaves them the same: these reasons hold
        // there too.
        {
            // Beginner and Basic, translated and untranslated alike. The simplified walk at Basic
            // thus shares these reasons instead of having a list of its own.
            const TStates low = AtLevels({levBeginner, levBasic});
            // Four states, two levels by two translations. The tree's review commands do not use
            // this set: their reasons rest on what is hidden or shown at Beginner untranslated, so
            // they spell out that single state.
            const TStates article = On({weArticle}) & Displayed() & low;
            // The item is given its own reasons here, as Swap and Cut leave its texts in another
            // condition at these levels than at Middle.
            const TStates item = On({weItem}) & Displayed() & low;
            // Used together with basic below: at these levels the entry for Extract during
            // learning is claimed for Basic only.
            const TStates learned = On({weItem}) & InLearning() & low;
            // Meant for narrowing item and learned. By itself it would take in every kind of
            // element and the closed states of this level.
            const TStates basic = AtLevels({levBasic});
            // Answer, given from the component menu, made the article's
            // first text an answer; Swap, given later by its key, swaps the
            // first question text with the first answer text, and here the
            // first question text is the empty HTML text that Add HTML
            // component of the element menu put second (at Professional the
            // commands that add components come in another order, and the
            // key swaps the article's text back).
            const char *const noText = "Answer, given before from the component menu, made the article's first text an "
                                       "answer, and Swap, given before by its key, swapped it with the first question "
                                       "text, the empty one Add HTML component had added: the article's first text is "
                                       "empty (but for the rule Insert horizontal rule put there), and there is no text "
                                       "to set in another style or size";
            // For the four dragging keys on the article. The menu's own moves on the article have
            // their entries already, with the reason borrowed from Professional.
            const char *const noneDragged = "the keys move the components being dragged; the article's texts are edited "
                                            "and its other components displayed: none is dragged";
            // A chain of three commands: Swap brings the answer to the front, Cut empties it, and
            // Copy replaces the clipboard with the empty text. At Middle the same paste commands
            // find the selected word on the clipboard instead, which is why the two blocks are not
            // merged.
            const char *const emptyPaste = "Swap put the item's answer first, Cut, given before, took all of its text, and "
                                           "Copy then copied no text: an empty clipboard text pastes nothing";
            // The reasons follow from what earlier commands of these walks have left behind, not
            // from the commands alone. Bold has nothing to act on only because Answer and then
            // Swap have put the empty text first. The same entry at Professional would be wrong,
            // as the key swaps the article's text back there.
            const std::tuple<const char *, TStates, const char *> lowLevels[] = {
                {"ElementWindow/MIGlobalShortcuts/Font1/MIBoldFont", article, noText},
                {"ElementWindow/MIGlobalShortcuts/Font1/Italicfont1", article, noText},
                {"ElementWindow/MIGlobalShortcuts/Font1/Underlinefont1", article, noText},
                {"ElementWindow/MIGlobalShortcuts/Font1/Increasefontsize1", article, noText},
                {"ElementWindow/MIGlobalShortcuts/Font1/Decreasefontsize1", article, noText},
                {"ElementWindow/MIGlobalShortcuts/Edit2/FilterRTF1", article,
                 "Answer, given before from the component menu, made the article's first text an answer, and Swap, "
                 "given before by its key, swapped it with the first question text, the empty one Add HTML component "
                 "had added: the filter has nothing to take out of the empty HTML text"},
                {"ElementWindow/MIElementShortcuts/Dragging1/Dragup1", article, noneDragged},
                {"ElementWindow/MIElementShortcuts/Dragging1/Dragdown1", article, noneDragged},
                {"ElementWindow/MIElementShortcuts/Dragging1/Dragleft1", article, noneDragged},
                {"ElementWindow/MIElementShortcuts/Dragging1/Dragright1", article, noneDragged},
                {"ElementWindow/ElementMenu/MIEdit/MIEditAll", article,
                 "Edit all puts the element's texts into editing; the article's one text is edited and current "
                 "already"},
                {"ElementWindow/ElementMenu/Clipboard/MIComponentPaste", item,
                 emptyPaste},
                {"ElementWindow/BottomPanel/PasteBtn", item & basic,
                 emptyPaste},
                {"ElementWindow/ElementMenu/Clipboard/MIDeleteContent", item,
                 "Swap put the item's answer first, and Cut, given before, took all of its text: there is no selected "
                 "text to delete"},
                {"ElementWindow/ElementMenu/Text/Alignment/MILeft", item, "the item's first text is left-aligned already"},
                {"KnowledgeTree/ProcessMenu/Learning/PMReviewAll",
                 AtLevels({levBeginner}) & On({weArticle}) & Displayed() & Untranslated(),
                 "the first element the review gives is the folder the element window shows already, unchanged: "
                 "reviewing it shows it as it is"},
                {"KnowledgeTree/ProcessMenu/Learning/PMReviewTopics",
                 AtLevels({levBeginner}) & On({weArticle}) & Displayed() & Untranslated(),
                 "the first topic the review gives is the folder the element window shows already, unchanged, and the "
                 "counts of outstanding elements that it changes show on the status bar and in the statistics window, "
                 "neither of which shows at Beginner"},
                {"ElementWindow/ElementMenu/Text/Conversions/MITranslateTexts", item,
                 "the translation registry holds no translation of the item's texts"},
                {"ElementWindow/ElementMenu/Text/Paragraph/MISubscript", item,
                 "subscript is set in an HTML text only; the item's texts are plain"},
                {"ElementWindow/ElementMenu/Text/Paragraph/MISuperscript", item,
                 "superscript is set in an HTML text only; the item's texts are plain"},
                {"ElementWindow/BottomPanel/ExtractButton", learned & basic,
                 "no text is edited while Learn shows the item, and it has no picture or video page to extract from"},
            };
            // Appended unchanged. The reasons looked up from Professional were settled in the
            // block before, so nothing added here can alter them.
            for (const auto &[path, states, reason] : lowLevels)
                all.push_back({path, states, reason});
        }
        // At Middle (CommandWalk.MiddleLevel), and the tree and the browser
        // at Professional: what these commands do not do there, for the
        // reasons they do nothing at Professional.
        {
            // Only the untranslated interface, unlike the block for Beginner and Basic. With one
            // kind of element and learning decided, a single state remains.
            const TStates middle = AtLevels({levMiddle}) & Untranslated();
            // One state: for the article it is ((0 * 2 + 0) * 4 + 2) * 2 + 0 = 4, next to the 6 of
            // the walk at Professional.
            const TStates article = On({weArticle}) & Displayed() & middle;
            // Separate from the item of the lower block because the texts and the clipboard are in
            // another condition here when the same commands are given.
            const TStates item = On({weItem}) & Displayed() & middle;
            // The item while Learn shows it at Middle, where its question is current but not
            // edited; Edit file and Extract have nothing to work on for that reason.
            const TStates learned = On({weItem}) & InLearning() & middle;
            // Some paths here also appear for Beginner and Basic with the same words, such as
            // subscript, but the states are separate. Others differ in substance: Paste changes
            // nothing here because it puts the selected word over itself, and not because the
            // clipboard is empty.
            const std::tuple<const char *, TStates, const char *> middleLevel[] = {
                {"Browser/Speedbar/FindCurrentBtn", article,
                 "the element of the element window is the browser's current row already"},
                {"ElementWindow/BottomPanel/EditFileBtn", learned,
                 "Learn leaves the question's plain text current, which has no file to edit"},
                {"ElementWindow/BottomPanel/ExtractButton", learned,
                 "no text is edited while Learn shows the element, and it has no picture or video page to extract "
                 "from"},
                {"ElementWindow/BottomPanel/PasteBtn", item,
                 "the clipboard holds the selected word, copied by a command before: pasted over itself it changes "
                 "nothing"},
                {"ElementWindow/ElementMenu/Clipboard/MIComponentPaste", item,
                 "the clipboard holds the selected word, copied by Copy before: pasted over itself it changes nothing"},
                {"ElementWindow/ElementMenu/Clipboard/MIDeleteContent", item,
                 "Delete clears the selected text only; Cut, given before, left no text selected in the item"},
                {"ElementWindow/ElementMenu/Text/Alignment/MILeft", item, "the item's question is left-aligned already"},
                {"ElementWindow/ElementMenu/Text/Conversions/MITranslateTexts", item,
                 "the translation registry holds no translation of the item's texts"},
                {"ElementWindow/ElementMenu/Text/Paragraph/MISubscript", item,
                 "subscript is set in an HTML text only; the item's texts are plain"},
                {"ElementWindow/ElementMenu/Text/Paragraph/MISuperscript", item,
                 "superscript is set in an HTML text only; the item's texts are plain"},
            };
            // The last entries to be added. Nothing is looked up or removed after this point, so
            // the list is complete when the loop ends.
            for (const auto &[path, states, reason] : middleLevel)
                all.push_back({path, states, reason});
        }
        return all;
    }();
    // The reference stays valid until the program ends its static objects, so a caller may keep it
    // or pointers to its entries; the list is const and never grows after the first call.
    return list;
}

// Commands that end the program.
const QSet<QString> EndsProgram = {
    QStringLiteral("ElementWindow/MIFile/MIExit"),
};
// The windows the walks must reach (WindowKey), by the test that walks them.
const std::map<QString, QStringList> MustReach = {
    {"MainAndElementWindow", {"QVMain", "ElWind"}},
    {"TreeAndBrowser", {"Contents", "Browser:Queue"}},
    {"RegistryWindows",
     {"RegistryForm:1", "RegistryForm:2", "RegistryForm:3", "RegistryForm:4", "RegistryForm:5", "RegistryForm:6",
      "RegistryForm:7", "RegistryForm:8", "RegistryForm:9", "RegistryForm:10", "RegistryForm:11", "RegistryForm:12",
      "RegistryForm:13", "RegistryForm:14", "RegistryForm:15", "RegistryForm:16", "RegistryForm:17",
      "RegistryForm:18", "RegistryForm:19"}},
    {"ToolWindows",
     {"TaskManager", "PlanDlg", "SleepForm", "Stats", "AnalysisDlg", "ElDataWind", "LeechManagerDlg",
      "ConceptSelectBox", "Options"}},
    {"TemplateWindow", {"ElWind"}},
    {"ElementWindowOnItems", {"ElWind"}},
    {"BeginnerLevel", {"ElWind", "Contents", "Browser:Queue"}},
    {"BasicLevel", {"ElWind", "Contents", "Browser:Queue"}},
    {"MiddleLevel", {"ElWind", "Contents", "Browser:Queue"}},
    {"SimplifiedInterface", {"ElWind", "Contents", "Browser:Queue", "RegistryForm:1"}},
    {"ElementWindowOnMedia", {"ElWind"}},
    {"ElementWindowOnScriptsAndTasks", {"ElWind"}},
    {"OpenedDialogs",
     {"PriorityDlg", "ElParamDlg", "CommanderDlg", "PostponeDlg", "MercyForm", "MercyOptions", "RepSortDlg",
      "TargetDlg", "RecoveryDialog", "ConceptMapForm", "FileBrowser"}},
    {"OpenedDialogsOfTools", {"ScriptEditor", "RepSimDlg", "SleepGraph", "ThemeTestDlg", "FAQDlg", "ChoicesDlg"}},
    {"OpenedImportDialogs", {"RotateForm", "TWebDlg", "TImgDown", "ImportTXTDlg", "InputDlg", "ImportMailDlg"}},
    {"OpenedToolWindows",
     {"MyFindDlg", "MyReplaceDlg", "Workload", "RepHistoryForm", "MemForm", "WebBrowser", "Contents2:Second"}},
    {"OpenedBrowsers", {"Browser:Subset"}},
    {"NoCollectionOpen", {"QVMain", "ElWind"}},
};
