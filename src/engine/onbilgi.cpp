#include "onbilgi.h"

#include "gecissql.h"
#include "sqlliteral.h"
#include "zaman.h"

#include <QMap>

#include <algorithm>
#include <array>

namespace {

constexpr int kDegerler = 9; // value columns of every part of the batch

// One part of the batch: a tag, then up to nine values as text.
QString parca(const char *tag, const QStringList &values, const QString &rest)
{
    QStringList cols{QStringLiteral("'%1'").arg(QLatin1String(tag))};
    for (int i = 0; i < kDegerler; ++i)
        cols << (i < values.size() ? QStringLiteral("cast(%1 as char)").arg(values.at(i)) : QStringLiteral("null"));
    return QStringLiteral("select ") + cols.join(QLatin1String(", ")) + QLatin1Char(' ') + rest;
}

// Columns `from` to `from + count` of every row.
QVector<QVariantList> sutunlar(const QVector<QVariantList> &rows, int from, int count)
{
    QVector<QVariantList> out;
    out.reserve(rows.size());
    for (const QVariantList &r : rows)
        out.append(r.mid(from, count));
    return out;
}

// The rows of day type `gun` (its id in column `gunSutunu`), their first `count`
// columns, in the order of the day type's key: the times in columns `sira`, then the
// id, as the server reads them through that key.
QVector<QVariantList> gununSatirlari(const QVector<QVariantList> &rows, int gun, int gunSutunu, int count,
                                     std::initializer_list<int> sira)
{
    QVector<QVariantList> out;
    for (const QVariantList &r : rows) {
        if (r[gunSutunu].toInt() == gun)
            out.append(r.mid(0, count));
    }
    std::stable_sort(out.begin(), out.end(), [sira](const QVariantList &a, const QVariantList &b) {
        for (const int c : sira) {
            if (const int sa = saniye(a[c]), sb = saniye(b[c]); sa != sb)
                return sa < sb;
        }
        return a[0].toLongLong() < b[0].toLongLong();
    });
    return out;
}

// The read ahead: parts P, B, C and J with the person, the doors and today's visits;
// W, M and O with the rules of the day types of the person's plan today, so that an
// entry needs no second read (an exit does not use them; the first plan row's day
// type is the one taken); A when the card was cut; K with the door's newest entry.
QString okumaMetni(bool tamKartAyri, bool kapiKontrol)
{
    const QString planGunu
        = QStringLiteral("from personel_kartlari p join plan pl on pl.grup_id=ifnull(p.hesap_kod, 0) and pl.tarih=? ");
    QStringList parts = {
        parca("P", {"p.id", "p.kartno", "p.hesap_kod", "p.adi", "p.soyadi", "g.id", "g.aciklama", "pl.id", "pl.gun_id"},
              QStringLiteral("from personel_kartlari p left join grup g on g.id=ifnull(p.hesap_kod, 0) left join plan "
                             "pl on pl.grup_id=ifnull(p.hesap_kod, 0) and pl.tarih=? where p.kartno=?")),
        parca("B", {"id", "giris_cihaz_id"}, QStringLiteral("from kapilar where giris_cihaz_id=?")),
        parca("C", {"id", "giris_cihaz_id"}, QStringLiteral("from kapilar where cikis_cihaz_id=?")),
        parca("J",
              {"v.id", "v.giris_saat", "v.cikis_saat", "v.giris_izin", "v.kapi", "v.cikisvarmi", "v.ellegiris",
               "v.ellecikis"},
              QStringLiteral("from personel_kartlari p join personel_giriscikis v on v.personel_id=p.id and "
                             "v.tarih=? and v.giris_izin=1 where p.kartno=?")),
        parca("W", {"w.id", "w.gun_id", "w.tip", "w.basla", "w.bitis", "w.sure", "w.giris_sayisi"},
              planGunu
                  + QStringLiteral("join gun_detay w on w.gun_id=pl.gun_id and %1 where p.kartno=?")
                        .arg(GecisSql::pencereSaatte(QStringLiteral("w."), QStringLiteral("?")))),
        parca("M", {"m.id", "m.basla", "m.bitis", "m.gun_id"},
              planGunu + QStringLiteral("join mola m on m.gun_id=pl.gun_id where p.kartno=?")),
        parca("O", {"o.id", "o.personel_id", "o.tip", "o.basla", "o.bitis", "o.sure", "o.giris_sayisi", "o.tarih"},
              QStringLiteral("from personel_kartlari p join ozel_plan o on o.personel_id=p.id and o.basla<=? and "
                             "o.bitis>=? and o.tarih=? where p.kartno=?")),
    };
    if (tamKartAyri)
        parts << parca("A", {"id", "kartno"}, QStringLiteral("from personel_kartlari where kartno=?"));
    if (kapiKontrol)
        parts << QLatin1Char('(')
                     + parca("K", {"s.kapi", "s.id", "s.cikisvarmi"},
                             QStringLiteral("from kapilar k join personel_giriscikis s on s.kapi=k.id and s.tarih=? "
                                            "and s.giris_izin=1 where k.giris_cihaz_id=? order by s.id desc limit 1"))
                     + QLatin1Char(')');
    return parts.join(QLatin1String(" union all "));
}

} // namespace

SqlStatement OnBilgi::sql(const Girdi &g)
{
    // The text is the same for every pass but for two parts, built once.
    static const std::array<QString, 4> metinler
        = {okumaMetni(false, false), okumaMetni(false, true), okumaMetni(true, false), okumaMetni(true, true)};
    const bool tamKartAyri = g.tamKart != g.kart;
    const QString cihaz = QString::number(g.cihazno);
    SqlStatement st;
    st.text = metinler[(tamKartAyri ? 2 : 0) + (g.kapiKontrol ? 1 : 0)];
    // In the order of the text's "?".
    st.values = {g.tarih, g.kart,                                  // P
                 cihaz,   cihaz,                                   // B, C
                 g.tarih, g.kart,                                  // J
                 g.tarih, g.saat, g.saat,  g.saat, g.saat, g.kart, // W
                 g.tarih, g.kart,                                  // M
                 g.saat,  g.saat, g.tarih, g.kart};                // O
    if (tamKartAyri)
        st.values << g.tamKart;
    if (g.kapiKontrol)
        st.values << g.tarih << cihaz;
    return st;
}

SqlStatement OnBilgi::kurallarSql(int gun, int personel, const QString &tarih, const QString &saat)
{
    SqlStatement st;
    st.text = QStringList{
        parca("W", {"id", "gun_id", "tip", "basla", "bitis", "sure", "giris_sayisi"},
              QStringLiteral("from gun_detay where (gun_id=?) AND %1")
                  .arg(GecisSql::pencereSaatte(QString(), QStringLiteral("?")))),
        parca("M", {"id", "basla", "bitis", "gun_id"}, QStringLiteral("from mola where gun_id=?")),
        parca("O", {"id", "personel_id", "tip", "basla", "bitis", "sure", "giris_sayisi", "tarih"},
              QStringLiteral("from ozel_plan where (personel_id=?) AND (basla<=?) AND (bitis>=?) AND (tarih=?)")),
    }
                  .join(QLatin1String(" union all "));
    st.values = {QString::number(gun),      saat, saat, saat, saat, QString::number(gun),
                 QString::number(personel), saat, saat, tarih};
    return st;
}

OnBilgi OnBilgi::oku(SqlSession &session, const Girdi &g)
{
    OnBilgi o;
    QMap<QChar, QVector<QVariantList>> byTag;
    if (!parcalariOku(session, sql(g), &byTag))
        return o;

    // The person, with the group and the plan of the person's group today.
    const QVector<QVariantList> p = byTag.value(u'P');
    const QVector<QVariantList> kisi = p.isEmpty() ? QVector<QVariantList>() : QVector<QVariantList>{p.first()};
    o.ekle(GecisSql::kisiGiris(g.kart), QStringLiteral("personel_kartlari"), {"id", "hesap_kod"},
           kisi.isEmpty() ? QVector<QVariantList>() : QVector<QVariantList>{{kisi[0][0], kisi[0][2]}});
    o.ekle(GecisSql::kisiCikis(g.kart), QStringLiteral("personel_kartlari"), {"id", "hesap_kod"},
           o.m_cevaplar.value(GecisSql::kisiGiris(g.kart)).rows.rows());
    o.ekle(GecisSql::isim(g.kart), QStringLiteral("personel_kartlari"), {"id", "adi", "soyadi", "kartno"},
           kisi.isEmpty() ? QVector<QVariantList>()
                          : QVector<QVariantList>{{kisi[0][0], kisi[0][3], kisi[0][4], kisi[0][1]}});
    const QVector<QVariantList> sahip = g.tamKart == g.kart ? sutunlar(kisi, 0, 2) : sutunlar(byTag.value(u'A'), 0, 2);
    o.ekle(GecisSql::kartSahibi(g.tamKart), QStringLiteral("personel_kartlari"), {"id", "kartno"}, sahip);
    if (!kisi.isEmpty()) {
        o.m_ziyaretler = byTag.value(u'J');
        o.m_personel = kisi[0][0].toInt();
        o.m_tarih = g.tarih;
        const int grup = kisi[0][2].toInt(); // an empty group counts as 0, as in the lookup
        o.ekle(GecisSql::grup(grup), QStringLiteral("grup"), {"id", "aciklama"},
               kisi[0][5].isNull() ? QVector<QVariantList>() : QVector<QVariantList>{{kisi[0][5], kisi[0][6]}});
        QVector<QVariantList> plan;
        for (const QVariantList &r : p) {
            if (!r[7].isNull())
                plan.append({r[8]});
        }
        o.ekle(GecisSql::plan(grup, g.tarih), QStringLiteral("plan"), {"gun_id"}, plan);
        if (!plan.isEmpty())
            o.kurallariEkle(byTag, plan[0][0].toInt(), o.m_personel, g.tarih, g.saat);
    }

    // Doors, and who is inside the door of this entry terminal.
    const QVector<QVariantList> giris = byTag.value(u'B');
    o.ekle(GecisSql::kapiGiris(g.cihazno), QStringLiteral("kapilar"), {"id", "giris_cihaz_id"}, giris);
    o.ekle(GecisSql::kapiCikis(g.cihazno), QStringLiteral("kapilar"), {"id", "giris_cihaz_id"}, byTag.value(u'C'));
    o.ekle(GecisSql::kapiDoluKapi(g.cihazno), QStringLiteral("kapilar"), {"id"}, sutunlar(giris, 0, 1));
    // The newest allowed entry of today at the terminal's door, when it has one door.
    if (g.kapiKontrol && giris.size() == 1) {
        const QVector<QVariantList> k = byTag.value(u'K');
        o.ekle(GecisSql::kapiDoluSon(g.tarih, giris[0][0].toInt()), QStringLiteral("personel_giriscikis"),
               {"cikisvarmi"}, k.isEmpty() ? QVector<QVariantList>() : QVector<QVariantList>{{k[0][2]}});
    }
    return o;
}

void OnBilgi::kurallariOku(SqlSession &session, int gun, int personel, const QString &tarih, const QString &saat)
{
    if (m_cevaplar.contains(GecisSql::pencere(gun, saat)) && m_cevaplar.contains(GecisSql::mola(gun))
        && m_cevaplar.contains(GecisSql::ozel(personel, saat, tarih)))
        return;
    QMap<QChar, QVector<QVariantList>> byTag;
    if (parcalariOku(session, kurallarSql(gun, personel, tarih, saat), &byTag))
        kurallariEkle(byTag, gun, personel, tarih, saat);
}

void OnBilgi::kurallariEkle(const QMap<QChar, QVector<QVariantList>> &byTag, int gun, int personel,
                            const QString &tarih, const QString &saat)
{
    ekle(GecisSql::pencere(gun, saat), QStringLiteral("gun_detay"),
         {"id", "gun_id", "tip", "basla", "bitis", "sure", "giris_sayisi"},
         gununSatirlari(byTag.value(u'W'), gun, 1, 7, {3, 4}));
    // "order by basla": ties in the order of the key, which holds the id last.
    const QVector<QVariantList> molalar = gununSatirlari(byTag.value(u'M'), gun, 3, 3, {1});
    ekle(GecisSql::mola(gun), QStringLiteral("mola"), {"id", "basla", "bitis"}, molalar);
    ekle(GecisSql::ozel(personel, saat, tarih), QStringLiteral("ozel_plan"),
         {"id", "personel_id", "tip", "basla", "bitis", "sure", "giris_sayisi", "tarih"},
         sutunlar(byTag.value(u'O'), 0, 8));
}

bool OnBilgi::parcalariOku(SqlSession &session, const SqlStatement &sql, QMap<QChar, QVector<QVariantList>> *byTag)
{
    SqlRows all;
    try {
        // Past the panel's logging: a failed read ahead is no failure of the pass;
        // the lookups then run one by one and fail, and are logged, as they always did.
        all = session.selectPrepared(sql);
    } catch (const std::exception &) {
        return false;
    }
    for (const QVariantList &row : all.rows())
        (*byTag)[row.value(0).toString().at(0)].append(row.mid(1));
    return true;
}

void OnBilgi::ekle(const QString &sql, const QString &tablo, const QStringList &columns,
                   const QVector<QVariantList> &rows)
{
    m_cevaplar.insert(sql, {tablo, SqlRows(columns, rows)});
}

std::optional<SqlRows> OnBilgi::al(const QString &sql) const
{
    const auto it = m_cevaplar.constFind(sql);
    if (it == m_cevaplar.cend())
        return std::nullopt;
    return it->rows;
}

const QVector<QVariantList> *OnBilgi::ziyaretler(int personel, const QString &tarih) const
{
    return m_ziyaretler && personel == m_personel && tarih == m_tarih ? &*m_ziyaretler : nullptr;
}

void OnBilgi::yazildi(const QString &sql)
{
    // Each table looked for once: the answers share a handful of tables.
    const QString metin = sql.toLower();
    QHash<QString, bool> yazilan;
    for (auto it = m_cevaplar.begin(); it != m_cevaplar.end();) {
        auto y = yazilan.find(it->tablo);
        if (y == yazilan.end())
            y = yazilan.insert(it->tablo, metin.contains(it->tablo.toLower()));
        if (*y)
            it = m_cevaplar.erase(it);
        else
            ++it;
    }
    if (metin.contains(QLatin1String("personel_giriscikis")))
        m_ziyaretler.reset();
}

void OnBilgi::ziyaretKapandi(qint64 id, const QString &cikis)
{
    if (!m_ziyaretler)
        return;
    for (QVariantList &r : *m_ziyaretler) {
        if (r[0].toLongLong() == id) {
            r[2] = cikis;
            r[5] = 1;
            r[7] = 1;
        }
    }
}

void OnBilgi::ziyaretleriKes(qint64 sinir)
{
    if (m_ziyaretler)
        m_ziyaretler->removeIf([sinir](const QVariantList &r) { return r[0].toLongLong() >= sinir; });
}

void OnBilgi::ziyaretleriGeriAl(int simdi)
{
    if (!m_ziyaretler)
        return;
    m_ziyaretler->removeIf([simdi](const QVariantList &r) { return dakika(r[1]) > simdi; });
    for (QVariantList &r : *m_ziyaretler) {
        if (r[5].toInt() == 1 && dakika(r[2]) >= simdi) {
            r[2] = dakikaMetni(0);
            r[5] = 0;
            r[7] = 0;
        }
    }
}
