/*
 * Checks the process-wide values and helpers: start-up values, cursors, clipboard audio, waiting,
 * font fitting, the main form and the floating-point state. Much of this is global state that
 * outlives a test, so the tests spoil values before setting them afresh, and the fixtures put
 * cursor and font back afterwards. Font results are compared with QFontMetrics directly, not with
 * fixed widths.
 */
#include "core/ProcessValues.h"

#include "support/TestPrinters.h"
#include "core/text/Letters.h"

#include <QClipboard>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(StartUp, ValuesAreSetAfresh)
{
    // Every value is first made wrong, so that one left out by InitializeProcessValues would be
    // noticed.
    SpecialChars = "x";
    SpecialCharSet = TCharSet();
    BaseDate = 0;
    AverageCharWidth = 3;
    LineHeight = 4;
    ScreenWidth = ScreenHeight = -1;
    HourglassLock = true;

    InitializeProcessValues();

    EXPECT_EQ(SpecialChars.size(), 47 + 7 + 38 + 2);
    EXPECT_TRUE(SpecialCharSet.Contains(u' '));
    EXPECT_EQ(BaseDate, EncodeDate(1980, 1, 1));
    // Dates count days from December 30, 1899, which makes January 1, 1980 day 29221.
    EXPECT_EQ(BaseDate, 29221.0);
    EXPECT_EQ(AverageCharWidth, 10);
    EXPECT_EQ(LineHeight, 16);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(ScreenWidth, screen.width());
    EXPECT_EQ(ScreenHeight, screen.height());
    EXPECT_FALSE(HourglassLock);
}

TEST(StartUp, Glyphs)
{
    EXPECT_EQ(GlyphRightArrow.unicode(), 0x2192);
    EXPECT_EQ(GlyphCheckMark.unicode(), 0x2713);
    EXPECT_EQ(GlyphFrown.unicode(), 0x2639);
    EXPECT_EQ(GlyphCrossMark.unicode(), 0x02DF);
}

class Cursors : public ::testing::Test {
protected:
    void TearDown() override
    {
        HourglassLock = false;
        // Qt stacks override cursors, so they are popped until none is left for the next test.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
    static bool waitShown()
    {
        return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
    }
};

TEST_F(Cursors, WaitAndRestore)
{
    SetWaitCursor();
    EXPECT_TRUE(waitShown());
    SetWaitCursor(); // setting twice needs one restore only
    RestoreCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Cursors, HourglassLockKeepsTheWaitCursor)
{
    HourglassLock = true;
    SetWaitCursor(); // the lock already shows it: left alone
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    RestoreCursor();
    // Under the lock RestoreCursor puts the wait cursor up instead of removing it; only after the
    // lock is released does the same call clear it.
    EXPECT_TRUE(waitShown());
    HourglassLock = false;
    RestoreCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A busy command shows the wait cursor to its end: the waits inside it (one
// inside another busy command too) restore the wait cursor, not the normal
// one, until the outermost command ends.
TEST_F(Cursors, ABusyCommandKeepsTheWaitCursorOverTheWaitsInsideIt)
{
    EnterBusyCommand();
    EXPECT_TRUE(waitShown());
    {
        const TWaitCursor wait;
    }
    EXPECT_TRUE(waitShown());
    // Busy commands nest: the depth goes 1, 2, 1, 0, and the normal cursor returns only at 0.
    EnterBusyCommand();
    RestoreCursor();
    LeaveBusyCommand();
    EXPECT_TRUE(waitShown());
    LeaveBusyCommand();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Clipboard, WaveAudioIsWrittenAsRawBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.wav");
    QClipboard *cb = QGuiApplication::clipboard();
    cb->setText("no audio");
    EXPECT_FALSE(SaveClipboardWave(path));
    EXPECT_FALSE(QFile::exists(path));

    // The length 16 is given because the header contains zero bytes, at which a plain C string
    // would end.
    const QByteArray wave = QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) + QByteArray(20, '\x01');
    auto *data = new QMimeData;
    data->setData("audio/wav", wave);
    cb->setMimeData(data);
    EXPECT_TRUE(SaveClipboardWave(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), wave);
}

TEST(Waiting, EventsRunWhileWaiting)
{
    WaitSeconds(0);
    WaitSeconds(-1);
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    WaitSeconds(0.05);
    EXPECT_TRUE(ran);
}

class MainWindowFont : public ::testing::Test {
protected:
    void SetUp() override
    {
        font.setFamily("DejaVu Sans");
        font.setPointSize(20);
        SetMainFormFont(font);
    }
    void TearDown() override
    {
        SetMainFormFont(QGuiApplication::font());
        // Must follow SetMainFormFont, which sets AverageCharWidth and LineHeight from the font;
        // this call returns them to their start values.
        InitializeProcessValues();
    }
    static int widthAt(const QFont &base, int size, const QString &text)
    {
        QFont f = base;
        f.setPointSize(size);
        return QFontMetrics(f).horizontalAdvance(text);
    }
    QFont font;
};

TEST_F(MainWindowFont, MeasuresTextAndMetrics)
{
    const QFontMetrics m(font);
    EXPECT_EQ(MainFormTextWidth("Quorvalen"), m.horizontalAdvance("Quorvalen"));
    EXPECT_GT(MainFormTextWidth("Quorvalen"), MainFormTextWidth("Q"));
    EXPECT_EQ(AverageCharWidth, m.averageCharWidth());
    EXPECT_EQ(LineHeight, m.height() + m.leading());
}

TEST_F(MainWindowFont, FitFontSize)
{
    // Fits as it is.
    EXPECT_EQ(FitFontSize("a", 1000, 1000), 20);
    // Does not fit even at 8 points.
    EXPECT_EQ(FitFontSize(QString(200, u'W'), 50, 1000), 7);
    // 7, one below the smallest size tried, means that nothing fits. Here the width is ample and
    // the height of 4 is what fails.
    EXPECT_EQ(FitFontSize("a", 1000, 4), 7);
    // Somewhere between: the largest size whose width is below the limit.
    const QString text = "Outstanding: 1234";
    // A width must stay below the limit, so one pixel more than the width at 14 points lets that
    // size fit.
    const int limit = widthAt(font, 14, text) + 1;
    const int size = FitFontSize(text, limit, 1000);
    EXPECT_GE(size, 8);
    EXPECT_LT(size, 20);
    EXPECT_LT(widthAt(font, size, text), limit);
    EXPECT_GE(widthAt(font, size + 1, text), limit);
}

TEST_F(MainWindowFont, FitLabelAndPanel)
{
    QLabel label("A rather long caption for a small label");
    label.resize(80, 40);
    FitLabelFont(&label);
    EXPECT_EQ(label.font().pointSize(), FitFontSize(label.text(), 80, 40));
    FitPanelFont(nullptr);
}

TEST(Windows, MainFormIsTheOneSet)
{
    QWidget main;
    SetMainForm(&main);
    EXPECT_EQ(MainForm(), &main);
    // The widget is local, so the global pointer is cleared before it is destroyed.
    SetMainForm(nullptr);
    EXPECT_EQ(MainForm(), nullptr);
}

TEST(FloatingPointChecks, StateIsKept)
{
    SetFPUChecks(false);
    EXPECT_FALSE(FPUChecksOn());
    EXPECT_EQ(FPUControlWord(), 0x133F);
    SetFPUChecks(true);
    EXPECT_TRUE(FPUChecksOn());
    // 4914 is 0x1332, so the two words differ only in bits 0, 2 and 3, which are set while the
    // checks are off.
    EXPECT_EQ(FPUControlWord(), 4914);
}

} // namespace
