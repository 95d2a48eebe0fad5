/*
 * Turns dates and times into the text that SQL statements carry, in a padded or a panel form. It
 * also turns TIME values into seconds or minutes and back. The functions share no state, and the
 * QTime overload of SaatDakika goes through the fraction-of-a-day overload, so both round alike.
 */
#include "zaman.h"

#include <QStringList>

#include <cmath>

QString TarihMetni(const QDate &date, ProgramForm form)
{
    // With month 3 and day 5, the date ends in "-3-5" here and in "-03-05" below.
    if (form == ProgramForm::Panel)
        return QString::asprintf("%d-%d-%d", date.year(), date.month(), date.day());
    return QString::asprintf("%4.4d-%2.2d-%2.2d", date.year(), date.month(), date.day());
}

QString SaatMetni(const QTime &time, ProgramForm form)
{
    const int seconds = form == ProgramForm::Panel ? 0 : time.second();
    return QString::asprintf("%2.2d:%2.2d:%2.2d", time.hour(), time.minute(), seconds);
}

QString SaatDakika(double days)
{
    // Rounds to the nearest minute: 0.5 day is 720 minutes, "12:00"; 1.25 days is 1800 minutes,
    // "30:00".
    const qint64 minutes = std::llround(days * 1440.0);
    return QString::asprintf("%2.2lld:%2.2lld", minutes / 60, minutes % 60);
}

QString SaatDakika(const QTime &time)
{
    return SaatDakika(time.msecsSinceStartOfDay() / 86400000.0);
}

int saniye(const QVariant &value)
{
    if (value.typeId() == QMetaType::QTime) {
        const QTime t = value.toTime();
        return t.isValid() ? t.hour() * 3600 + t.minute() * 60 + t.second() : 0;
    }
    const QString text = value.toString().trimmed();
    // The sign is taken off before splitting and put back on the total: "-00:10:30" gives 630,
    // then -630.
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QStringList parts = text.mid(negative ? 1 : 0).split(QLatin1Char(':'));
    if (parts.size() < 2)
        return 0;
    bool okHours = false, okMinutes = false, okSeconds = true;
    const int hours = parts.at(0).toInt(&okHours);
    const int minutes = parts.at(1).toInt(&okMinutes);
    // okSeconds starts true, so "14:05" needs no seconds part; a seconds part of "09.7" is cut to
    // 9.
    const int seconds = parts.size() > 2 ? int(parts.at(2).toDouble(&okSeconds)) : 0;
    if (!okHours || !okMinutes || !okSeconds)
        return 0;
    const int total = hours * 3600 + minutes * 60 + seconds;
    return negative ? -total : total;
}

QTime dakikaSaat(int minutes)
{
    return QTime(minutes / 60, minutes % 60);
}

QString dakikaMetni(int minutes)
{
    const int a = std::abs(minutes);
    return QString::asprintf("%s%2.2d:%2.2d:00", minutes < 0 ? "-" : "", a / 60, a % 60);
}
