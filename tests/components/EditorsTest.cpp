// The component editors' dialogs: display-at masks, the stylesheet editor,
// alignment and tiling, the order editor and the spelling check.
#include "components/ComponentData.h"
#include "components/ComponentEditor.h"
#include "components/editors/AlignmentProcedures.h"
#include "components/editors/DisplayAtDialog.h"
#include "components/editors/OrderEditor.h"
#include "components/editors/SpellCheck.h"
#include "components/editors/StylesheetEditor.h"
#include "components/editors/TileDialog.h"
#include "components/Tiling.h"
#include "core/text/TextFiles.h"
#include "platform/AnsiCodec.h"
#include "platform/ProgramFolder.h"
#include "platform/widgets/StringGrid.h"
#include "registries/media/MediaRegistries.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedAnswerer.h"
#include "support/ServiceDoubles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <deque>
#include <map>
#include <set>

// ---- Display at ----

TEST(DisplayAt, OkSetsTheBitsOfTheCheckedBoxesAndKeepsTheUnusedOnes)
{
    // Each row opens the dialog with a mask and closes it by script. OK returns the bits of the
    // last four boxes joined with 27 (1 + 2 + 8 + 16), so 0x44 gives 0x44 | 0x1B = 0x5F and a
    // cleared 0xFF gives 27. Cancel hands back the mask it was given, whatever was clicked before.
    TServiceDoubles doubles;
    const struct {
        uint8_t mask;
        QStringList steps; // buttons clicked before the closing one
        QString close;
        uint8_t result;
    } cases[] = {
        {0, {}, "OK", 27},
        {0xFF, {"Clear"}, "OK", 27},
        {0xA5, {"Clear"}, "Cancel", 0xA5},
        {0xE7, {}, "OK", 0xFF},
        {0x44, {}, "OK", 0x5F},
    };
    for (const auto &c : cases) {
        ScriptedAnswerer answers;
        QList<bool> shown;
        answers.Then(
            [&](QDialog *d) {
                // The boxes are read before any step is clicked, so the list reflects the mask
                // passed in and not the effect of Clear.
                for (const char *box : {"AtEditing", "AtDragging", "AtBrowsing", "QuestionBox", "AnswerBox", "PostGradeBox"})
                    shown << d->findChild<QCheckBox *>(box)->isChecked();
                for (const QString &b : c.steps)
                    d->findChild<QAbstractButton *>(b)->click();
            },
            c.close);
        EXPECT_EQ(EditDisplayAt(c.mask, "Play at"), c.result) << int(c.mask);
        EXPECT_EQ(answers.Titles(), QStringList{"Play at"});
        // The first two boxes come up checked for every mask, even 0. The other four follow bits
        // 4, 32, 64 and 128.
        const QList<bool> expected = {true, true, bool(c.mask & 4), bool(c.mask & 32), bool(c.mask & 64),
                                      bool(c.mask & 128)};
        EXPECT_EQ(shown, expected) << int(c.mask);
    }
}

// ---- Stylesheets ----

TEST(Stylesheet, ClassesAreReadFromTheirBlocks)
{
    const QString css = QString::fromLatin1(DefaultStyleSheetText());
    const struct {
        QString style;
        TColor background, color;
        // Sizes here are the sheet's points times 0.7, rounded: 19pt becomes 13.3 and so 13.
        int size;
        bool bold, italic;
        QString family;
    } cases[] = {
        {"Clozed", RGBColor(0xE6, 0x73, 0x00), clBlack, 8, true, false, "ARIAL"},
        {"Reference", RGBColor(0xFF, 0xA6, 0xFF), RGBColor(0xC4, 0, 0), 7, false, true, "ARIAL"},
        {"SearchHighlight1", clAqua, clBlack, 8, true, false, "Arial"},
        {"Highlight", RGBColor(0xFF, 0xFF, 0x86), clRed, 8, true, false, "ARIAL"},
        // No block: the defaults (Highlight's own).
        {"Text", clWhite, clBlack, 10, false, false, "Arial"},
    };
    for (const auto &c : cases) {
        // The style name is used twice: StyleSelector turns it into the selector to look for, and
        // SampleFromBlock needs it to choose the defaults for what the block leaves out.
        const TStyleSample s = SampleFromBlock(GetClassBlock(css, StyleSelector(c.style)), c.style);
        EXPECT_EQ(s.Background, c.background) << c.style.toStdString();
        EXPECT_EQ(s.FontColor, c.color) << c.style.toStdString();
        EXPECT_EQ(s.Size, c.size) << c.style.toStdString();
        EXPECT_EQ(s.Bold, c.bold) << c.style.toStdString();
        EXPECT_EQ(s.Italic, c.italic) << c.style.toStdString();
        // Both sides are raised to capitals, so the test fixes the family but not the letter case
        // in which it comes back.
        EXPECT_EQ(s.Family.toUpper(), c.family.toUpper()) << c.style.toStdString();
    }
    // An empty block still gives a full sample. Highlight starts from red, bold and 13, where Text
    // in the table above starts from black, plain and 10.
    const TStyleSample highlight = SampleFromBlock(QString(), "Highlight");
    EXPECT_EQ(highlight.FontColor, clRed);
    EXPECT_EQ(highlight.Size, 13); // 19 x 0.7
    EXPECT_TRUE(highlight.Bold);
    // Colour names: orange in any case is #FF9933, others from the table.
    EXPECT_EQ(SampleFromBlock(".x {COLOR: Orange;}", "x").FontColor, RGBColor(0xFF, 0x99, 0x33));
    // Only the first word of the value counts as the colour name; the trailing word does not spoil
    // it.
    EXPECT_EQ(SampleFromBlock(".x {COLOR: navy bold;}", "x").FontColor, clNavy);
    // Digits without a leading # are neither a hex colour nor a known name, so the font stays
    // black.
    EXPECT_EQ(SampleFromBlock(".x {COLOR: 123456;}", "x").FontColor, clBlack);
}

// StyleBlock, ReplaceClass and DeleteClass work on strings alone, so this test needs neither a
// file nor an editor.
TEST(Stylesheet, BlocksAreWrittenReplacedAndDeleted)
{
    TStyleSample sample;
    sample.Background = RGBColor(0x12, 0x34, 0x56);
    sample.FontColor = clRed;
    sample.Size = 10;
    sample.Bold = true;
    sample.Family = "Verdana";
    const QString block = StyleBlock(".Extract", sample);
    // The size goes back through the factor 0.7: 10 / 0.7 = 14.3 is written as 14pt, which reads
    // back as 9.8, rounded to 10. Lines end in CR LF, and normal is written out for the style that
    // is not set.
    EXPECT_EQ(block, ".Extract\r\n{\r\nBACKGROUND-COLOR: #123456;\r\nCOLOR: #FF0000;\r\nFONT-FAMILY: Verdana;\r\n"
                     "FONT-STYLE: normal;\r\nFONT-WEIGHT: bold;\r\nFONT-SIZE: 14pt;\r\n}");
    // 180 / 0.7 is about 257 points. StyleBlock throws for it instead of writing a size, so
    // callers must be ready for std::range_error.
    sample.Size = 180;
    EXPECT_THROW(StyleBlock(".Extract", sample), std::range_error);

    const QString css = ".a {COLOR: red;}\r\n.Extract {X: 1;}\r\n.b {}\r\n.extract {X: 1;}";
    // Selectors are matched without regard to case and each matching block is replaced, so both
    // .Extract and .extract become N.
    EXPECT_EQ(ReplaceClass(css, ".Extract", "N"), ".a {COLOR: red;}\r\nN\r\n.b {}\r\nN");
    // A selector that is not in the sheet is appended on a line of its own, and the text before it
    // is left as it was.
    EXPECT_EQ(ReplaceClass(css, "BODY", "N"), css + "\r\nN");
    // Only the block itself is cut out. The line breaks on both sides of it stay, which leaves an
    // empty line.
    EXPECT_EQ(DeleteClass(css, ".b"), ".a {COLOR: red;}\r\n.Extract {X: 1;}\r\n\r\n.extract {X: 1;}");
    EXPECT_EQ(DeleteClass(css, ".missing"), css);
}

// Follows one editor from opening to writing. The chosen combo box entry sets PName, and
// DeleteStyle and WriteStyle then act on that selector in the sheet's file.
TEST(Stylesheet, TheEditorShowsAndWritesTheClassOfTheChosenStyle)
{
    TServiceDoubles doubles;
    TMessageRecorder messages;
    const QString file = ProgramPath("bin/quorvalen.css");
    // The sheet must be on disk before the editor is built, since the constructor already shows a
    // style read from it.
    ASSERT_TRUE(WriteStringToTextFile(file, DefaultStyleSheetText()));
    // A style name the editor does not know is no error: it falls back to Clozed, and the next
    // checks expect that style's selector and sample.
    TStylesheetEditor editor(nullptr, 0, "NoSuchStyle");
    EXPECT_EQ(editor.MemberName->text(), "Default stylesheet");
    EXPECT_EQ(editor.ComboBox1->currentText(), "Clozed");
    EXPECT_EQ(editor.PName, ".Clozed");
    EXPECT_EQ(editor.Sample->toPlainText(), "Clozed Text Sample");
    EXPECT_EQ(editor.Sample->font().pointSize(), 8);
    EXPECT_TRUE(editor.Sample->font().bold());
    EXPECT_EQ(editor.Sample->palette().color(QPalette::Base), QColor(0xE6, 0x73, 0x00));

    // "Delete" of a missing class changes nothing; OK on "Text" appends BODY.
    const QByteArray before = ReadTextFile(file);
    // Changing the combo box text is enough to switch the class. Text is the one style here whose
    // selector is not a dot and its own name, but BODY.
    editor.ComboBox1->setCurrentText("Text");
    EXPECT_EQ(editor.PName, "BODY");
    editor.DeleteStyle();
    EXPECT_EQ(ReadTextFile(file), before);
    // WriteStyle takes its values from Shown, so setting the field changes what is written: 7 /
    // 0.7 = 10, hence the FONT-SIZE of 10pt below.
    editor.Shown.Size = 7;
    editor.WriteStyle();
    const QString written = AnsiToString(ReadTextFile(file));
    // The default sheet has no BODY block, so the new one lands after the old text, which has to
    // survive in full.
    EXPECT_TRUE(written.startsWith(QString::fromLatin1(before) + "\r\nBODY\r\n{\r\n")) << written.toStdString();
    EXPECT_TRUE(written.endsWith("FONT-SIZE: 10pt;\r\n}"));
    EXPECT_EQ(messages.Shown(), 0);
}

// The encoding of a sheet is found when it is read and must be used again when it is written, or
// the parts the user did not touch would be garbled.
TEST(Stylesheet, ASheetSavedAsUtf8OutsideTheProgramIsReadAndWrittenAsUtf8)
{
    TServiceDoubles doubles;
    TMessageRecorder messages;
    const QString file = ProgramPath("bin/quorvalen.css");
    // German, Greek and Japanese letters together do not fit a single-byte code page, so this
    // comment survives a rewrite only if the whole sheet is handled as UTF-8.
    const QString comment = QStringLiteral("/* Schriften für Ελληνικά und 日本語 */\r\n");
    const QString clozed = QStringLiteral(".Clozed {FONT-FAMILY: Schöne Schrift; FONT-SIZE: 8pt;}");
    // The family as the sheet gives it (its properties are read in capitals).
    const auto family = [](const TStylesheetEditor &editor) {
        EXPECT_EQ(editor.Shown.Family.compare(QStringLiteral("Schöne Schrift"), Qt::CaseInsensitive), 0)
            << editor.Shown.Family.toStdString();
        // Builds the line WriteStyle is expected to produce from the family as the editor holds
        // it, so the later search does not depend on its letter case.
        return QStringLiteral("FONT-FAMILY: ") + editor.Shown.Family + QStringLiteral(";\r\n");
    };
    // Runs once without and once with the UTF-8 byte order mark. A mark that was there must stay,
    // and none may be added: with an empty mark the written file has to start directly with the
    // comment.
    for (const QByteArray &mark : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        ASSERT_TRUE(WriteStringToTextFile(file, mark + (comment + clozed).toUtf8()));
        TStylesheetEditor editor(nullptr, 0, "Clozed");
        // Taken before the write, so the expected line comes from what was read and not from the
        // result.
        const QString font = family(editor);
        editor.Shown.Size = 7;
        editor.WriteStyle();
        const QByteArray written = ReadTextFile(file);
        EXPECT_TRUE(written.startsWith(mark + comment.toUtf8())) << written.toStdString();
        EXPECT_TRUE(written.contains(font.toUtf8())) << written.toStdString();
        EXPECT_TRUE(written.contains("FONT-SIZE: 10pt;")) << written.toStdString();
    }
    // A sheet in the ANSI code page stays in it.
    ASSERT_TRUE(WriteStringToTextFile(file, StringToAnsi(clozed)));
    // A new editor is needed because the file has been replaced by one in another encoding.
    TStylesheetEditor editor(nullptr, 0, "Clozed");
    const QString font = family(editor);
    editor.WriteStyle();
    // The ö tells the encodings apart: UTF-8 stores it in two bytes, a Western ANSI code page in
    // one. Searching for the ANSI bytes would therefore miss a sheet turned into UTF-8.
    EXPECT_TRUE(ReadTextFile(file).contains(StringToAnsi(font)));
    EXPECT_EQ(messages.Shown(), 0);
}

// A sheet marked read-only outside the program is shown; a change is refused
// with the writing message and the sheet stays as it was.
TEST(Stylesheet, ASheetMarkedReadOnlyIsShownAndLeftAsItIs)
{
    TServiceDoubles doubles;
    TMessageRecorder messages;
    const QString file = ProgramPath("bin/quorvalen.css");
    const QByteArray sheet = QStringLiteral(".Clozed {FONT-FAMILY: Schöne Schrift; FONT-SIZE: 8pt;}").toUtf8();
    ASSERT_TRUE(WriteStringToTextFile(file, sheet));
    // The old permissions are kept so that the file can be made writable again at the end; other
    // tests write the same path.
    const QFileDevice::Permissions writable = QFile::permissions(file);
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    {
        TStylesheetEditor editor(nullptr, 0, "Clozed");
        EXPECT_EQ(editor.Shown.Family.compare(QStringLiteral("Schöne Schrift"), Qt::CaseInsensitive), 0)
            << editor.Shown.Family.toStdString();
        // Opening alone must stay silent. The count of 1 checked further down then belongs to the
        // write.
        EXPECT_EQ(messages.Shown(), 0) << messages.Texts.join("\n").toStdString();
        editor.Shown.Size = 7;
        editor.WriteStyle();
    }
    // Asserted before Last() is used, so the text below is that of the one message shown.
    ASSERT_EQ(messages.Shown(), 1) << messages.Texts.join("\n").toStdString();
    EXPECT_TRUE(messages.Last().startsWith("Error writing to file:\r\n" + file)) << messages.Last().toStdString();
    QFile::setPermissions(file, writable);
    // Compared byte for byte, which also rules out a sheet that was emptied or cut short before
    // the write was refused.
    EXPECT_EQ(ReadTextFile(file), sheet);
}

// ---- Alignment ----

namespace {

// A window held in memory: the alignment procedures read and move these rectangles through the
// AlignWindow interface. Components are numbered from 1 without gaps so that the count agrees with
// the keys. The window and its paint box have different heights, which shows which of the two a
// procedure uses.
class TFakeAlignWindow : public TAlignWindow {
public:
    std::map<int, QRect> Rects;
    std::set<int> Selected;
    int ComponentCount() const override { return int(Rects.size()); }
    bool IsSelected(int c) const override { return Selected.count(c) > 0; }
    // at() throws for a number without a rectangle, while the operator[] used by SetEditorRect
    // would add one.
    QRect EditorRect(int c) const override { return Rects.at(c); }
    void SetEditorRect(int c, const QRect &r) override { Rects[c] = r; }
    int WindowWidth() const override { return 1000; }
    int WindowHeight() const override { return 600; }
    int PaintBoxHeight() const override { return 500; }
};

// Lists the left edges of all components, selected or not, by rising number, because std::map
// iterates in key order.
QList<int> Lefts(const TFakeAlignWindow &w)
{
    QList<int> list;
    for (const auto &[c, r] : w.Rects)
        list << r.left();
    return list;
}

} // namespace

TEST(Alignment, ProceduresMoveAndSizeOnlyTheSelectedEditors)
{
    TFakeAlignWindow w;
    // The procedures take no arguments and find their window through this global. It points to a
    // local object here, so it has to be cleared again before the test returns.
    AlignWindow = &w;
    // The procedures change the rectangles in place, so each one needs a fresh layout. Component 4
    // is left unselected and must keep its left edge of 700 throughout.
    const auto reset = [&] {
        w.Rects = {{1, QRect(10, 5, 20, 40)}, {2, QRect(50, 30, 20, 10)}, {3, QRect(200, 0, 30, 20)}, {4, QRect(700, 9, 5, 5)}};
        w.Selected = {1, 2, 3};
    };
    // Spacing keeps the outer sides: the span 10 to 230 less the widths 70 leaves 150, two gaps of
    // 75, so component 2 goes to 10 + 20 + 75 = 105. Centring treats each editor by itself in the
    // width of 1000: 500 - 10 = 490 and 500 - 15 = 485. The right sides go to the largest one,
    // 230.
    const struct {
        void (*procedure)();
        QList<int> lefts;
    } horizontal[] = {
        {AlignLeftSides, {10, 10, 10, 700}},
        {AlignHorizontalCenters, {88, 88, 83, 700}}, // centre round((20 + 60 + 215) / 3) = 98
        {AlignRightSides, {210, 210, 200, 700}},
        {SpaceHorizontally, {10, 105, 200, 700}},
        {CenterHorizontally, {490, 490, 485, 700}},
    };
    for (const auto &c : horizontal) {
        reset();
        c.procedure();
        EXPECT_EQ(Lefts(w), c.lefts);
    }
    reset();
    // The smallest selected width is 20. Component 4 is only 5 wide, but it is not selected and so
    // does not count.
    ShrinkWidths();
    EXPECT_EQ(w.Rects[3].width(), 20);
    GrowHeights();
    EXPECT_EQ(w.Rects[2].height(), 40);
    EXPECT_EQ(w.Rects[4], QRect(700, 9, 5, 5));
    reset();
    // The span ends at the largest bottom, which is component 1's 5 + 40 = 45 and not that of the
    // last editor: (45 - 70) / 2 = -12.5. Editors may thus overlap, and the tops follow as 0 + 20
    // - 12 = 8 and 8 + 40 - 12 = 36.
    SpaceVertically(); // tops 0, 5, 30 with heights 20, 40, 10: gap round(-12.5) = -12
    EXPECT_EQ(w.Rects[3].top(), 0);
    EXPECT_EQ(w.Rects[1].top(), 8);
    EXPECT_EQ(w.Rects[2].top(), 36);
    reset();
    CenterVertically();
    // (500 - 40) / 2 = 230; the window's height of 600 would have given 280.
    EXPECT_EQ(w.Rects[1].top(), 230); // in the painting surface's 500

    // Equal left edges: the higher number first, placed at the smallest left.
    w.Rects = {{1, QRect(40, 0, 10, 10)}, {2, QRect(40, 0, 20, 10)}, {3, QRect(0, 0, 0, 0)}};
    w.Selected = {1, 2};
    // The span is 40 to 60 and the widths add up to 30, so the single gap is -10. Component 2
    // stays at 40 and component 1 goes to 40 + 20 - 10 = 50.
    SpaceHorizontally();
    EXPECT_EQ(Lefts(w), (QList<int>{50, 40, 0}));
    // Widths 0 at left 0: the right sides stay.
    w.Rects = {{1, QRect(0, 0, 0, 5)}, {2, QRect(0, 7, 0, 5)}};
    w.Selected = {1, 2};
    AlignRightSides();
    EXPECT_EQ(Lefts(w), (QList<int>{0, 0}));
    // A component at left 0 counts.
    w.Rects = {{1, QRect(0, 0, 10, 5)}, {2, QRect(30, 7, 10, 5)}};
    // The smallest left edge is 0, so component 2 moves there from 30.
    AlignLeftSides();
    EXPECT_EQ(Lefts(w), (QList<int>{0, 0}));
    AlignWindow = nullptr;
}

// Widths and vertical position are chosen together, and one OK carries out both: component 1 grows
// from 20 to 30, component 2 rises from top 30 to 5. Left edges and heights, for which nothing is
// chosen, stay.
TEST(Alignment, TheDialogRunsTheChosenProcedures)
{
    TFakeAlignWindow w;
    w.Rects = {{1, QRect(10, 5, 20, 40)}, {2, QRect(50, 30, 30, 10)}};
    w.Selected = {1, 2};
    AlignWindow = &w;
    TAlignDlg dialog(nullptr);
    dialog.HGrow->setChecked(true);
    dialog.Tops->setChecked(true);
    dialog.OKClick();
    EXPECT_EQ(w.Rects[1], QRect(10, 5, 30, 40));
    EXPECT_EQ(w.Rects[2], QRect(50, 5, 30, 10));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    AlignWindow = nullptr;
}

// ---- Tiling ----

TEST(Tiling, TheDialogProposesTheSmallestGrid)
{
    TServiceDoubles doubles;
    // The proposal is close to a square with at least as many rows as columns. For 10 it is 3 by 4
    // with two places spare, although 2 by 5 would fit exactly.
    const struct {
        int count;
        uint16_t cols, rows;
    } cases[] = {{5, 2, 3}, {4, 2, 2}, {10, 3, 4}};
    for (const auto &c : cases) {
        ScriptedAnswerer answers;
        QString label;
        answers.Then([&](QDialog *d) { label = d->findChild<QLabel *>("SquaresL")->text(); }, "OK");
        uint16_t cols = 0, rows = 0;
        EXPECT_TRUE(AskTileArrangement(c.count, cols, rows));
        EXPECT_EQ(std::pair(cols, rows), std::pair(c.cols, c.rows)) << c.count;
        EXPECT_EQ(label, "Rectangles: " + QString::number(c.cols * c.rows));
    }
    // A single component needs no question: the call succeeds with 1 by 1 and no dialog appears.
    ScriptedAnswerer none;
    uint16_t cols = 0, rows = 0;
    EXPECT_TRUE(AskTileArrangement(1, cols, rows));
    EXPECT_EQ(std::pair(cols, rows), std::pair(uint16_t(1), uint16_t(1)));
    EXPECT_EQ(none.Shown(), 0);
    ScriptedAnswerer cancel;
    cancel.Click("Button2");
    EXPECT_FALSE(AskTileArrangement(6, cols, rows));
}

// The dialog is built for 10 components in 3 columns and 4 rows. Enter in one edit keeps that side
// and rounds the other up: 4 columns need 10 / 4 = 2.5, so 3 rows, and 5 rows need 2 columns.
TEST(Tiling, EnterInAnEditFitsTheOtherSideAndBadCountsChangeNothing)
{
    TTileDlg dialog(nullptr, 10, 3, 4);
    const auto type = [](QLineEdit *edit, const QString &text) {
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    type(dialog.ColsE, "4");
    EXPECT_EQ(std::pair(dialog._Cols, dialog._Rows), std::pair(uint16_t(4), uint16_t(3)));
    EXPECT_EQ(dialog.SquaresL->text(), "Rectangles: 12");
    EXPECT_EQ(dialog.RowsE->text(), "3");
    // In a QDialog, Enter presses the default button, so after a fit OK is the one it would press.
    EXPECT_TRUE(dialog.OK->isDefault());
    type(dialog.RowsE, "5");
    EXPECT_EQ(std::pair(dialog._Cols, dialog._Rows), std::pair(uint16_t(2), uint16_t(5)));
    // Refused are zero, negative numbers, more columns than the 10 components, numbers beyond 16
    // bits and plain text. The edit then shows the last good count again.
    for (const QString bad : {"0", "-3", "11", "70000", "x"}) {
        type(dialog.ColsE, bad);
        EXPECT_EQ(std::pair(dialog._Cols, dialog._Rows), std::pair(uint16_t(2), uint16_t(5))) << bad.toStdString();
        EXPECT_EQ(dialog.ColsE->text(), "2");
    }
    // OK takes changed edits, the columns last.
    dialog.RowsE->setText("3");
    // QLineEdit::setText clears the modified flag, so it is set by hand to look like typing that
    // was not finished with Enter.
    dialog.RowsE->setModified(true);
    dialog.ColsE->setText("6");
    dialog.ColsE->setModified(true);
    dialog.OKClick();
    // Both typed values survive, as 6 by 3 holds 10 components. Enter on 6 columns would have
    // fitted the rows to 2.
    EXPECT_EQ(std::pair(dialog._Cols, dialog._Rows), std::pair(uint16_t(6), uint16_t(3)));
}

// ---- Order editor ----

TEST(OrderEditor, MovedRowsAreRenumberedAndOkAppliesTheOrder)
{
    TServiceDoubles doubles;
    TComponentData data(nullptr);
    for (TComponentType type : {ctText, ctImage, ctRect})
        ASSERT_TRUE(data.CreateNewComponent(data.DComponentNo() + 1, type));
    // The mark goes on component 2 so that the test can see it travel with its component when the
    // order changes.
    data.SetMCT(2, mctCorrect);
    QVector<int> applied;
    // The editor does not change the data itself; on OK it passes the new order to this callback,
    // which notes it and applies it.
    TOrderEditor editor(nullptr, data, [&](const QVector<int> &order) {
        applied = order;
        data.ApplyOrder(order);
    });
    TStringGrid &grid = *editor.StringGrid1;
    // One header row and three components. Cells are addressed by column first, then row.
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Cell(0, 0), "No");
    EXPECT_EQ(grid.Cell(6, 0), "Registered name");
    EXPECT_EQ(grid.Cell(2, 2), "C");
    EXPECT_EQ(grid.Cell(6, 1), "-");
    grid.MoveRow(3, 1);
    // The numbers in column 0 belong to the places and are written anew after a move, while the
    // other cells travel with their row.
    EXPECT_EQ(QStringList({grid.Cell(0, 1), grid.Cell(0, 2), grid.Cell(0, 3)}), QStringList({"1", "2", "3"}));
    EXPECT_EQ(grid.Cell(1, 1), ComponentTypeName(ctRect));
    grid.MoveRow(0, 2); // the header stays
    EXPECT_EQ(grid.Cell(0, 0), "No");
    editor.OKClick();
    // Each entry is the old number of the component that now stands at that place: old 3 comes
    // first, then 1 and 2. The refused move of the header left no trace in it.
    EXPECT_EQ(applied, (QVector<int>{3, 1, 2}));
    EXPECT_EQ(data.GetType(1), ctRect);
    EXPECT_EQ(data.GetType(2), ctText);
    EXPECT_EQ(data.GetType(3), ctImage);
    EXPECT_EQ(data.GetMCT(3), mctCorrect);
    // The order has to name each component exactly once; here 1 is repeated and 3 is missing.
    EXPECT_THROW(data.ApplyOrder({1, 1, 2}), std::range_error);

    // Cancel applies nothing, whatever was moved.
    bool appliedAgain = false;
    TOrderEditor cancelled(nullptr, data, [&](const QVector<int> &) { appliedAgain = true; });
    cancelled.StringGrid1->MoveRow(1, 3);
    cancelled.Cancel->click();
    EXPECT_FALSE(appliedAgain);
    EXPECT_EQ(data.GetType(1), ctRect);
}

// ---- Component editor ----

TEST(ComponentEditor, ColoursAndReadOnlyByStateTypeAndHyperlink)
{
    // While editing, the type decides the frame: text and sound get clBtnFace, an image clWindow.
    // In the other states listed, the colour differs from the editing one for the same type.
    const struct {
        TComponentType type;
        TDisplayState state;
        TColor color;
    } colours[] = {{ctText, stEdit, clBtnFace}, {ctSound, stEdit, clBtnFace}, {ctImage, stEdit, clWindow},
                   {ctText, stDrag, clBtnShadow}, {ctImage, stQuestion, clBtnFace}};
    for (const auto &c : colours)
        EXPECT_EQ(TComponentEditor::FrameColor(c.type, c.state), c.color) << int(c.type) << ' ' << int(c.state);
    using E = TComponentEditor;
    // A hyperlink does not lock a text in stEdit, but in stDisplay it wins over editing on click.
    // A ctSpell memo stays writable even in stDrag, where a text is read-only.
    const struct {
        TComponentType type;
        TDisplayState state;
        bool link, editOnClick;
        E::TReadOnly rule;
    } rules[] = {
        {ctText, stEdit, true, false, E::Writable},     {ctText, stDrag, false, true, E::ReadOnly},
        {ctText, stDisplay, true, true, E::ReadOnly},   {ctText, stGrading, false, true, E::Writable},
        {ctSound, stQuestion, false, false, E::ReadOnly}, {ctSpell, stDrag, true, false, E::Writable},
        {ctSpell, stNextRepetition, true, false, E::Writable},
    };
    for (const auto &r : rules)
        EXPECT_EQ(E::MemoReadOnly(r.type, r.state, r.link, r.editOnClick), r.rule) << int(r.type) << ' ' << int(r.state);
}

namespace {

// Counts or lists the calls an editor makes to its window during a drag, on top of what the
// recording base class notes, such as Modified.
class TDragWindow : public TRecordingElementWindow {
public:
    int Shadows = 0, Moves = 0;
    QList<int> Unmarked;
    void HideShadow() override { ++Shadows; }
    void UnmarkComponent(int c) override { Unmarked << c; }
    void FormMouseMove(QObject *, int, int, int) override { ++Moves; }
};

} // namespace

TEST(ComponentEditor, TheBodyDragsTheEditorOnlyInTheDragState)
{
    TServiceDoubles doubles;
    TDragWindow window;
    // The previous window is kept and put back at the end, because the new one is a local object.
    TElementWindowServices *old = Services().SetElementWindow(&window);
    QWidget area;
    area.resize(600, 400);
    TComponentData data(nullptr);
    ASSERT_TRUE(data.CreateNewComponent(1, ctText));
    // The number 1 ties the editor to component 1 of the data, whose state SetEditorState is to
    // follow.
    TComponentEditor editor(&area, nullptr, 1);
    editor.Data = &data;
    editor.SetType(ctText);
    editor.setGeometry(50, 50, 200, 100);
    editor.show();
    area.show();
    ASSERT_TRUE(editor.TheMemo);
    for (const TDisplayState state : {stEdit, stDrag}) {
        data.SetState(1, state);
        editor.SetEditorState();
        // The record and the position are reset so that both passes start alike. Unmarked is not
        // reset, so its single entry in stDrag also shows that the pass in stEdit unmarked
        // nothing.
        window.Modified.clear();
        editor.move(50, 50);
        const QPoint body(100, 50);
        QTest::mousePress(&editor, Qt::LeftButton, {}, body);
        // Built by hand to say that the left button is held during the move: a move event has no
        // button of its own, but lists the pressed ones separately.
        QMouseEvent move(QEvent::MouseMove, QPointF(body + QPoint(30, 20)), editor.mapToGlobal(QPointF(body + QPoint(30, 20))),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&editor, &move);
        QTest::mouseRelease(&editor, Qt::LeftButton, {}, body + QPoint(30, 20));
        if (state == stDrag) {
            // The editor moves by the same 30 and 20 pixels as the mouse: 50 + 30 and 50 + 20.
            EXPECT_EQ(editor.pos(), QPoint(80, 70));
            EXPECT_TRUE(window.Modified.contains(TModifyStatus(modTemplate | modSource)));
            EXPECT_EQ(window.Unmarked, QList<int>{1});
            EXPECT_TRUE(editor.TheMemo->isReadOnly());
            EXPECT_FALSE(editor.TheMemo->isEnabled());
        } else {
            EXPECT_EQ(editor.pos(), QPoint(50, 50));
            EXPECT_TRUE(window.Modified.isEmpty());
            EXPECT_FALSE(editor.TheMemo->isReadOnly());
        }
    }
    Services().SetElementWindow(old);
}

// A plain QPlainTextEdit would replace the selected text with a line break, so the editor has to
// catch the key first.
TEST(ComponentEditor, EnterWithASelectionNeverReplacesIt)
{
    TServiceDoubles doubles;
    TComponentEditor editor(nullptr, nullptr, 1);
    editor.SetType(ctText);
    editor.TheMemo->setPlainText("keep this");
    editor.TheMemo->selectAll();
    QTest::keyClick(editor.TheMemo, Qt::Key_Return);
    EXPECT_EQ(editor.TheMemo->toPlainText(), "keep this");
    // Moving the cursor drops the selection, and Enter then breaks the line as usual.
    editor.TheMemo->moveCursor(QTextCursor::End);
    QTest::keyClick(editor.TheMemo, Qt::Key_Return);
    EXPECT_EQ(editor.TheMemo->toPlainText(), "keep this\n");
}

// ---- Spelling ----

namespace {

// Knows two wrong words: teh has suggestions, cta has none, which covers the dialog with and
// without a proposal.
class TFakeChecker : public TSpellChecker {
public:
    bool Misspelt(const QString &word) override { return word == "teh" || word == "cta"; }
    QStringList Suggestions(const QString &word) override
    {
        return word == "teh" ? QStringList{"the", "ten"} : QStringList{};
    }
};

// A component's text with a selection, as the element window keeps it.
class TTextWindow : public TRecordingElementWindow {
public:
    QString Text;
    int Start = 0, Length = 0;
    int States = 0;
    int GetTextLength(int) override { return int(Text.size()); }
    void SetTextSelection(int, int s, int n) override
    {
        Start = s;
        Length = n;
    }
    void GetTextSelection(int, int &s, int &n) override
    {
        s = Start;
        n = Length;
    }
    // Searches from Start, not from the end of the selection, so the caller must first move Start
    // past the word just checked. From position 7 in "teh cat, teh" it skips the comma and the
    // space and selects 9 to 12. With no word left, Length is 0 and Start is the text's end.
    void SelectFirstWord(int) override
    {
        int s = Start;
        while (s < Text.size() && !Text[s].isLetter())
            ++s;
        int e = s;
        while (e < Text.size() && Text[e].isLetter())
            ++e;
        Start = s;
        Length = e - s;
    }
    QString GetSelectedText(int) override { return Text.mid(Start, Length); }
    void ReplaceSelection(int, const QString &t) override
    {
        // The new word stays selected with its own length, so the caller can go on behind it even
        // if it is longer or shorter than the old one.
        Text.replace(Start, Length, t);
        Length = int(t.size());
    }
    // Counts only the changes to stDisplay.
    void SetComponentState(int, uint8_t state) override { States += state == stDisplay; }
};

// Answers the spelling dialog by script; every other box goes to the
// message recorder below it.
class TSpellAnswers {
public:
    using Step = std::function<QString(QDialog *)>; // returns the button
    TSpellAnswers()
    {
        // The handler holds this object's address and passes other dialogs on to FPrevious, so the
        // object must stay in place until its destructor puts the earlier handler back.
        FPrevious = SetModalHandler([this](QDialog *d) {
            if (d->objectName() != QLatin1String("SpellDlg"))
                return FPrevious(d);
            ++Shown;
            // With no answer left, the failure is noted and the check is cancelled, so that it
            // ends instead of asking on.
            if (Steps.empty()) {
                ADD_FAILURE() << "unexpected spelling dialog";
                return int(srCancel);
            }
            // The step runs while the dialog is filled, so it can read and change the edits before
            // its button is pressed.
            const QString button = Steps.front()(d);
            Steps.pop_front();
            // Cleared so that the value returned comes from the click that follows.
            d->setResult(0);
            d->findChild<QAbstractButton *>(button)->click();
            return d->result();
        });
    }
    ~TSpellAnswers() { SetModalHandler(FPrevious); }
    std::deque<Step> Steps;
    int Shown = 0;

private:
    TModalHandler FPrevious;
};

// Puts the fake window and checker in place for each test. The destructor's body runs before the
// members are destroyed, so the services stop pointing to Window while it still exists.
class Spelling : public ::testing::Test {
protected:
    Spelling()
    {
        FOld = Services().SetElementWindow(&Window);
        FOldFactory = SetSpellCheckerFactory([](QString &) { return std::make_unique<TFakeChecker>(); });
    }
    ~Spelling() override
    {
        SetSpellCheckerFactory(FOldFactory);
        Services().SetElementWindow(FOld);
    }
    TServiceDoubles Doubles;
    TMessageRecorder Messages;
    TTextWindow Window;

private:
    TElementWindowServices *FOld;
    TSpellCheckerFactory FOldFactory;
};

} // namespace

TEST_F(Spelling, ChangeIgnoreAndCancel)
{
    // In the second row, Change takes the proposed word and Ignore keeps the other one. In the
    // third, Change with an empty replacement leaves the word instead of deleting it. In the last,
    // Cancel at teh ends the check: cta is not asked about and no completion message appears.
    const struct {
        QString text;
        QList<std::pair<QString, QString>> answers; // replacement typed, button
        QString result;
        bool complete;
    } cases[] = {
        {"the cat sat", {}, "the cat sat", true},
        {"teh cat, teh", {{"", "Change"}, {"", "Ignore"}}, "the cat, teh", true},
        {"teh cta", {{"-", "Change"}, {"", "Change"}}, "teh cta", true},
        {"teh cta", {{"", "Cancel"}}, "teh cta", false},
    };
    for (const auto &c : cases) {
        Window.Text = c.text;
        Window.States = 0;
        TSpellAnswers answers;
        // The values are copied under their own names because C++17 does not allow structured
        // bindings to be captured directly.
        for (const auto &[typed, button] : c.answers)
            answers.Steps.push_back([typed = typed, button = button](QDialog *d) {
                if (typed == "-")
                    d->findChild<QLineEdit *>("ReplaceEdit")->clear();
                return button;
            });
        // The recorder lives through all rows, so only the difference counts.
        const int before = Messages.Shown();
        SpellCheckComponent(1);
        EXPECT_EQ(Window.Text, c.result) << c.text.toStdString();
        EXPECT_EQ(answers.Shown, c.answers.size()) << c.text.toStdString();
        EXPECT_TRUE(answers.Steps.empty()) << c.text.toStdString();
        EXPECT_EQ(Messages.Shown() - before, c.complete ? 1 : 0) << c.text.toStdString();
        if (c.complete)
            EXPECT_EQ(Messages.Last(), "Spelling check complete");
        // The component is set to stDisplay once per check, also when nothing is misspelt or the
        // user cancels.
        EXPECT_EQ(Window.States, 1);
    }
}

TEST_F(Spelling, TheSuggestionsAreOfferedFirstOneChosen)
{
    Window.Text = "teh";
    TSpellAnswers answers;
    QStringList offered;
    QString replace, error;
    // The contents are copied while the dialog is open and compared after the check. Ignore leaves
    // the text alone.
    answers.Steps.push_back([&](QDialog *d) {
        auto *list = d->findChild<QListWidget *>("lbSuggestions");
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        replace = d->findChild<QLineEdit *>("ReplaceEdit")->text();
        error = d->findChild<QLineEdit *>("ErrorEdit")->text();
        return QStringLiteral("Ignore");
    });
    SpellCheckComponent(1);
    EXPECT_EQ(offered, (QStringList{"the", "ten"}));
    EXPECT_EQ(replace, "the");
    EXPECT_EQ(error, "teh");
}

TEST_F(Spelling, AMissingCheckerIsReported)
{
    // Replaces the fixture's factory; its destructor still restores the one from before the
    // fixture. A null checker together with an error text is how a factory reports failure.
    SetSpellCheckerFactory([](QString &error) {
        error = "no dictionary";
        return std::unique_ptr<TSpellChecker>();
    });
    Window.Text = "teh";
    SpellCheckComponent(1);
    EXPECT_TRUE(Messages.Last().startsWith("Cannot connect to the spelling checker")) << Messages.Last().toStdString();
    EXPECT_EQ(Window.Text, "teh");
}

TEST(SpellingDictionary, HunspellKnowsEnglish)
{
    QString error;
    auto checker = NewHunspellChecker("en_US", error);
    // Needs an installed dictionary; without one the test is skipped with the reason given and
    // does not fail.
    if (!checker)
        GTEST_SKIP() << error.toStdString();
    EXPECT_FALSE(checker->Misspelt("spelling"));
    EXPECT_TRUE(checker->Misspelt("speling"));
    EXPECT_TRUE(checker->Suggestions("speling").contains("spelling"));
}
