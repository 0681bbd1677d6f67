/*
 * Tests the coloured window behind the program's windows, the frozen desktop picture and the
 * themes, for the most part on a started program with an open collection. The fixture starts that
 * program, and the tests then give the main window's commands and read the result from the
 * windows, the settings in force and the collection's INI file. Dialogs are answered by replies
 * queued in Messages before the command that opens them. Theme, settings and the VBrowser pointer
 * are shared by the whole process, so a test that changes them has to leave them as the next one
 * expects.
 */
#include "StartupFixture.h"

#include "core/files/FileTypes.h"
#include "database/CollectionSettings.h"
#include "mainwindow/Background.h"
#include "mainwindow/dialogs/ThemeTestDlg.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/Themes.h"
#include "mainwindow/VisualBrowser.h"
#include "platform/IniFile.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {

class Background : public StartupFixture {
protected:
    void SetUp() override { Start(CollectionPath("Backdrop.kno")); }
    TBack *Back() const { return BackWindow(); }
    // Writes a small red JPEG into the images folder of the open collection, creating the folder
    // if needed, and returns its full path. A collection must be open, since the folder comes from
    // its path.
    QString Picture(const QString &name) const
    {
        const QString folder = Db()->DatabasePath() + "/images";
        QDir().mkpath(folder);
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(folder + "/" + name, "JPG");
        return folder + "/" + name;
    }
    void Reopen()
    {
        // The name is read before the collection is closed, because it is asked from the open
        // database.
        const QString path = Db()->KNOFileName();
        Main()->CloseOldDatabase();
        QString reopened = path;
        ASSERT_TRUE(Main()->OpenNewDatabase(reopened, false));
    }
};

class Themes : public Background {
protected:
    void TearDown() override
    {
        // The theme applies to the whole application and would outlast the test. It is reset
        // before the base class takes the program down, for the tests here expect to begin with
        // "Windows".
        ApplyTheme("Windows");
        Background::TearDown();
    }
    // A listed theme other than the plain one.
    static QString Other()
    {
        const QStringList names = ThemeNames();
        // The plain look is first in the list, so the second entry is another one. With one style
        // installed the result is empty, and the caller has to check for that.
        return names.size() > 1 ? names[1] : QString();
    }
};

} // namespace

TEST_F(Background, EveryOpeningShowsTheCaptionColourAndForgetsAMissingPicture)
{
    ASSERT_NE(Back(), nullptr);
    const QString picture = Picture("background.jpg");
    SettingsInForce.BackgroundPicture = picture;
    // Red is set first so that the caption colour found afterwards must come from the call and
    // cannot be left over.
    Back()->SetColor(clRed);
    Main()->InitializeBackground();
    EXPECT_EQ(Back()->Color(), clActiveCaption);
    EXPECT_EQ(Back()->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Highlight));
    EXPECT_TRUE(Back()->HasPicture());
    EXPECT_EQ(BackgroundPictureFile(), picture);

    // The picture goes; the next opening forgets it and shows the colour only.
    QFile::remove(picture);
    Back()->SetColor(clRed);
    Reopen();
    EXPECT_EQ(Back()->Color(), clActiveCaption);
    EXPECT_FALSE(Back()->HasPicture());
    EXPECT_TRUE(BackgroundPictureFile().isEmpty());
    EXPECT_TRUE(SettingsInForce.BackgroundPicture.isEmpty());
    KeepScreenshot(Back(), "background");
}

TEST_F(Background, TheChosenColourIsShownAndWritten)
{
    Messages.Answer([](QDialog *d) { static_cast<QColorDialog *>(d)->setCurrentColor(QColor(10, 20, 30)); }, "OK");
    Main()->MIBackColorClick();
    EXPECT_EQ(Back()->Color(), RGBColor(10, 20, 30));
    EXPECT_TRUE(Back()->isVisible());
    // The default of -1 is no colour the test sets, so a key that was not written would be
    // noticed.
    EXPECT_EQ(Db()->INIFile->ReadInteger("Defaults", "Background Color", -1), RGBColor(10, 20, 30));

    // Cancel changes nothing.
    Messages.Answer("Cancel");
    Main()->MIBackColorClick();
    EXPECT_EQ(Back()->Color(), RGBColor(10, 20, 30));
}

TEST_F(Background, ShowingTwiceChangesNothingAndTheCommandFlips)
{
    SetBackground(false);
    SetBackground(true);
    EXPECT_TRUE(Back()->isVisible());
    SetBackground(true);
    EXPECT_TRUE(Back()->isVisible());
    // One flip after two calls to show must hide the window. If the calls were counted, it would
    // still be visible here.
    SwitchBackground();
    EXPECT_FALSE(Back()->isVisible());
}

TEST_F(Background, TheFreezeCoversTheScreenAndHidesTheStatusBar)
{
    auto *bar = qobject_cast<TStatBar *>(StartupWindows().StatBar.data());
    ASSERT_NE(bar, nullptr);
    SetQuorvalenLevel(levProfessional);
    // The bar is made visible first; otherwise its being hidden later would say nothing about the
    // freeze.
    bar->SetStatusBarVisible(true);
    ASSERT_TRUE(bar->isVisible());

    // The main window's hide and restore commands below work on this global pointer. The test owns
    // the object, so it deletes it at the end and clears the pointer, which would otherwise dangle
    // for later code.
    VBrowser = new TVBrowser;
    VBrowser->FreezeDesktop();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(VBrowser->isVisible());
    EXPECT_FALSE(VBrowser->isEnabled());
    EXPECT_TRUE(VBrowser->windowFlags() & Qt::WindowStaysOnTopHint);
    const QPixmap shot = VBrowser->Image1->pixmap();
    EXPECT_EQ(shot.size(), QGuiApplication::primaryScreen()->geometry().size());
    // A message box hides the frozen picture while it is up.
    Main()->HideBrowserPicture();
    EXPECT_FALSE(VBrowser->isVisible());
    Main()->RestoreBrowserPicture();
    EXPECT_TRUE(VBrowser->isVisible());

    VBrowser->UnfreezeDesktop();
    EXPECT_TRUE(bar->isVisible());
    delete VBrowser;
    VBrowser = nullptr;
}

TEST(DesktopSnapshot, AnEmptyOrSmallGrabShowsTheWindowColour)
{
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    QPixmap small(10, 10);
    small.fill(Qt::red);
    const struct {
        QPixmap Grab;
        // The points checked are (5, 5), inside the 10 by 10 grab, and (30, 20), outside it but
        // within the 40 by 30 result. The small grab is therefore red at the first and window
        // colour at the second, while the empty one shows the window colour at both.
        QColor Inside, Outside;
    } cases[] = {{QPixmap(), window, window}, {small, Qt::red, window}};
    for (const auto &c : cases) {
        const QImage shot = FillSnapshot(c.Grab, QSize(40, 30)).toImage();
        ASSERT_EQ(shot.size(), QSize(40, 30));
        EXPECT_EQ(QColor(shot.pixel(5, 5)), c.Inside);
        EXPECT_EQ(QColor(shot.pixel(30, 20)), c.Outside);
    }
    EXPECT_EQ(DesktopSnapshot().size(), QGuiApplication::primaryScreen()->geometry().size());
}

TEST_F(Themes, TheListStartsWithThePlainLookAndUnknownNamesChangeNothing)
{
    const QStringList names = ThemeNames();
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.first(), "Windows");
    EXPECT_EQ(names.count("Windows"), 1);
    const QString before = LookStyleClass();
    EXPECT_FALSE(ApplyTheme("No such look"));
    Main()->SetDefaultTheme("No such look");
    EXPECT_EQ(LookStyleClass(), before);
    EXPECT_EQ(ThemeInForce(), "Windows");
}

TEST_F(Themes, CancelRestoresOkStoresEscKeepsTheLookOnly)
{
    // Picking a name in the box applies the theme at once, and the way the dialog is left decides
    // what remains: Cancel goes back to the former look, closing keeps the look without storing
    // it, and OK writes it to the collection. The blocks build on each other, for the third
    // expects the theme that the second left in force.
    const QString other = Other();
    if (other.isEmpty())
        GTEST_SKIP() << "one style only";
    const QString plainStyle = LookStyleClass();
    {
        TThemeTestDlg dialog(Main());
        KeepScreenshot(&dialog, "themes");
        dialog.ThemeBox->setCurrentText(other);
        EXPECT_EQ(ThemeInForce(), other);
        dialog.CancelBtn->click();
        EXPECT_EQ(ThemeInForce(), "Windows");
        EXPECT_EQ(LookStyleClass(), plainStyle);
    }
    {
        TThemeTestDlg dialog(Main());
        dialog.ThemeBox->setCurrentText(other);
        dialog.MIClose->trigger();
        EXPECT_EQ(ThemeInForce(), other);
        // Nothing has been stored yet, so the collection would open with its former theme the next
        // time.
        EXPECT_EQ(Db()->INIFile->ReadString("Defaults", "Theme", ""), "");
    }
    {
        TThemeTestDlg dialog(Main());
        EXPECT_EQ(dialog.ThemeBox->currentText(), other);
        dialog.OKBtn->click();
        EXPECT_EQ(Db()->Theme, other);
        EXPECT_EQ(Db()->INIFile->ReadString("Defaults", "Theme", ""), other);
    }
}

TEST_F(Themes, TheThemesCommandBringsTheWindowsBack)
{
    Messages.Answer("CancelBtn");
    Main()->MIThemesClick();
    EXPECT_TRUE(StartupWindows().ElWind->isVisible());
    EXPECT_FALSE(StartupWindows().ElWind->isMinimized());
}
