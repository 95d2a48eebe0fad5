/*
 * Formats and splits the short texts the pass engine handles: numbers padded to a width, card
 * numbers in their stored and printed forms, hexadecimal card codes as decimal text, and the parts
 * of a text split at a separator or at line breaks. kartMetni builds its five-digit card text
 * through SayiYaz. ParcaAl and ParcaSayisi use the same splitting routine, so an index and a count
 * always agree.
 */
#include "metin.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>

QString SayiYaz(int width, int decimals, int mode, bool zeroPad, double x)
{
    const double whole = std::trunc(x);
    double f = std::fabs(x - whole);
    QString text = QString::number(qint64(whole));
    // Truncation drops the sign of a value between -1 and 0. For -0.5 the whole part is 0 and
    // prints as "0", so the minus is added back, giving "-0.5" with one decimal.
    if (x < 0 && whole == 0)
        text.prepend(QLatin1Char('-'));
    if (decimals > 0) {
        text += QLatin1Char('.');
        // The fraction is not reduced between steps: each step shifts the next digit
        // into the ones place.
        for (int i = 0; i < decimals; ++i) {
            f *= 10;
            // With f at 0.25 and two decimals, the first step gives 2.5 and digit 2. The second
            // gives 25, and 25 mod 10 is 5, so the text ends in ".25".
            text += QChar(u'0' + int(std::fmod(std::trunc(f), 10.0)));
        }
    }
    if (mode == 1 || mode == 2) {
        if (text.size() < width) {
            const QString fill(width - text.size(), mode == 1 && zeroPad ? QLatin1Char('0') : QLatin1Char(' '));
            text = mode == 1 ? fill + text : text + fill;
        }
        if (text.size() > width)
            text = text.right(qMax(0, width));
    }
    return text;
}

QString kartnoBicimi(const QString &yazilan)
{
    const QString t = yazilan.trimmed();
    if (t.isEmpty() || t.size() >= 10)
        return t;
    for (const QChar c : t) {
        if (c < u'0' || c > u'9')
            return t;
    }
    // "140" has three digits, so the width is 5 and two zeros give "00140". "1234567" has seven,
    // so the width is 10 and three zeros give "0001234567".
    const qsizetype genislik = t.size() <= 5 ? 5 : 10;
    return QString(genislik - t.size(), QLatin1Char('0')) + t;
}

QString kartnoSifirsiz(const QString &kartno)
{
    // The lookahead always leaves at least one digit, so "000" becomes "0" and not an empty text.
    // A text with any non-digit keeps all its zeros.
    static const QRegularExpression sifirlar(QStringLiteral("^0+(?=[0-9]+$)"));
    return QString(kartno).remove(sifirlar);
}

QString hextodec(const QString &hexText, const QString &padText, int width)
{
    width = qBound(1, width, 20);
    const QString hex = hexText.right(10);
    quint64 sum = 0;
    quint64 place = 1;
    // Characters are read from the right while the place value grows by 16, so "1F" gives 15 +
    // 1*16 = 31. Ten hex digits stay below 16^10, which fits in quint64.
    for (int i = int(hex.size()) - 1; i >= 0; --i, place *= 16) {
        const char16_t c = hex.at(i).unicode();
        if (c >= u'0' && c <= u'9')
            sum += (c - u'0') * place;
        else if (c >= u'A' && c <= u'F')
            sum += (c - u'A' + 10) * place;
        else if (c >= u'a' && c <= u'f')
            sum += (c - u'a' + 10) * place;
    }
    QString text = QString::number(sum);
    if (text.size() < width)
        text.prepend(QString(width - text.size(), padText.isEmpty() ? QLatin1Char('0') : padText.at(0)));
    return text.right(width);
}

namespace {

// The separator becomes a line break, and the text is split into lines as a text
// list reads them: a line ends at CR, LF or CR LF, and a final break starts no line.
QStringList parcalar(const QString &text, const QString &separator)
{
    QString t = text;
    if (!separator.isEmpty())
        t.replace(separator, QStringLiteral("\r"));
    QStringList lines;
    int i = 0;
    const int n = int(t.size());
    while (i < n) {
        const int start = i;
        while (i < n && t.at(i) != QLatin1Char('\r') && t.at(i) != QLatin1Char('\n'))
            ++i;
        lines << t.mid(start, i - start);
        // CR followed by LF is skipped as a single break. LF followed by CR counts as two breaks,
        // with an empty part between them.
        if (i < n && t.at(i) == QLatin1Char('\r'))
            ++i;
        if (i < n && t.at(i) == QLatin1Char('\n'))
            ++i;
    }
    return lines;
}

} // namespace

QString ParcaAl(const QString &text, const QString &separator, int index)
{
    const QStringList parts = parcalar(text, separator);
    return index >= 0 && index < parts.size() ? parts.at(index) : QString();
}

int ParcaSayisi(const QString &text, const QString &separator)
{
    return int(parcalar(text, separator).size());
}

QString kartMetni(qint64 enrollNumber)
{
    if (enrollNumber < 0 || enrollNumber > std::numeric_limits<qint32>::max())
        return QStringLiteral("?????");
    return SayiYaz(5, 0, 1, true, double(enrollNumber));
}

QString kartMetni(const QString &enrollNumber)
{
    bool ok = false;
    const qint64 n = enrollNumber.trimmed().toLongLong(&ok);
    return ok ? kartMetni(n) : QStringLiteral("?????");
}
