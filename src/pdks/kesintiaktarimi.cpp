/*
 * Computes a period's deductions anew and posts each person's total to the PDKS payroll database
 * as an advance, on one posting date and under one payroll field. aktarimiHazirla checks the
 * request, recomputes the deductions, reads the stored totals and matches each card to PDKS cards
 * by card number, producing an AktarimPlani with a state per person. aktarimiYap then replaces
 * that date's and field's advances for the matched PDKS cards: in one transaction when the
 * advances table supports it, statement by statement otherwise. The text functions turn a plan, a
 * result or an interrupted run into message-box lines, and kutuMetni shortens long ones.
 */
#include "kesintiaktarimi.h"

#include "deductioncomputation.h"
#include "deductionreport.h"
#include "inifile.h"
#include "metin.h"
#include "sqlliteral.h"
#include "sqlsession.h"
#include "zaman.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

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
    // A setting that is not a number falls back to field 199.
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
    // The posting date is day gun of the start month, or of the next month when that day already
    // lies before the start day; a short month clamps it. For example, start day 20 with gun 30
    // gives day 30 of the same month, while start day 31 with gun 30 moves to the next month, and
    // in a 28-day month that becomes day 28.
    QDate ay(tarihinden.year(), tarihinden.month(), 1);
    if (gun < tarihinden.day())
        ay = ay.addMonths(1);
    return QDate(ay.year(), ay.month(), std::min(gun, ay.daysInMonth()));
}

SecimSonucu tumKartlar(SqlSession &sorvani)
{
    // Every card in personel_kartlari, unfiltered; ids and card numbers go out as two parallel
    // value lists in row order.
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
    // A null total is written as 0.00, and there are always two decimals, so 12.5 becomes 12.50.
    return QString::number(v.isNull() ? 0.0 : v.toDouble(), 'f', 2);
}

// Two amounts of a two-decimal column are the same advance.
bool ayniTutar(const QVariant &stored, const QString &ucret)
{
    // A tolerance of half a kuruş absorbs double rounding: 12.50 matches 12.4999999 but not 12.49,
    // because the difference of 0.01 is not below 0.005.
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
    // No row, as when the table is missing, counts as no transactions.
    return !r.isEmpty() && r.value(0, 0).toString().compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
}

// An amount of two decimals in kuruş.
qint64 kurusu(const QString &ucret)
{
    // llround rather than a cast: 0.29 * 100 is 28.999999999999996 as a double, which a cast would
    // turn into 28 and llround gives as 29.
    return std::llround(ucret.toDouble() * 100);
}

} // namespace

int AktarimPlani::sayi(AktarimKalemi::Durum durum) const
{
    return int(
        std::count_if(kisiler.cbegin(), kisiler.cend(), [durum](const AktarimKalemi &k) { return k.durum == durum; }));
}

qint64 AktarimPlani::kurus(AktarimKalemi::Durum durum) const
{
    qint64 toplam = 0;
    // The sum is kept in whole kuruş, so the total carries no floating-point drift.
    for (const AktarimKalemi &k : kisiler) {
        if (k.durum == durum)
            toplam += kurusu(k.ucret);
    }
    return toplam;
}

AktarimPlani aktarimiHazirla(SqlSession &sorvani, SqlSession &pdks, const AktarimIstegi &istek,
                             const std::function<void(int, int)> &ilerleme)
{
    using namespace kesintiaktarimi;
    AktarimPlani plan;
    // The payroll field must exist in the PDKS kodlar_bordro table before anything is deleted or
    // computed; its description is kept for the texts.
    plan.bordroAlani = bordroAlani(istek.bordroAlani);
    const int gun = aktarilacakGun(istek.aktarilacakGun);
    const SqlRows bordro = pdks.select(
        QStringLiteral("select aciklama from kodlar_bordro where id = %1").arg(sql::quote(plan.bordroAlani)));
    if (bordro.isEmpty())
        throw PdksUyarisi(kBordroYok);
    plan.bordroAdi = bordro.value(0, 0).toString();
    // The checks throw PdksUyarisi, which the dialog shows as a warning. An end date before the
    // start is no error: it returns a plan with yapildi false.
    if (istek.idlistesi.isEmpty())
        throw PdksUyarisi(kSecimYok);
    if (!istek.tarihinden.isValid() || !istek.tarihine.isValid())
        throw PdksUyarisi(kTarihYok);
    if (istek.tarihine < istek.tarihinden)
        return plan;
    plan.tarih = aktarimTarihi(istek.tarihinden, gun);
    plan.yapildi = true;

    // The deductions of the period, computed anew for the chosen persons.
    DeductionRunLock kilit(sorvani);
    // The period's earlier results for the chosen ids are deleted before the computation writes
    // new ones.
    sorvani.execAffected(
        QStringLiteral("delete from hesapsonuc where personel_id in %1 and (tarih between %2 and %3)")
            .arg(istek.idlistesi, sql::quote(TarihMetni(istek.tarihinden)), sql::quote(TarihMetni(istek.tarihine))));
    const QVector<TPersonelItem> kisiler = readPersonnel(sorvani, istek.idlistesi);
    const int sayi = int(kisiler.size());
    // ilerleme(0, n) is sent before any person is computed and i + 1 after each one, so the caller
    // sees 0 to n.
    if (ilerleme)
        ilerleme(0, sayi);
    DeductionComputation hesap(sorvani, istek.hesap);
    hesap.computePersons(DeductionComputation::Transfer, kisiler, istek.tarihinden, istek.tarihine, [&](int i) {
        if (ilerleme)
            ilerleme(i + 1, sayi);
        return true;
    });
    plan.hesaplanan = sayi;

    // Each card's total as stored, and the payroll cards of the same number.
    const SqlRows kartlar = sorvani.select(
        QStringLiteral("select id,kartno,toplamkesinti,concat_ws(' ',adi,soyadi) from personel_kartlari where id in "
                       "%1 order by id")
            .arg(istek.idlistesi));
    QStringList kartnolar;
    for (int i = 0; i < kartlar.size(); ++i) {
        AktarimKalemi k;
        k.kartno = kartlar.value(i, 1).toString();
        k.ucret = tutar(kartlar.value(i, 2));
        k.adSoyad = kartlar.value(i, 3).toString();
        plan.kisiler << k;
        kartnolar << k.kartno;
        // Payroll may write the number as printed ("104") where the card here keeps the
        // terminals' form ("00104").
        if (const QString kisa = kartnoSifirsiz(k.kartno); kisa != k.kartno)
            kartnolar << kisa;
    }
    // When the chosen ids match no card, the plan is empty but still counts as done.
    if (kartnolar.isEmpty())
        return plan;
    const SqlRows pdksKartlar = pdks.select(
        QStringLiteral("select id,kartno from personel_kartlari where kartno in %1").arg(sql::valueList(kartnolar)));
    // Several PDKS cards can share one normalised number; all their ids are kept, and each one's
    // advances get the same treatment.
    QHash<QString, QList<qint64>> kartnoya;
    for (int i = 0; i < pdksKartlar.size(); ++i) {
        // The same card: both numbers in the terminals' form.
        kartnoya[kartnoBicimi(pdksKartlar.value(i, 1).toString())] << pdksKartlar.value(i, 0).toLongLong();
    }
    for (AktarimKalemi &k : plan.kisiler) {
        k.pdksIdleri = kartnoya.value(kartnoBicimi(k.kartno));
        // A card without a PDKS match is PdksteYok even when it has a deduction; a matched card
        // with a zero total is KesintiYok, and aktarimiYap still removes its old advances.
        if (k.pdksIdleri.isEmpty())
            k.durum = AktarimKalemi::PdksteYok;
        else if (kurusu(k.ucret) == 0)
            k.durum = AktarimKalemi::KesintiYok;
    }
    return plan;
}

namespace {

// The writing of aktarimiYap; `sonuc` holds what is done when a statement throws.
void avanslariYaz(SqlSession &pdks, const AktarimPlani &plan, AktarimSonucu &sonuc)
{
    // Every PDKS id of the plan is collected, including those of KesintiYok persons, because their
    // old advances are removed too; pdkstekiKisi maps each id back to its person for the texts.
    QList<qint64> pdksIdleri;
    QHash<qint64, const AktarimKalemi *> pdkstekiKisi;
    for (const AktarimKalemi &k : plan.kisiler) {
        if (k.durum == AktarimKalemi::PdksteYok)
            sonuc.pdksteOlmayanlar << k.kartno;
        pdksIdleri << k.pdksIdleri;
        for (qint64 id : k.pdksIdleri)
            pdkstekiKisi.insert(id, &k);
    }
    // A plan that was not done, or that has no matched card, writes nothing, yet the cards missing
    // in PDKS are still listed.
    if (!plan.yapildi || pdksIdleri.isEmpty())
        return;

    const QString tarih = sql::quote(TarihMetni(plan.tarih));
    const QString bordro = sql::quote(plan.bordroAlani);
    const QString kosul = QStringLiteral("tarih=%1 and bordro_id=%2").arg(tarih, bordro);
    QHash<qint64, QVariantList> eskiler; // payroll card → amounts of its advances
    // The advances about to be replaced are read first and recorded in silinen, so the result can
    // tell what was there even if writing stops midway.
    const SqlRows eski
        = pdks.select(QStringLiteral("select personel_id, ucret from personel_avans where personel_id in %1 and %2")
                          .arg(sayiListesi(pdksIdleri), kosul));
    for (int i = 0; i < eski.size(); ++i) {
        const qint64 id = eski.value(i, 0).toLongLong();
        eskiler[id] << eski.value(i, 1);
        const AktarimKalemi *k = pdkstekiKisi.value(id);
        sonuc.silinen << Avans{k->kartno, id, tutar(eski.value(i, 1)), k->adSoyad};
    }
    auto ekle = [&](qint64 id, const AktarimKalemi &k) {
        pdks.execAffected(
            QStringLiteral("insert into personel_avans (personel_id, tarih, ucret, bordro_id) values (%1, %2, %3, %4)")
                .arg(sql::quote(id), tarih, sql::quote(k.ucret), bordro));
        sonuc.yazilan << Avans{k.kartno, id, k.ucret, k.adSoyad};
    };

    // With transactions, all matched ids' advances on that date and field are deleted, and each
    // person to be written gets one new advance on its first PDKS id, all inside one transaction.
    // On a database error the transaction is rolled back and yazilan is emptied, since nothing
    // stays written.
    sonuc.tekIslem = islemAlir(pdks);
    if (sonuc.tekIslem) {
        pdks.execAffected(QStringLiteral("start transaction"));
        try {
            pdks.execAffected(QStringLiteral("delete from personel_avans where personel_id in %1 and %2")
                                  .arg(sayiListesi(pdksIdleri), kosul));
            for (const AktarimKalemi &k : plan.kisiler) {
                if (k.durum == AktarimKalemi::Yazilacak)
                    ekle(k.pdksIdleri.first(), k);
            }
            pdks.execAffected(QStringLiteral("commit"));
        } catch (const DbError &e) {
            try {
                pdks.execAffected(QStringLiteral("rollback"));
            } catch (...) {
                // A lost connection has rolled it back already.
            }
            sonuc.yazilan.clear();
            throw;
        }
        return;
    }

    // No transaction: per person the new advance first, the old ones after. An old
    // advance of the same amount stands for the new one. What is done stays done when
    // a statement fails, and is told.
    for (const AktarimKalemi &k : plan.kisiler) {
        // Only the first PDKS id of a person to be written gets the advance; every further id, and
        // every id of a person not to be written, loses its advances on that date and field.
        for (int n = 0; n < k.pdksIdleri.size(); ++n) {
            const qint64 id = k.pdksIdleri.at(n);
            const QString kisiKosulu = QStringLiteral("personel_id=%1 and %2").arg(sql::quote(id), kosul);
            if (n > 0 || k.durum != AktarimKalemi::Yazilacak) {
                pdks.execAffected(QStringLiteral("delete from personel_avans where %1").arg(kisiKosulu));
                continue;
            }
            // Example: old advances of 50.00, 50.00 and 30.00 against a new 50.00 give ayni 2.
            // Nothing is inserted, the 30.00 row is deleted, and then one of the two 50.00 rows is
            // deleted with limit 1, leaving exactly one.
            int ayni = 0;
            for (const QVariant &v : eskiler.value(id))
                ayni += ayniTutar(v, k.ucret) ? 1 : 0;
            // When no old advance matches, the new one is inserted before any delete, so a failure
            // in between leaves the person with an advance rather than none; an existing equal one
            // counts as written.
            if (ayni == 0)
                ekle(id, k);
            else
                sonuc.yazilan << Avans{k.kartno, id, k.ucret, k.adSoyad};
            // This removes the rows with other amounts, null ones included.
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
}

} // namespace

AktarimSonucu aktarimiYap(SqlSession &pdks, const AktarimPlani &plan)
{
    AktarimSonucu sonuc;
    // The plan and its figures are copied into the result first, so an AktarimYarida thrown midway
    // carries them for yaridaMetni.
    sonuc.plan = plan;
    sonuc.yapildi = plan.yapildi;
    sonuc.tarih = plan.tarih;
    sonuc.bordroAlani = plan.bordroAlani;
    sonuc.hesaplanan = plan.hesaplanan;
    try {
        avanslariYaz(pdks, plan, sonuc);
    } catch (const DbError &e) {
        // Only DbError is wrapped; sonuc then holds what avanslariYaz recorded up to the failing
        // statement.
        throw AktarimYarida(e, sonuc);
    }
    return sonuc;
}

AktarimSonucu kesintileriAktar(SqlSession &sorvani, SqlSession &pdks, const AktarimIstegi &istek,
                               const std::function<void(int, int)> &ilerleme)
{
    // Both steps run back to back, with no confirmation between them.
    return aktarimiYap(pdks, aktarimiHazirla(sorvani, pdks, istek, ilerleme));
}

namespace kesintiaktarimi {

const QString kSoru = QStringLiteral("Kesintiler PDKS'ye bu şekilde aktarılsın mı?");

namespace {

QString tl(qint64 kurus)
{
    // The Turkish locale uses a decimal comma and a grouping dot: 123456 kuruş shows as 1.234,56.
    static const QLocale turkce(QLocale::Turkish, QLocale::Turkey);
    return turkce.toString(kurus / 100.0, 'f', 2);
}

QString kisi(const QString &kartno, const QString &adSoyad, const QString &ucret)
{
    // The four leading spaces mark a person line, which kutuMetni drops from the short text.
    return QStringLiteral("    %1 %2: %3").arg(kartno, adSoyad.trimmed(), tl(kurusu(ucret)));
}

// Why a person gets no advance; after the run, whether an earlier one was removed.
QString neden(AktarimKalemi::Durum durum, bool yapildi, bool eskisiSilindi)
{
    // Before the run, with yapildi false, the text says an old advance would be removed; after the
    // run it says whether one was, taken from silinen.
    if (durum == AktarimKalemi::PdksteYok)
        return QStringLiteral("PDKS'de bu kart numarası yok");
    if (!yapildi)
        return QStringLiteral("kesintisi yok, varsa eski avansı silinir");
    return eskisiSilindi ? QStringLiteral("kesintisi yok, eski avansı silindi") : QStringLiteral("kesintisi yok");
}

QStringList baslik(const AktarimPlani &plan)
{
    return {QStringLiteral("Aktarım tarihi: %1").arg(plan.tarih.toString(QStringLiteral("dd.MM.yyyy"))),
            QStringLiteral("Bordro alanı: %1 %2").arg(plan.bordroAlani).arg(plan.bordroAdi).trimmed()};
}

// The persons who get no advance, each with the reason; `silinen` after the run.
QStringList yazilmayanlar(const AktarimPlani &plan, bool yapildi, const QVector<Avans> &silinen = {})
{
    QStringList out;
    // Everyone who is not Yazilacak counts, both PdksteYok and KesintiYok; when there is nobody,
    // no lines are added at all.
    const int sayi = int(plan.kisiler.size()) - plan.sayi(AktarimKalemi::Yazilacak);
    if (sayi == 0)
        return out;
    out << QStringLiteral("%1: %2 kişi")
               .arg(yapildi ? QStringLiteral("Yazılmayan") : QStringLiteral("Yazılmayacak"))
               .arg(sayi);
    for (const AktarimKalemi &k : plan.kisiler) {
        if (k.durum == AktarimKalemi::Yazilacak)
            continue;
        // A person has lost an advance when any deleted advance belongs to one of its PDKS ids.
        const bool silindi = std::any_of(silinen.cbegin(), silinen.cend(),
                                         [&k](const Avans &a) { return k.pdksIdleri.contains(a.pdksId); });
        out << kisi(k.kartno, k.adSoyad, k.ucret) + QStringLiteral(" (%1)").arg(neden(k.durum, yapildi, silindi));
    }
    return out;
}

} // namespace

QStringList planMetni(const AktarimPlani &plan)
{
    // The header, then the persons to be written with their total, then those who will not be;
    // this text is the confirmation question.
    QStringList out = baslik(plan);
    out << QStringLiteral("Yazılacak: %1 kişi, toplam %2 TL")
               .arg(plan.sayi(AktarimKalemi::Yazilacak))
               .arg(tl(plan.kurus(AktarimKalemi::Yazilacak)));
    for (const AktarimKalemi &k : plan.kisiler) {
        if (k.durum == AktarimKalemi::Yazilacak)
            out << kisi(k.kartno, k.adSoyad, k.ucret);
    }
    return out + yazilmayanlar(plan, false);
}

QStringList sonucMetni(const AktarimSonucu &sonuc)
{
    QStringList out{kAktarildi};
    out += baslik(sonuc.plan);
    qint64 toplam = 0;
    // The written total comes from yazilan, not from the plan; in the statement-by-statement path
    // an equal existing advance counts as written too.
    for (const Avans &a : sonuc.yazilan)
        toplam += kurusu(a.ucret);
    out << QStringLiteral("Yazılan: %1 kişi, toplam %2 TL").arg(sonuc.yazilan.size()).arg(tl(toplam));
    for (const Avans &a : sonuc.yazilan)
        out << kisi(a.kartno, a.adSoyad, a.ucret);
    out += yazilmayanlar(sonuc.plan, true, sonuc.silinen);
    // silinen holds every advance found beforehand, so the count includes those kept as the equal
    // new advance.
    if (!sonuc.silinen.isEmpty())
        out << QStringLiteral("Yerine yenisi yazılan ya da silinen eski avans: %1").arg(sonuc.silinen.size());
    return out;
}

QStringList yaridaMetni(const AktarimYarida &hata)
{
    const AktarimSonucu &s = hata.sonuc();
    QStringList out{QStringLiteral("PDKS aktarımı yarıda kaldı: %1").arg(hata.text())};
    out += baslik(s.plan);
    // A statement that got no answer may have taken effect or not; a new run replaces
    // whatever it left, so it is the way out either way.
    if (hata.isLostOrTimedOut())
        out << QStringLiteral("PDKS bağlantısı yanıt vermedi: son işlemin yapılıp yapılmadığı bilinmiyor. Aktarımı "
                              "yeniden başlatın; yazılmış olanları ikinci kez yazmaz.");
    else if (s.tekIslem)
        out << QStringLiteral("PDKS'de hiçbir avans değişmedi; aktarımı yeniden başlatabilirsiniz.");
    // With a transaction, yazilan was cleared before the rethrow, so the text stops after the
    // header and the note.
    if (s.tekIslem)
        return out;
    out << QStringLiteral("PDKS'ye yazılmış olanlar: %1 kişi. Bunları elle girmeyin; aktarımı yeniden başlatmak "
                          "onları ikinci kez yazmaz.")
               .arg(s.yazilan.size());
    QStringList yapilan;
    for (const Avans &a : s.yazilan) {
        out << kisi(a.kartno, a.adSoyad, a.ucret);
        yapilan << a.kartno;
    }
    QStringList kalan;
    for (const AktarimKalemi &k : s.plan.kisiler) {
        // Whoever was to be written is matched by card number against what was written; anyone not
        // found is listed as not written.
        if (k.durum == AktarimKalemi::Yazilacak && !yapilan.contains(k.kartno))
            kalan << kisi(k.kartno, k.adSoyad, k.ucret);
    }
    if (!kalan.isEmpty())
        out << QStringLiteral("Yazılamayanlar: %1 kişi").arg(kalan.size()) << kalan;
    return out;
}

QString kutuMetni(const QStringList &hesap, QString *ayrinti)
{
    // About what a box shows on a small screen with its buttons in view.
    constexpr int kEnCok = 24;
    ayrinti->clear();
    // Up to 24 lines, the whole text goes into the box and ayrinti stays empty. Beyond that, every
    // line goes to ayrinti, and the box keeps only the lines not starting with a space, that is
    // the headers and counts, followed by a note pointing to the details.
    if (hesap.size() <= kEnCok)
        return hesap.join(QLatin1Char('\n'));
    *ayrinti = hesap.join(QLatin1Char('\n'));
    QStringList ozet;
    for (const QString &satir : hesap) {
        if (!satir.startsWith(QLatin1Char(' ')))
            ozet << satir;
    }
    ozet << QStringLiteral("(Kişiler tek tek ayrıntıda.)");
    return ozet.join(QLatin1Char('\n'));
}

} // namespace kesintiaktarimi
