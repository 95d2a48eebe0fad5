#pragma once

#include "sqlsession.h"

#include <QHash>
#include <QMap>
#include <QString>

#include <optional>

// What one pass reads, read in one round trip instead of a dozen: the person with
// group, plan and visits of today, the doors and the door's newest entry, and the
// window, the breaks and the personal exception of the person's day type today, which
// an entry uses. Each answer is kept under the exact text of the statement it
// answers, so a lookup that asks anything else (a plan other than the
// one assumed, say) goes to the server as usual. A write drops what was read from
// the table written. Lives for one pass.
class OnBilgi
{
public:
    struct Girdi
    {
        QString tamKart; // the card text as given
        QString kart;    // its first 20 characters
        int cihazno = 0;
        QString tarih; // as the program writes dates
        QString saat;  // as the program writes times
        bool kapiKontrol = false;
    };

    // Reads everything in one statement; on any failure nothing is held, and every
    // lookup goes to the server one by one as it comes.
    static OnBilgi oku(SqlSession &session, const Girdi &girdi);
    // The one statement that reads it.
    static SqlStatement sql(const Girdi &girdi);
    // Reads the windows and breaks of day type `gun` and the person's exception at
    // `saat`, unless the first read has them.
    void kurallariOku(SqlSession &session, int gun, int personel, const QString &tarih, const QString &saat);
    static SqlStatement kurallarSql(int gun, int personel, const QString &tarih, const QString &saat);

    std::optional<SqlRows> al(const QString &sql) const;
    // The person's allowed visits of today (id, giris_saat, cikis_saat, giris_izin,
    // kapi, cikisvarmi, ellegiris, ellecikis), in the server's order, while nothing
    // was written to the records since they were read.
    const QVector<QVariantList> *ziyaretler(int personel, const QString &tarih) const;
    void yazildi(const QString &sql);
    // A dry run's stand-in for closing an open visit: the visit held is changed as the
    // write would change it, and nothing is written.
    void ziyaretKapandi(qint64 id, const QString &cikis);
    // Leaves out the visits numbered `sinir` and above.
    void ziyaretleriKes(qint64 sinir);
    // As of minute `dakika` of the day: visits that entered later are left out, and a
    // visit that left at or after it is open again.
    void ziyaretleriGeriAl(int dakika);

private:
    static bool parcalariOku(SqlSession &session, const SqlStatement &sql, QMap<QChar, QVector<QVariantList>> *byTag);
    void kurallariEkle(const QMap<QChar, QVector<QVariantList>> &byTag, int gun, int personel, const QString &tarih,
                       const QString &saat);
    void ekle(const QString &sql, const QString &tablo, const QStringList &columns, const QVector<QVariantList> &rows);

    struct Cevap
    {
        QString tablo;
        SqlRows rows;
    };
    QHash<QString, Cevap> m_cevaplar;
    std::optional<QVector<QVariantList>> m_ziyaretler;
    int m_personel = -1;
    QString m_tarih;
};
