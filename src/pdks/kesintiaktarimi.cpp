#include "kesintiaktarimi.h"

#include "deductioncomputation.h"
#include "deductionreport.h"
#include "inifile.h"
#include "metin.h"
#include "sqlliteral.h"
#include "sqlsession.h"
#include "zaman.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace kesintiaktarimi {

const QString kBordroYok
    = QStringLiteral("Seçilen bordro alanı PDKS'de bulunamadı. PDKS bağlantı ayarlarını kontrol ediniz.");
const QString kSecimYok = QStringLiteral("Personel Seçimi Yapılmamış...");
const QString kTarihYok = QStringLiteral("Tarih Seçimi Yapılmamış...");
const QString kAktarildi = QStringLiteral("Kesintiler PDKS programına aktarılmıştır.");

int bordroAlani(const QString &text)
{
    bool ok = false;
    const int v = settingsToInt(text, &ok);
    return ok ? v : 199;
}

int aktarilacakGun(const QString &text)
{
    bool ok = false;
    const int v = settingsToInt(text, &ok);
    // A day below 1 names no day of any month either.
    return ok && v >= 1 && v <= 31 ? v : 30;
}

QDate aktarimTarihi(const QDate &tarihinden, int gun)
{
    QDate ay(tarihinden.year(), tarihinden.month(), 1);
    if (gun < tarihinden.day())
        ay = ay.addMonths(1);
    return QDate(ay.year(), ay.month(), std::min(gun, ay.daysInMonth()));
}

SecimSonucu tumKartlar(SqlSession &sorvani)
{
    const SqlRows rows = sorvani.select(QStringLiteral("select id, kartno from personel_kartlari"));
    QStringList ids, kartlar;
    for (int i = 0; i < rows.size(); ++i) {
        ids << rows.value(i, 0).toString();
        kartlar << rows.value(i, 1).toString();
    }
    return {sql::valueList(ids), sql::valueList(kartlar)};
}

} // namespace kesintiaktarimi

namespace {

QString tutar(const QVariant &v)
{
    return QString::number(v.isNull() ? 0.0 : v.toDouble(), 'f', 2);
}

// Two amounts of a two-decimal column are the same advance.
bool ayniTutar(const QVariant &stored, const QString &ucret)
{
    return !stored.isNull() && std::abs(stored.toDouble() - ucret.toDouble()) < 0.005;
}

QString sayiListesi(const QList<qint64> &values)
{
    QStringList texts;
    for (qint64 v : values)
        texts << QString::number(v);
    return sql::valueList(texts);
}

// Whether the advances table rolls back a transaction (InnoDB does, MyISAM does not).
bool islemAlir(SqlSession &pdks)
{
    const SqlRows r = pdks.select(
        QStringLiteral("select e.transactions from information_schema.tables t join information_schema.engines e "
                       "on e.engine = t.engine where t.table_schema = database() and t.table_name = 'personel_avans'"));
    return !r.isEmpty() && r.value(0, 0).toString().compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
}

struct Kisi
{
    QString kartno;
    QString ucret;
    QList<qint64> pdksIdleri; // the payroll cards of the same number; the advance goes to the first
};

} // namespace

AktarimSonucu kesintileriAktar(SqlSession &sorvani, SqlSession &pdks, const AktarimIstegi &istek,
                               const std::function<void(int, int)> &ilerleme)
{
    using namespace kesintiaktarimi;
    AktarimSonucu sonuc;
    sonuc.bordroAlani = bordroAlani(istek.bordroAlani);
    const int gun = aktarilacakGun(istek.aktarilacakGun);
    if (pdks.select(QStringLiteral("select id from kodlar_bordro where id = %1").arg(sql::quote(sonuc.bordroAlani)))
            .isEmpty())
        throw PdksUyarisi(kBordroYok);
    if (istek.idlistesi.isEmpty())
        throw PdksUyarisi(kSecimYok);
    if (!istek.tarihinden.isValid() || !istek.tarihine.isValid())
        throw PdksUyarisi(kTarihYok);
    if (istek.tarihine < istek.tarihinden)
        return sonuc;
    sonuc.tarih = aktarimTarihi(istek.tarihinden, gun);
    sonuc.yapildi = true;

    // The deductions of the period, computed anew for the chosen persons.
    DeductionRunLock kilit(sorvani);
    sorvani.execAffected(
        QStringLiteral("delete from hesapsonuc where personel_id in %1 and (tarih between %2 and %3)")
            .arg(istek.idlistesi, sql::quote(TarihMetni(istek.tarihinden)), sql::quote(TarihMetni(istek.tarihine))));
    const QVector<TPersonelItem> kisiler = readPersonnel(sorvani, istek.idlistesi);
    const int sayi = int(kisiler.size());
    if (ilerleme)
        ilerleme(0, sayi);
    DeductionComputation hesap(sorvani, istek.hesap);
    hesap.computePersons(DeductionComputation::Transfer, kisiler, istek.tarihinden, istek.tarihine, [&](int i) {
        if (ilerleme)
            ilerleme(i + 1, sayi);
        return true;
    });
    sonuc.hesaplanan = sayi;

    // Each card's total as stored, and the payroll cards of the same number.
    const SqlRows kartlar = sorvani.select(
        QStringLiteral("select id,kartno,toplamkesinti from personel_kartlari where id in %1 order by id")
            .arg(istek.idlistesi));
    QVector<Kisi> liste;
    QStringList kartnolar;
    for (int i = 0; i < kartlar.size(); ++i) {
        liste << Kisi{kartlar.value(i, 1).toString(), tutar(kartlar.value(i, 2)), {}};
        kartnolar << liste.last().kartno;
        // Payroll may write the number as printed ("104") where the card here keeps the
        // terminals' form ("00104").
        static const QRegularExpression sifirlar(QStringLiteral("^0+(?=[0-9]+$)"));
        if (const QString kisa = QString(liste.last().kartno).remove(sifirlar); kisa != liste.last().kartno)
            kartnolar << kisa;
    }
    QHash<qint64, QString> pdksKartno;
    QList<qint64> pdksIdleri;
    if (!kartnolar.isEmpty()) {
        const SqlRows pdksKartlar
            = pdks.select(QStringLiteral("select id,kartno from personel_kartlari where kartno in %1")
                              .arg(sql::valueList(kartnolar)));
        QHash<QString, QList<qint64>> kartnoya;
        for (int i = 0; i < pdksKartlar.size(); ++i) {
            // The same card: both numbers in the terminals' form.
            const QString kartno = pdksKartlar.value(i, 1).toString();
            const qint64 id = pdksKartlar.value(i, 0).toLongLong();
            kartnoya[kartnoBicimi(kartno)] << id;
            pdksKartno.insert(id, kartno);
        }
        for (Kisi &k : liste) {
            k.pdksIdleri = kartnoya.value(kartnoBicimi(k.kartno));
            if (k.pdksIdleri.isEmpty())
                sonuc.pdksteOlmayanlar << k.kartno;
            pdksIdleri << k.pdksIdleri;
        }
    }
    if (pdksIdleri.isEmpty())
        return sonuc;

    const QString tarih = sql::quote(TarihMetni(sonuc.tarih));
    const QString bordro = sql::quote(sonuc.bordroAlani);
    const QString kosul = QStringLiteral("tarih=%1 and bordro_id=%2").arg(tarih, bordro);
    QHash<qint64, QVariantList> eskiler; // payroll card → amounts of its advances
    const SqlRows eski
        = pdks.select(QStringLiteral("select personel_id, ucret from personel_avans where personel_id in %1 and %2")
                          .arg(sayiListesi(pdksIdleri), kosul));
    for (int i = 0; i < eski.size(); ++i) {
        const qint64 id = eski.value(i, 0).toLongLong();
        eskiler[id] << eski.value(i, 1);
        sonuc.silinen << Avans{pdksKartno.value(id), id, tutar(eski.value(i, 1))};
    }
    auto ekle = [&](qint64 id, const Kisi &k) {
        pdks.execAffected(
            QStringLiteral("insert into personel_avans (personel_id, tarih, ucret, bordro_id) values (%1, %2, %3, %4)")
                .arg(sql::quote(id), tarih, sql::quote(k.ucret), bordro));
        sonuc.yazilan << Avans{k.kartno, id, k.ucret};
    };
    auto yazilacak = [](const Kisi &k) {
        return !k.pdksIdleri.isEmpty() && k.ucret.toDouble() != 0;
    };

    sonuc.tekIslem = islemAlir(pdks);
    if (sonuc.tekIslem) {
        pdks.execAffected(QStringLiteral("start transaction"));
        try {
            pdks.execAffected(QStringLiteral("delete from personel_avans where personel_id in %1 and %2")
                                  .arg(sayiListesi(pdksIdleri), kosul));
            for (const Kisi &k : std::as_const(liste)) {
                if (yazilacak(k))
                    ekle(k.pdksIdleri.first(), k);
            }
            pdks.execAffected(QStringLiteral("commit"));
        } catch (...) {
            try {
                pdks.execAffected(QStringLiteral("rollback"));
            } catch (...) {
                // A lost connection has rolled it back already.
            }
            sonuc.yazilan.clear();
            throw;
        }
        return sonuc;
    }

    // No transaction: per person the new advance first, the old ones after. An old
    // advance of the same amount stands for the new one.
    for (const Kisi &k : std::as_const(liste)) {
        for (int n = 0; n < k.pdksIdleri.size(); ++n) {
            const qint64 id = k.pdksIdleri.at(n);
            const QString kisiKosulu = QStringLiteral("personel_id=%1 and %2").arg(sql::quote(id), kosul);
            if (n > 0 || !yazilacak(k)) {
                pdks.execAffected(QStringLiteral("delete from personel_avans where %1").arg(kisiKosulu));
                continue;
            }
            int ayni = 0;
            for (const QVariant &v : eskiler.value(id))
                ayni += ayniTutar(v, k.ucret) ? 1 : 0;
            if (ayni == 0)
                ekle(id, k);
            else
                sonuc.yazilan << Avans{k.kartno, id, k.ucret};
            pdks.execAffected(
                QStringLiteral("delete from personel_avans where %1 and (ucret is null or abs(ucret - %2) >= 0.005)")
                    .arg(kisiKosulu, sql::quote(k.ucret)));
            if (ayni > 1)
                pdks.execAffected(
                    QStringLiteral("delete from personel_avans where %1 limit %2")
                        .arg(kisiKosulu + QStringLiteral(" and abs(ucret - %1) < 0.005").arg(sql::quote(k.ucret)))
                        .arg(ayni - 1));
        }
    }
    return sonuc;
}
