/*
 * Checks the size rule of the about box first as plain arithmetic and then on the real box, shown
 * both as a splash and as a modal dialog. The box takes its picture from the program folder, so
 * the fixture points that folder at an empty temporary one and puts the old one back afterwards. A
 * test that wants a picture has to save it before it creates the box.
 */
#include "mainwindow/startup/AboutBox.h"

#include "core/InterfaceState.h"
#include "platform/ProgramFolder.h"
#include "support/ScriptedAnswerer.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(AboutBoxSize, ThePictureWidenedToTheMinimumAndCentred)
{
    // Bottom panel shown: at least 360 wide and 140 high.
    TAboutBoxSize s = AboutBoxSize(QSize(100, 50), true, false, 56, 3, 3, 20);
    EXPECT_EQ(s.Width, 360);
    // This comes to 125: half of the 260 spare pixels, less the frame of 3 and a further 2.
    EXPECT_EQ(s.PictureLeft, (360 - 100) / 2 - 3 - 2);
    EXPECT_EQ(s.Height, 140); // 50 + 20 + 6 + 56 is below the minimum
    // The splash: at least 230 by 90, the caption not counted.
    s = AboutBoxSize(QSize(100, 50), false, true, 56, 3, 3, 20);
    EXPECT_EQ(s.Width, 230);
    EXPECT_EQ(s.Height, 90);
    // A large picture sets the size itself.
    s = AboutBoxSize(QSize(500, 300), true, false, 56, 3, 3, 20);
    EXPECT_EQ(s.Width, 506);
    // The same formula would give (506 - 500) / 2 - 3 - 2 = -2 here, so the position is held at
    // zero.
    EXPECT_EQ(s.PictureLeft, 0);
    EXPECT_EQ(s.Height, 300 + 20 + 6 + 56);
    // No picture: the minimum.
    s = AboutBoxSize(QSize(), false, true, 56, 3, 3, 20);
    EXPECT_EQ(s.Width, 230);
    EXPECT_EQ(s.Height, 90);
}

// The folder is restored in the destructor body, which runs before Dir is destroyed, so the
// program folder does not name a deleted directory.
class AboutBoxTest : public ::testing::Test {
protected:
    AboutBoxTest()
    {
        FOld = ProgramFolder();
        SetProgramFolder(Dir.path());
    }
    ~AboutBoxTest() override { SetProgramFolder(FOld); }
    QTemporaryDir Dir;

private:
    QString FOld;
};

TEST_F(AboutBoxTest, APictureOf100By50GivesABox360Wide)
{
    QDir().mkpath(Dir.filePath("bin/images"));
    QImage picture(100, 50, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(Dir.filePath("bin/images/about.jpg"), "JPG"));

    TAboutBox box;
    box.HideAboutBox(); // not shown yet: nothing to hide
    EXPECT_TRUE(box.HasPicture());
    EXPECT_TRUE(box.Label1->isVisibleTo(&box));
    box.ShowSplash();
    EXPECT_EQ(box.width(), 230);
    EXPECT_FALSE(box.BottomPanel->isVisible());
    box.HideAboutBox();
    EXPECT_FALSE(box.isVisible());

    ScriptedAnswerer answers;
    int width = 0, pictureLeft = -1;
    bool bottom = false, contributions = false;
    // ShowAbout returns after the dialog has closed, so the values are taken here, while it is
    // still open, and compared afterwards.
    answers.Then([&](QDialog *d) {
        width = d->width();
        pictureLeft = box.AboutPic->x();
        bottom = box.BottomPanel->isVisibleTo(d);
        contributions = box.ContributionsButton->isVisibleTo(d);
    });
    box.ShowAbout();
    EXPECT_EQ(answers.Shown(), 1);
    EXPECT_EQ(width, 360);
    EXPECT_EQ(pictureLeft, (360 - 100) / 2 - SystemMetrics.FrameWidth - 2);
    EXPECT_TRUE(bottom);
    EXPECT_TRUE(contributions);
    EXPECT_EQ(box.Version->text(), "Build: 18.05");
    EXPECT_EQ(box.Date->text(), "Date: Oct 29, 2020");
}

TEST_F(AboutBoxTest, WithoutAPictureTheTitlesAreHidden)
{
    TAboutBox box;
    EXPECT_FALSE(box.HasPicture());
    EXPECT_FALSE(box.Label1->isVisibleTo(&box));
    EXPECT_FALSE(box.Label2->isVisibleTo(&box));
    box.ShowSplash();
    EXPECT_EQ(box.size(), QSize(230, 90));
    box.HideAboutBox();
}

} // namespace
