#pragma once

#include <QString>

// Text helpers shared by the engine and the terminal windows.

// A number as text: the whole part, then `decimals` digits after a point; mode 1 pads
// on the left (with "0" when zeroPad, else blanks) and mode 2 on the right up to
// `width`, and both keep only the last `width` characters of a longer text; any
// other mode leaves the text as it is. Card numbers are made with
// SayiYaz(5, 0, 1, true, n): 504 gives "00504", 1234567 gives "34567".
QString SayiYaz(int width, int decimals, int mode, bool zeroPad, double x);

// The card text of a terminal's enroll number: five digits, or "?????" for a negative
// number or, from the text form, a text that is not a number. The event's enroll number
// is a 32-bit integer: a number beyond it is no number to either form, so the text and
// the number form of one pass always give the same card text, and a forged wide number
// never passes for the card its last five digits would name.
QString kartMetni(qint64 enrollNumber);
QString kartMetni(const QString &enrollNumber);

// A card number as it is stored on a card: the form in which a terminal sends it, so
// that a pass finds the card by plain equality. A number of up to five digits is
// padded with "0" to five ("140" gives "00140", as the network terminals send it);
// one of six to nine digits to ten (the serial terminals send ten digits, and no
// network terminal sends more than five); ten digits or more, and any text that is
// not all digits, stay as typed. Blanks around the text are dropped.
QString kartnoBicimi(const QString &yazilan);
// A card number as printed: without the zeros that pad an all-digit number ("00140"
// gives "140"); how payroll and the clerk may write a card stored as the terminals send it.
QString kartnoSifirsiz(const QString &kartno);

// A hexadecimal card code (only its last 10 characters are read; characters other
// than hexadecimal digits count as 0) as decimal text of exactly `width` (1 to 20)
// characters: padded on the left with the first character of `padText`, or cut to
// its last `width` digits.
QString hextodec(const QString &hexText, const QString &padText, int width);

// Splits `text` at every `separator` and at line breaks; a final separator adds no
// empty part. ParcaAl gives part `index` (from 0), or an empty text when there is no
// such part; ParcaSayisi the number of parts.
QString ParcaAl(const QString &text, const QString &separator, int index);
int ParcaSayisi(const QString &text, const QString &separator);
