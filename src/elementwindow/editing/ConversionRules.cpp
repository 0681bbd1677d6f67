/*
 * Turns selected text into converted text and leaves putting it back to the caller. One table of
 * unit choices feeds the key list, the caption list and UnitFromKey, which yields the unit that
 * ConvertUnitText expects; the time-to-speed choice sits in the same table but has two functions
 * of its own. ChangeCaseText handles a whole selection at once, while TranscriptionStep consumes
 * its input from the front, so a caller can repeat it until nothing is left.
 */
#include "elementwindow/editing/ConversionRules.h"

#include "core/text/HtmlText.h"
#include "core/text/Letters.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/StrUtils.h"

#include <QStringList>
#include <cmath>

namespace {

struct TUnitChoice {
    QChar Key;
    const char *Caption;
    int Unit; // -1: time to speed
};

// The order here is the order of both lists below, so one index fits keys and captions alike. Keys
// have to be unique and upper case, because UnitFromKey upper-cases its argument and takes the
// first match.
const TUnitChoice UnitChoices[] = {
    {u'A', "&Acres", convAcre},
    {u'B', "&Barrels", convBarrel},
    {u'U', "B&ushels", convBushel},
    {u'F', "&Feet", convFeet},
    {u'R', "Fah&renheits", convFahrenheit},
    {u'4', "Fah&renheit diff", convFahrenheitDiff},
    {u'G', "&Gallons", convGallon},
    {u'1', "Grains", convGrain},
    {u'H', "&Horsepower", convHorsepower},
    {u'I', "&Inches", convInch},
    {u'K', "&Knots", convKnot},
    {u'M', "&Miles", convMile},
    {u'O', "&Ounces", convOunce},
    {u'Q', "&Quarts", convQuart},
    {u'N', "Pi&nts", convPint},
    {u'P', "&Pounds", convPound},
    {u'S', "&Stones", convStone},
    {u'2', "Square feet", convSquareFeet},
    {u'3', "Square miles", convSquareMile},
    {u'T', "&Time to speed", -1},
    {u'Y', "&Yards", convYard},
};

QString numberPart(QString s)
{
    s = s.trimmed();
    // Done before the trimming below, whose set contains the point: ".5" becomes "0.5" first and
    // so keeps its decimal mark.
    if (s.startsWith(u'.'))
        s.prepend(u'0');
    s.remove(u',');
    TrimCharSet(s, TCharSet{u' ', u'+', u',', u'.', u';'}, true, true);
    return s;
}

bool readNumber(const QString &s, double &value)
{
    bool ok = false;
    value = s.toDouble(&ok);
    return ok && !s.isEmpty();
}

} // namespace

bool UnitFromKey(QChar Key, TImperialUnit &Unit)
{
    // The time-to-speed row has unit -1 and fails the second test, so its key ends in false like
    // an unknown one. Unit is then left untouched.
    for (const TUnitChoice &c : UnitChoices)
        if (c.Key == Key.toUpper() && c.Unit >= 0) {
            Unit = TImperialUnit(c.Unit);
            return true;
        }
    return false;
}

const QStringList &UnitChoiceKeys()
{
    // The lambda runs on the first call only; later calls return the same list.
    static const QStringList keys = [] {
        QStringList k;
        for (const TUnitChoice &c : UnitChoices)
            k << QString(c.Key);
        return k;
    }();
    return keys;
}

const QStringList &UnitChoiceCaptions()
{
    static const QStringList captions = [] {
        QStringList k;
        for (const TUnitChoice &c : UnitChoices)
            k << QLatin1String(c.Caption);
        return k;
    }();
    return captions;
}

// For feet, "5:6" splits into 5 and 6 and gives 5 * 0.3048 + 6 * 2.54 / 100 = 1.6764, written as
// "1.676 m". On failure Result keeps its old value.
bool ConvertUnitText(TImperialUnit Unit, const QString &Selection, QString &Result, QString &Error)
{
    const int colon = Selection.indexOf(u':');
    const QString main = numberPart(colon < 0 ? Selection : Selection.left(colon));
    const QString secondary = colon < 0 ? QString() : numberPart(Selection.mid(colon + 1));
    double a = 0, b = 0;
    if (!readNumber(main, a)) {
        Error = QStringLiteral("Wrong unit number\r\n") + main;
        return false;
    }
    // A missing or unreadable second number counts as zero, so "5:x" converts like "5".
    if (!readNumber(secondary, b))
        b = 0;
    double r = 0;
    QString suffix;
    // The second number counts only for pounds (as ounces), stones (as pounds), feet (as inches),
    // yards and miles (both as feet); the other cases ignore it.
    switch (Unit) {
    case convOunce: r = OuncesToGrams(a); suffix = QStringLiteral(" g"); break;
    case convPound: r = PoundsToKilograms(a) + OuncesToGrams(b) / 1000; suffix = QStringLiteral(" kg"); break;
    case convStone: r = StonesToKilograms(a) + PoundsToKilograms(b); suffix = QStringLiteral(" kg"); break;
    case convInch: r = InchesToCentimetres(a); suffix = QStringLiteral(" cm"); break;
    case convFeet: r = FeetToMetres(a) + InchesToCentimetres(b) / 100; suffix = QStringLiteral(" m"); break;
    case convYard: r = YardsToMetres(a) + FeetToMetres(b); suffix = QStringLiteral(" m"); break;
    case convMile: r = MilesToKilometres(a) + FeetToMetres(b) / 1000; suffix = QStringLiteral(" km"); break;
    case convKnot: r = KnotsToKmPerHour(a); suffix = QStringLiteral(" km/h"); break;
    case convPint: r = PintsToLitres(a); suffix = QStringLiteral(" l"); break;
    case convQuart: r = QuartsToLitres(a); suffix = QStringLiteral(" l"); break;
    case convGallon: r = GallonsToLitres(a); suffix = QStringLiteral(" l"); break;
    case convBarrel: r = BarrelsToLitres(a); suffix = QStringLiteral(" l"); break;
    case convBushel: r = BushelsToLitres(a); suffix = QStringLiteral(" l"); break;
    case convAcre: r = AcresToHectares(a); suffix = QStringLiteral(" ha"); break;
    case convFahrenheit: r = FahrenheitToCelsius(a); suffix = QStringLiteral(" \u00B0C"); break;
    case convFahrenheitDiff: r = FahrenheitDiffToCelsius(a); suffix = QStringLiteral(" \u00B0C"); break;
    // Converts the side of a square of that area and squares it again: 9 square feet have a side
    // of 3 feet or 0.9144 m, which gives 0.836 sq m. The absolute value keeps the root defined, so
    // a minus sign is lost.
    case convSquareFeet: r = std::pow(FeetToMetres(std::sqrt(std::fabs(a))), 2); suffix = QStringLiteral(" sq m"); break;
    case convSquareMile:
        r = std::pow(MilesToKilometres(std::sqrt(std::fabs(a))), 2);
        suffix = QStringLiteral(" sq km");
        break;
    case convGrain: r = GrainsToGrams(a); suffix = QStringLiteral(" g"); break;
    case convHorsepower: r = HorsepowerToKilowatts(a); suffix = QStringLiteral(" kW"); break;
    }
    Result = FormatFloat(QStringLiteral("0.###"), r) + suffix;
    return true;
}

QString TimeToSpeedText(const QString &Selection, double Hours, double Km)
{
    // A zero or negative time gives speed 0 instead of a division by zero.
    const double speed = Hours > 0 ? Km / Hours : 0;
    return Selection + QStringLiteral("   (") + FormatFloat(QStringLiteral("0.###"), speed)
           + QStringLiteral(" km/h to cover ") + FormatFloat(QStringLiteral("0.####"), Km) + QStringLiteral(" km in ")
           + FormatFloat(QStringLiteral("0.####"), Hours) + QStringLiteral(" hours)");
}

QString TimeToSpeedPrompt(double Hours)
{
    // Rounding to whole seconds comes before the split, so a fraction cannot show up as 60
    // seconds. 1.5 hours make 5400 seconds and read "01 h 30 min 00 sec".
    const qint64 seconds = qint64(std::nearbyint(Hours * 3600));
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("Kilometers covered in ") + two(seconds / 3600) + QStringLiteral(" h ")
           + two(seconds / 60 % 60) + QStringLiteral(" min ") + two(seconds % 60) + QStringLiteral(" sec (h:min:sec)");
}

QString ChangeCaseText(int Mode, const QString &Selection, bool Html)
{
    QString s = Selection;
    // Must precede the change of case, which would turn the entity into "&NBSP;". It applies to
    // modes 0 and 1 as well, so their result has plain blanks.
    s.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    if (Mode == 0)
        return s.toUpper();
    if (Mode == 1)
        return s.toLower();
    // Reached by any mode other than 0 and 1. HTML is reduced to plain text here, so tags do not
    // survive into the result.
    if (Html)
        s = HTMLToPlainText(DecodeNumericEntities(s));
    s.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    s = CapitalizeWords(s.toLower());
    if (!Html)
        return s;
    QString out;
    // Puts back what the decoding above took away: a blank becomes "&nbsp;" and a letter with code
    // 233 becomes "&#233;".
    for (const QChar c : s) {
        if (c == u' ')
            out += QStringLiteral("&nbsp;");
        else if (c.unicode() > 127)
            out += QStringLiteral("&#") + QString::number(c.unicode()) + u';';
        else
            out += c;
    }
    return out;
}

bool IsTranscriptionWordChar(QChar C)
{
    const ushort u = C.unicode();
    // Digits are separators. Codes from 127 up all count as word characters, which keeps accented
    // letters inside their words but also takes in punctuation outside ASCII.
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '\'' || u == '-' || u == '_' || u >= 127;
}

QString TranscriptionStep(QString &Rest, const std::function<QString(const QString &)> &Transcribe, int Words)
{
    QString made;
    // Each round removes at least one character from Rest, so the loop ends even for a large
    // Words. Separators at the end of the text use up a round of their own, with an empty word.
    for (int n = 0; n < Words && !Rest.isEmpty(); ++n) {
        int i = 0;
        while (i < Rest.size() && !IsTranscriptionWordChar(Rest[i]))
            ++i;
        const QString prefix = Rest.left(i);
        Rest.remove(0, i);
        QString word;
        // Tested before the general scan, which would stop at the first point and yield just "e".
        // The colon put in front of Rest becomes part of the next separators: "e.g. cats" gives
        // the transcribed "e.g.", then ": ", then the transcribed "cats". If the word limit falls
        // in between, the colon waits in Rest for the next step.
        if (Rest.startsWith(QStringLiteral("e.g."))) {
            Rest.remove(0, 4);
            Rest.prepend(u':');
            word = QStringLiteral("e.g.");
        } else {
            int j = 0;
            while (j < Rest.size() && IsTranscriptionWordChar(Rest[j]))
                ++j;
            word = Rest.left(j);
            Rest.remove(0, j);
        }
        if (!word.isEmpty())
            word = Transcribe(word);
        made += prefix + word;
    }
    return made;
}
