#pragma once
// The desktop's own sounds, for an alarm that has no sound file of its own.
#include <QString>

// The first of the desktop's standard sounds (alarm-clock-elapsed, bell,
// complete, message of the freedesktop sound theme) that exists in the data
// folders; empty when none does.
QString FindDefaultAlarmSound();
