/*
 * Translates the format version number of a collection into a program name, by ranges for the low
 * numbers and by single cases above them.
 */
#include "database/ElementEnums.h"

QString CollectionVersionName(int version)
{
    if (version < 0)
        return QStringLiteral("Unknown");
    if (version <= 1)
        return QStringLiteral("Veltrin 1.0");
    // Each test relies on the ones before it, so this one takes 2 to 6 and the next 7 and 8.
    if (version <= 6)
        return QStringLiteral("Veltrin 2.0");
    if (version <= 8)
        return QStringLiteral("Quorvalen 7");
    // Only versions from 9 up get here; 11 and 12 share a name, and 23 or more falls to the
    // default.
    switch (version) {
    case 9:
        return QStringLiteral("Quorvalen 8");
    case 10:
        return QStringLiteral("Quorvalen 9");
    case 11:
    case 12:
        return QStringLiteral("Quorvalen 10");
    case 13:
        return QStringLiteral("Quorvalen 11");
    case 14:
        return QStringLiteral("Quorvalen 12");
    case 15:
        return QStringLiteral("Quorvalen 13");
    case 16:
        return QStringLiteral("Quorvalen 14");
    case 17:
        return QStringLiteral("Quorvalen 15");
    case 18:
        return QStringLiteral("Quorvalen 16/17");
    case 19:
        return QStringLiteral("Quorvalen 18 development build (concepts)");
    case 20:
        return QStringLiteral("Quorvalen 18 development build (element record)");
    case 21:
        return QStringLiteral("Quorvalen 18 development build (repetition history)");
    case 22:
        return QStringLiteral("Quorvalen 18");
    default:
        return QStringLiteral("Unknown");
    }
}
