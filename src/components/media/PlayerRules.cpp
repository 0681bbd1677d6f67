/*
 * Holds the arithmetic and device steps behind the player panel, without touching a widget. The
 * layout, mark and rewind-bar functions work only on their arguments, so the caller applies what
 * they return. PlayFromPosition works on a device instead and borrows its start and end marks
 * while it starts playback.
 */
#include "components/media/PlayerRules.h"

#include <QFile>
#include <algorithm>
#include <cmath>

void NormalizeExtract(int &ExStart, int &ExEnd, int Length)
{
    if (ExEnd < ExStart)
        std::swap(ExStart, ExEnd);
    if (ExEnd == 0)
        ExEnd = Length;
    // Marks of 50 and 50 become 49 and 51. The clamping must come after this: at a length of 100,
    // marks of 100 and 100 become 99 and 101, then 99 and 100.
    if (ExStart == ExEnd) {
        --ExStart;
        ++ExEnd;
    }
    if (ExStart < 0)
        ExStart = 0;
    if (ExEnd > Length)
        ExEnd = Length;
}

TPanelParts PanelParts(TPlayerPanel panel)
{
    TPanelParts p;
    p.Recorder = panel == plRecorder;
    p.Slider = panel == plSlider;
    p.Extract = panel == plExtract;
    p.Timer = p.Extract || p.Slider;
    return p;
}

TRecorderLayout ArrangeRecorderButtons(int W, int H, int PanelWidth)
{
    constexpr int S = 26;
    TRecorderLayout layout;
    const int height = std::min(H - 2, S);
    int count = 0, width = 0, used = 0;
    int first = 1; // UPlay
    if (W > 4 * S) {
        count = 4, first = 0, width = W / 4;
    } else if (W > 3 * S) {
        count = 3, width = W / 3;
    } else if (W > 2 * S) {
        count = 2, width = W / 2;
    } else {
        count = 2, width = PanelWidth / 2;
    }
    // A form 90 wide gets three buttons of 30 from x = 0. One 40 wide gets two halves of
    // PanelWidth, centred on the form.
    used = W > 2 * S ? count * width : PanelWidth;
    int x = (W - used) / 2;
    for (int i = first; i < first + count; ++i) {
        layout.Shown[i] = true;
        layout.Buttons[i] = QRect(x, 0, width, height);
        x += width;
    }
    layout.PanelHeight = height + 1;
    return layout;
}

TSliderButtons SliderButtonsFor(TMPModes mode)
{
    TSliderButtons b;
    b.Play = mode != mpPlaying && mode != mpSeeking;
    b.Pause = b.Stop = !b.Play;
    return b;
}

void PlayFromPosition(TMediaDevice &device)
{
    if (device.Length() > 0 && device.Position() >= device.Length())
        device.SetPosition(0);
    if (device.Mode() == mpPlaying)
        return;
    const int64_t start = device.StartPos();
    // -1 means that the end mark was not moved and needs no restoring.
    int64_t end = -1;
    if (device.Position() > device.EndPos()) {
        end = device.EndPos();
        device.SetEndPos(device.Length());
    }
    device.SetStartPos(device.Position());
    device.Play();
    device.SetStartPos(start);
    if (end >= 0)
        device.SetEndPos(end);
}

int64_t FrameForward(int64_t position, int64_t length)
{
    return std::min(position + 1, length);
}

int64_t FrameBack(int64_t position)
{
    return std::max<int64_t>(position - 1, 0);
}

int64_t RewindBarPosition(int x, int width, int64_t length)
{
    if (width <= 0)
        return 0;
    return int64_t(std::nearbyint(double(length) * x / width));
}

std::vector<int> RewindBarLines(int width, int count)
{
    std::vector<int> xs;
    xs.reserve(size_t(count));
    // The count includes both ends: 101 lines over 200 pixels stand 2 apart, the last at 200. The
    // count must be at least 2.
    for (int i = 0; i < count; ++i)
        xs.push_back(int(std::nearbyint(double(width) / (count - 1) * i)));
    return xs;
}

QString UserSoundFileName(const QString &tempFolder, int element)
{
    QString digits = QString::number(element);
    if (digits.size() > 5)
        digits = digits.right(5);
    return tempFolder + u'/' + digits + QStringLiteral(".wav");
}

bool CreateWaveFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray header = WaveHeader(0, 22050, 1, 16);
    // The write is buffered, so a full disk may show only in the flush.
    return file.write(header) == header.size() && file.flush();
}
