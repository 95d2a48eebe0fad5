#include "anlikkopya.h"

#include "dberror.h"
#include "sqlliteral.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace {

// What is copied: each table with the rows that judging may read.
struct Tablo
{
    const char *ad;
    const char *kosul; // %1 today, %2 tomorrow; empty: every row; "-": no row
};

const Tablo kTablolar[] = {
    {"personel_kartlari", ""},
    {"grup", ""},
    {"plan", "where tarih between %1 and %2"},
    {"gun_detay", ""},
    {"mola", ""},
    {"ozel_plan", "where tarih between %1 and %2"},
    {"kapilar", ""},
    {"personel_giriscikis", "where tarih between %1 and %2"},
    {"hareketler", "-"},
    // The numbered passes recorded today: one the terminal sends again is not judged twice.
    {"terminal_gecisleri", "where zaman between %1 and %2"},
};

enum class Tur { Sayi, Ondalik, Tarih, Saat, TarihSaat, Metin };

Tur turu(const QSqlField &f)
{
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::Bool:
        return Tur::Sayi;
    case QMetaType::Double:
    case QMetaType::Float:
        return Tur::Ondalik;
    case QMetaType::QDate:
        return Tur::Tarih;
    case QMetaType::QTime:
        return Tur::Saat;
    case QMetaType::QDateTime:
        return Tur::TarihSaat;
    default:
        return Tur::Metin;
    }
}

// A value as the copy keeps it: dates and times as text that compares as the server
// compares them.
QVariant deger(const QVariant &v, Tur tur)
{
    if (v.isNull())
        return v;
    switch (tur) {
    case Tur::Tarih:
        return v.toDate().toString(Qt::ISODate);
    case Tur::Saat:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case Tur::TarihSaat:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return v;
    }
}

// The server turns an empty text into the column's zero value, and gives an id of its
// own to a row inserted with an empty one; SQLite keeps what it is given, so a trigger
// does it after each insert.
QString bosDegerler(const QString &tablo, const QSqlRecord &rec)
{
    QStringList atamalar;
    for (int i = 0; i < rec.count(); ++i) {
        const QString ad = sql::identifier(rec.fieldName(i));
        QString sifir;
        switch (turu(rec.field(i))) {
        case Tur::Sayi:
        case Tur::Ondalik:
            sifir = QStringLiteral("0");
            break;
        case Tur::Saat:
            sifir = QStringLiteral("'00:00:00'");
            break;
        case Tur::Tarih:
            sifir = QStringLiteral("'0000-00-00'");
            break;
        default:
            continue;
        }
        if (rec.fieldName(i) == QLatin1String("id"))
            atamalar << QStringLiteral("id=case when id is null or id='' then new.rowid else id end");
        else
            atamalar << QStringLiteral("%1=case when %1='' then %2 else %1 end").arg(ad, sifir);
    }
    if (atamalar.isEmpty())
        return {};
    return QStringLiteral("create trigger %1 after insert on %2 begin update %2 set %3 where rowid=new.rowid; end")
        .arg(sql::identifier(tablo + QStringLiteral("_bos")), sql::identifier(tablo),
             atamalar.join(QLatin1String(", ")));
}

void calistir(QSqlQuery &q, const QString &sql)
{
    if (!q.exec(sql))
        throw DbError::fromSqlError(q.lastError(), sql);
}

void kopyala(SqlSession &kaynak, QSqlDatabase &hedef, const Tablo &t, const QDate &bugun)
{
    const QString ad = QString::fromLatin1(t.ad);
    const QString kosul = QString::fromLatin1(t.kosul);
    const QString sec = QStringLiteral("select * from %1 %2")
                            .arg(sql::identifier(ad),
                                 kosul == QLatin1String("-") ? QStringLiteral("limit 0")
                                 : kosul.isEmpty()           ? QString()
                                                             : kosul.arg(sql::quote(bugun.toString(Qt::ISODate)),
                                                                         sql::quote(bugun.addDays(1).toString(Qt::ISODate))));
    // The columns and their kinds come from the driver's record of the table.
    QSqlQuery tanim(kaynak.database());
    calistir(tanim, QStringLiteral("select * from %1 limit 0").arg(sql::identifier(ad)));
    const QSqlRecord rec = tanim.record();
    const SqlRows satirlar = kaynak.select(sec);

    QStringList sutunlar, isaretler;
    QVector<Tur> turler;
    int idSutunu = -1;
    for (int i = 0; i < rec.count(); ++i) {
        const Tur tur = turu(rec.field(i));
        turler << tur;
        const QString tip = tur == Tur::Sayi      ? QStringLiteral("integer")
                            : tur == Tur::Ondalik ? QStringLiteral("real")
                                                  : QStringLiteral("text collate nocase");
        sutunlar << sql::identifier(rec.fieldName(i)) + QLatin1Char(' ') + tip;
        isaretler << QStringLiteral("?");
        if (rec.fieldName(i) == QLatin1String("id") && tur == Tur::Sayi)
            idSutunu = i;
    }
    QSqlQuery q(hedef);
    calistir(q, QStringLiteral("create table %1 (%2)").arg(sql::identifier(ad), sutunlar.join(QLatin1String(", "))));
    if (const QString tetik = bosDegerler(ad, rec); !tetik.isEmpty())
        calistir(q, tetik);
    // A copied row keeps its id as its rowid, so that rows written here get ids after it.
    QStringList adlar;
    for (int i = 0; i < rec.count(); ++i)
        adlar << sql::identifier(rec.fieldName(i));
    const QString ekle = QStringLiteral("insert into %1 (%2%3) values (%4%5)")
                             .arg(sql::identifier(ad), idSutunu >= 0 ? QStringLiteral("rowid, ") : QString(),
                                  adlar.join(QLatin1String(", ")), idSutunu >= 0 ? QStringLiteral("?, ") : QString(),
                                  isaretler.join(QLatin1String(", ")));
    if (!q.prepare(ekle))
        throw DbError::fromSqlError(q.lastError(), ekle);
    for (const QVariantList &r : satirlar.rows()) {
        int b = 0;
        if (idSutunu >= 0)
            q.bindValue(b++, r.value(idSutunu));
        for (int i = 0; i < rec.count(); ++i)
            q.bindValue(b++, deger(r.value(i), turler.at(i)));
        if (!q.exec())
            throw DbError::fromSqlError(q.lastError(), ekle);
    }
    // The lookups that every pass makes.
    const QStringList indeksler = {QStringLiteral("kartno"), QStringLiteral("tarih")};
    for (const QString &s : indeksler) {
        if (rec.indexOf(s) >= 0)
            calistir(q, QStringLiteral("create index %1 on %2 (%3)")
                            .arg(sql::identifier(ad + QLatin1Char('_') + s), sql::identifier(ad), sql::identifier(s)));
    }
}

} // namespace

namespace AnlikKopya {

QSqlDatabase ac(const QString &dosya, const QString &baglantiAdi)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), baglantiAdi);
    db.setDatabaseName(dosya);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!db.open())
        throw DbError::fromSqlError(db.lastError(), dosya);
    // A pass written here waits on no sync: the journal is what must outlive a power
    // cut, and the write-ahead log keeps the copy whole whatever is lost of its end.
    QSqlQuery q(db);
    q.exec(QStringLiteral("pragma journal_mode=wal"));
    q.exec(QStringLiteral("pragma synchronous=normal"));
    return db;
}

bool olustur(SqlSession &kaynak, const QDate &bugun, const QString &dosya, QString *hata)
{
    static std::atomic<int> sayac{0};
    const QString ad = QStringLiteral("sorvanipanel-kopya-yap-%1").arg(sayac++);
    const QString gecici = dosya + QStringLiteral(".yeni");
    QFile::remove(gecici);
    bool tamam = false;
    {
        QSqlDatabase db;
        try {
            db = ac(gecici, ad);
            QSqlQuery q(db);
            calistir(q, QStringLiteral("pragma journal_mode=off"));
            calistir(q, QStringLiteral("pragma synchronous=off"));
            calistir(q, QStringLiteral("begin"));
            // Read in one transaction, so that the tables agree with each other.
            kaynak.exec(QStringLiteral("start transaction with consistent snapshot"));
            for (const Tablo &t : kTablolar)
                kopyala(kaynak, db, t, bugun);
            kaynak.exec(QStringLiteral("commit"));
            calistir(q, QStringLiteral("commit"));
            tamam = true;
        } catch (const DbError &e) {
            if (hata)
                *hata = e.text() + QLatin1Char(' ') + e.sql();
            try {
                kaynak.exec(QStringLiteral("rollback"));
            } catch (const DbError &) {
                // The connection is gone, and the transaction with it.
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(ad);
    if (!tamam) {
        QFile::remove(gecici);
        return false;
    }
    // Written to disk before it takes the old copy's name.
    {
        QFile f(gecici);
        if (f.open(QIODevice::ReadWrite))
            f.flush(), ::fsync(f.handle());
    }
    if (std::rename(QFile::encodeName(gecici).constData(), QFile::encodeName(dosya).constData()) != 0) {
        if (hata)
            *hata = QStringLiteral("%1 yazılamadı").arg(dosya);
        return false;
    }
    return true;
}

} // namespace AnlikKopya

QString sqliteMetni(const QString &sql)
{
    static const QRegularExpression tarih(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    QString out;
    out.reserve(sql.size() + 8);
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == u'`') {
            out += u'"';
            continue;
        }
        if (c != u'"' && c != u'\'') {
            out += c;
            continue;
        }
        // A literal as the server reads it: backslash escapes, a doubled quote.
        QString deger;
        for (++i; i < sql.size(); ++i) {
            const QChar d = sql.at(i);
            if (d == u'\\' && i + 1 < sql.size()) {
                const QChar e = sql.at(++i);
                switch (e.unicode()) {
                case '0':
                    deger += QChar(0);
                    break;
                case 'n':
                    deger += u'\n';
                    break;
                case 'r':
                    deger += u'\r';
                    break;
                case 'Z':
                    deger += QChar(0x1a);
                    break;
                default:
                    deger += e;
                }
            } else if (d == c) {
                if (i + 1 < sql.size() && sql.at(i + 1) == c) {
                    deger += c;
                    ++i;
                } else {
                    break;
                }
            } else {
                deger += d;
            }
        }
        if (const auto m = tarih.match(deger); m.hasMatch())
            deger
                = QStringLiteral("%1-%2-%3")
                      .arg(m.captured(1), m.captured(2).rightJustified(2, u'0'), m.captured(3).rightJustified(2, u'0'));
        deger.replace(QLatin1String("'"), QLatin1String("''"));
        out += u'\'' + deger + u'\'';
    }
    return out;
}

SqlRows KopyaSqlSession::select(const QString &sql)
{
    return SqlSession::select(sqliteMetni(sql));
}

void KopyaSqlSession::exec(const QString &sql)
{
    SqlSession::exec(sqliteMetni(sql));
}

SqlRows KopyaSqlSession::execAll(const QStringList &statements)
{
    // SQLite takes one statement at a time.
    SqlRows last;
    for (const QString &s : statements)
        last = SqlSession::execAll({sqliteMetni(s)});
    return last;
}
