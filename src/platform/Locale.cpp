/*
 * Sets the defaults of QLocale, the C library and the C++ streams.
 */
#include "platform/Locale.h"

#include <QLocale>
#include <clocale>
#include <locale>

void ForceUsEnglishFormatting()
{
    QLocale us(QLocale::English, QLocale::UnitedStates);
    // Otherwise 1234567 would become "1,234,567".
    us.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(us);
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_TIME, "C");
    std::locale::global(std::locale::classic());
}
