#include "personelarama.h"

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
    return [re, sutunlar](const QAbstractItemModel &m, int satir) {
        for (int sutun : sutunlar) {
            if (re.match(turkce.toLower(m.index(satir, sutun).data().toString())).hasMatch())
                return true;
        }
        return false;
    };
}
