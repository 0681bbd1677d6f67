#pragma once
// The rules of the text conversions of the element window: imperial units to
// metric, a time to a speed, letter case, the UTF-8 repairs and the steps of
// a phonetic transcription. The window's commands apply them to the selection.
#include "core/numeric/Numeric.h"

#include <QString>
#include <functional>

// The unit of a key of the unit choice ("F" feet, "1" grains ...); false for
// another key (also "T", the time-to-speed choice).
bool UnitFromKey(QChar Key, TImperialUnit &Unit);
// The keys and captions of the unit choice, in the order shown.
const QStringList &UnitChoiceKeys();
const QStringList &UnitChoiceCaptions();

// The selection converted: "0.###" + a blank + the unit ("1.676 m"). The text
// is split at its first ":" into a main and a secondary number (feet:inches,
// pounds:ounces ...); commas are dropped. False with Error set when the main
// number cannot be read.
bool ConvertUnitText(TImperialUnit Unit, const QString &Selection, QString &Result, QString &Error);

// The selection with the speed of covering Km in Hours after it.
QString TimeToSpeedText(const QString &Selection, double Hours, double Km);
// The prompt for the distance: "Kilometers covered in 1 h 30 min 00 sec (h:min:sec)".
QString TimeToSpeedPrompt(double Hours);

// Letter case: 0 upper, 1 lower, 2 sentence case. In HTML, mode 2
// writes characters above 127 as numeric entities and blanks as "&nbsp;";
// in plain and rich texts it writes them as they are.
QString ChangeCaseText(int Mode, const QString &Selection, bool Html);

// A character that belongs to a word of a transcription.
bool IsTranscriptionWordChar(QChar C);
// One step of a transcription: up to Words words taken from the front of Rest
// (the separators before each kept as they are, "e.g." a word of its own),
// each replaced by Transcribe; the text made.
QString TranscriptionStep(QString &Rest, const std::function<QString(const QString &)> &Transcribe, int Words = 25);
