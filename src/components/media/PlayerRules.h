#pragma once
// The rules of the media player panel, apart from its widgets: extract marks,
// the recorder's row of buttons, which buttons a device mode enables, playing
// past the end mark, frame steps, the rewind bar, the learner's recording file
// (written by the media device as a wave file).
//
// Positions are in the device's units (frames for video, milliseconds for
// sound).
#include "components/ComponentData.h"
#include "platform/media/MediaDevice.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

// The extract marks made fit the media: swapped when the end lies before the
// start, an end of 0 taken as the length, equal marks widened by one unit on
// each side, both kept within 0 and the length.
void NormalizeExtract(int &ExStart, int &ExEnd, int Length);

// Which parts the sub-panel shows.
struct TPanelParts {
    bool Recorder = false;
    bool Slider = false;
    bool Extract = false; // the extract panel, its bar and the rewind bar
    bool Timer = false;
};
TPanelParts PanelParts(TPlayerPanel panel);

// The recorder's row for a form of width W and height H.
struct TRecorderLayout {
    // OPlay, UPlay, URecord, UCancel: shown, and their rectangles.
    bool Shown[4] = {};
    QRect Buttons[4];
    int PanelHeight = 0;
};
// The width of the recorder panel is used only by a form too narrow for two
// buttons of 26 pixels.
TRecorderLayout ArrangeRecorderButtons(int W, int H, int PanelWidth);

// The slider panel's buttons for a device mode: Play enabled unless playing
// or seeking, Pause and Stop exactly when Play is not.
struct TSliderButtons {
    bool Play = false, Pause = false, Stop = false;
};
TSliderButtons SliderButtonsFor(TMPModes mode);

// Plays from the current position: at the end of the media the device
// rewinds first; a position after the end mark plays to the end of the media
// and puts the end mark back. Nothing when it is playing already.
void PlayFromPosition(TMediaDevice &device);

// Frame steps: forward at most to the length, back at least to 0.
int64_t FrameForward(int64_t position, int64_t length);
int64_t FrameBack(int64_t position);
// The position a press at x of a rewind bar of the width stands for.
int64_t RewindBarPosition(int x, int width, int64_t length);
// The x of the rewind bar's lines (101) and ticks (501).
std::vector<int> RewindBarLines(int width, int count);

// The learner's recording of an element: <temp folder>/<last five digits>.wav.
QString UserSoundFileName(const QString &tempFolder, int element);
// Makes an empty wave file there (replacing one); false when it cannot.
bool CreateWaveFile(const QString &fileName);
