#include "zaman.h"

#include <cmath>

QString TarihMetni(const QDate &date, ProgramForm form)
{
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
    const qint64 minutes = std::llround(days * 1440.0);
    return QString::asprintf("%2.2lld:%2.2lld", minutes / 60, minutes % 60);
}

QString SaatDakika(const QTime &time)
{
    return SaatDakika(time.msecsSinceStartOfDay() / 86400000.0);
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
