#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

// Dates and times as every SQL statement of the system writes them, and whole minutes
// since midnight, in which the engine and the deduction computation work.

// The two programs write dates and times slightly differently; the server reads both.
enum class ProgramForm {
    Yonetim, // the management program: padded dates, seconds kept
    Panel,   // the control panel: unpadded dates, seconds written as "00"
};

QString TarihMetni(const QDate &date, ProgramForm form = ProgramForm::Yonetim);
QString SaatMetni(const QTime &time, ProgramForm form = ProgramForm::Yonetim);
// A time of day or a duration given as a fraction of a day, as "hh:mm" rounded to
// the nearest minute; the hours may pass 23.
QString SaatDakika(double days);
QString SaatDakika(const QTime &time);

// hh × 60 + mm, the seconds dropped.
inline int dakika(const QTime &time)
{
    return time.isValid() ? time.hour() * 60 + time.minute() : 0;
}
// A TIME column's value in seconds. The server sends TIME as text ("14:05:09"),
// whose hours may pass 23 or carry a sign ("-00:10:30" is -630); NULL and text that
// is no time give 0.
int saniye(const QVariant &value);
// The same in whole minutes, the seconds dropped ("-00:10:30" is -10).
inline int dakika(const QVariant &value)
{
    return saniye(value) / 60;
}
// A minutes value back to the time of day (m div 60 hours, m mod 60 minutes).
QTime dakikaSaat(int minutes);
// A minutes value as "hh:mm:00", the form a TIME column takes; hours may pass 23
// and a negative value keeps its sign.
QString dakikaMetni(int minutes);
