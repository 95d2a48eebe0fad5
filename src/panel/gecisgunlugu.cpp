/*
 * Keeps a queue of entries in an SQLite table on a named Qt connection that each instance opens
 * itself: ekle appends, ilk reads the oldest by sira, sil deletes one, and sayi counts them, so a
 * reader drains the queue in order by calling ilk and then sil. The constructor opens the file and
 * creates the table, and closes the connection when setup fails. numaraliVar tells whether a
 * numbered pass is already queued.
 */
#include "gecisgunlugu.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

GecisGunlugu::GecisGunlugu(const QString &dosya, const QString &baglantiAdi)
    : m_ad(baglantiAdi)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), baglantiAdi);
    m_db.setDatabaseName(dosya);
    // Waits up to five seconds on a lock held by another connection to the same file instead of
    // failing at once.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!m_db.open())
        return;
    QSqlQuery q(m_db);
    // The write-ahead log lets the catch-up read while the judge appends; with full
    // sync each commit is on disk when it returns.
    const bool tamam = q.exec(QStringLiteral("pragma journal_mode=wal"))
                       && q.exec(QStringLiteral("pragma synchronous=full"))
                       && q.exec(QStringLiteral(
                           "create table if not exists gunluk (sira integer primary key autoincrement, tur integer, "
                           "anahtar text unique, varis text, kartno text, cihazno integer, gecisno integer, "
                           "izin integer, isim text)"));
    // A journal left by an earlier version lacks the time of the read: its passes then match by
    // number and card.
    if (tamam && !m_db.record(QStringLiteral("gunluk")).contains(QStringLiteral("okuma")))
        q.exec(QStringLiteral("alter table gunluk add column okuma text"));
    // A database without its table is closed, so acik() reports false to callers.
    if (!tamam)
        m_db.close();
}

GecisGunlugu::~GecisGunlugu()
{
    m_db.close();
    // The handle is released before removeDatabase, which expects no copy of the connection to be
    // left in use.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_ad);
}

bool GecisGunlugu::ekle(Kayit &k)
{
    // An entry without a key gets a random UUID with no braces, written back into k so the caller
    // keeps it.
    if (k.anahtar.isEmpty())
        k.anahtar = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("insert into gunluk (tur, anahtar, varis, kartno, cihazno, gecisno, izin, isim, okuma) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(int(k.tur));
    q.addBindValue(k.anahtar);
    q.addBindValue(k.varis.toString(Qt::ISODateWithMs));
    q.addBindValue(k.kartno);
    q.addBindValue(k.cihazno);
    q.addBindValue(qint64(k.gecisNo));
    q.addBindValue(k.izin);
    q.addBindValue(k.isim);
    // An invalid read time is stored as NULL; a valid one is stored as ISO text without
    // milliseconds.
    q.addBindValue(k.okuma.isValid() ? QVariant(k.okuma.toString(Qt::ISODate)) : QVariant());
    if (!q.exec())
        return false;
    // sira is the autoincrement row id, so ilk returns entries in the order they were added.
    k.sira = q.lastInsertId().toLongLong();
    return true;
}

std::optional<GecisGunlugu::Kayit> GecisGunlugu::ilk()
{
    QSqlQuery q(m_db);
    if (!q.exec(
            QStringLiteral("select sira, tur, anahtar, varis, kartno, cihazno, gecisno, izin, isim, okuma from gunluk "
                           "order by sira limit 1"))
        || !q.next())
        return std::nullopt;
    Kayit k;
    k.sira = q.value(0).toLongLong();
    k.tur = Tur(q.value(1).toInt());
    k.anahtar = q.value(2).toString();
    k.varis = QDateTime::fromString(q.value(3).toString(), Qt::ISODateWithMs);
    k.kartno = q.value(4).toString();
    k.cihazno = q.value(5).toInt();
    // Written as a 64-bit value, so reading it the same way keeps numbers above 2^31 before
    // narrowing.
    k.gecisNo = quint32(q.value(6).toLongLong());
    k.izin = q.value(7).toInt();
    k.isim = q.value(8).toString();
    k.okuma = QDateTime::fromString(q.value(9).toString(), Qt::ISODate);
    return k;
}

bool GecisGunlugu::sil(qint64 sira)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("delete from gunluk where sira=?"));
    q.addBindValue(sira);
    return q.exec();
}

int GecisGunlugu::sayi()
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("select count(*) from gunluk")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

bool GecisGunlugu::numaraliVar(const NumaraliGecis &g)
{
    QSqlQuery q(m_db);
    // Only passes (tur 0) match. A stored row without a read time matches any read time, while a
    // NULL bound for okuma matches only such rows, since okuma=NULL is never true.
    q.prepare(QStringLiteral("select count(*) from gunluk where tur=0 and cihazno=? and gecisno=? and kartno=? and "
                             "(okuma is null or okuma=?)"));
    q.addBindValue(g.cihazno);
    q.addBindValue(qint64(g.gecisNo));
    q.addBindValue(g.kartno);
    q.addBindValue(g.okuma.isValid() ? QVariant(g.okuma.toString(Qt::ISODate)) : QVariant());
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}
