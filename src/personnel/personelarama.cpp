#include "personelarama.h"

#include "metin.h"

#include <QLocale>
#include <QRegularExpression>

SatirFiltresi::Kosul personelAramaKosulu(const QString &metin, const QList<int> &sutunlar)
{
    if (metin.isEmpty())
        return {};
    // Turkish letter case: "i" goes with "İ" and "ı" with "I", as the database compares.
    static const QLocale turkce(QLocale::Turkish, QLocale::Turkey);
    QString desen = QStringLiteral("^");
    for (const QChar c : turkce.toLower(metin)) {
        if (c == QLatin1Char('%'))
            desen += QStringLiteral(".*");
        else if (c == QLatin1Char('_'))
            desen += QLatin1Char('.');
        else
            desen += QRegularExpression::escape(QString(c));
    }
    const QRegularExpression re(desen, QRegularExpression::DotMatchesEverythingOption);
    // Card numbers are stored with the leading zeros the terminals send ("00140"); the
    // clerk finds them as printed ("140") as well.
    return [re, sutunlar](const QAbstractItemModel &m, int satir) {
        for (int sutun : sutunlar) {
            const QString deger = turkce.toLower(m.index(satir, sutun).data().toString());
            if (re.match(deger).hasMatch() || re.match(kartnoSifirsiz(deger)).hasMatch())
                return true;
        }
        return false;
    };
}
