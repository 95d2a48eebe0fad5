#include "onbilgi.h"

#include "gecissql.h"
#include "sqlliteral.h"
#include "zaman.h"

#include <QMap>

#include <algorithm>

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


} // namespace

QString OnBilgi::sql(const Girdi &g)
{
    using sql::quote;
    const QString kart = quote(g.kart);
    const QString tarih = quote(g.tarih);
    const QString saat = quote(g.saat);
    const QString cihaz = quote(g.cihazno);
    const QString kisiId = QStringLiteral("(select id from personel_kartlari where kartno=%1)").arg(kart);
    const QString ilkPlan = QStringLiteral("(select gun_id from plan where grup_id=(select ifnull(hesap_kod, 0) from "
                                           "personel_kartlari where kartno=%1) and tarih=%2 limit 1)")
                                .arg(kart, tarih);
    QStringList parts = {
        parca("P",
              {"p.id", "p.kartno", "p.hesap_kod", "p.adi", "p.soyadi", "g.id", "g.aciklama", "pl.id", "pl.gun_id"},
              QStringLiteral("from personel_kartlari p left join grup g on g.id=ifnull(p.hesap_kod, 0) left join plan "
                             "pl on pl.grup_id=ifnull(p.hesap_kod, 0) and pl.tarih=%1 where p.kartno=%2")
                  .arg(tarih, kart)),
        parca("B", {"id", "giris_cihaz_id"}, QStringLiteral("from kapilar where giris_cihaz_id=%1").arg(cihaz)),
        parca("C", {"id", "giris_cihaz_id"}, QStringLiteral("from kapilar where cikis_cihaz_id=%1").arg(cihaz)),
        parca("W", {"p.gun_id", "d.id", "d.gun_id", "d.tip", "d.basla", "d.bitis", "d.sure", "d.giris_sayisi"},
              QStringLiteral("from %1 p left join gun_detay d on d.gun_id=p.gun_id and d.basla<=%2 and d.bitis>=%2")
                  .arg(ilkPlan, saat)),
        parca("M", {"p.gun_id", "m.id", "m.basla", "m.bitis"},
              QStringLiteral("from %1 p left join mola m on m.gun_id=p.gun_id").arg(ilkPlan)),
        parca("O", {"id", "personel_id", "tip", "basla", "bitis", "sure", "giris_sayisi", "tarih"},
              QStringLiteral("from ozel_plan where personel_id=%1 and basla<=%2 and bitis>=%2 and tarih=%3")
                  .arg(kisiId, saat, tarih)),
        parca("J", {"id", "giris_saat", "cikis_saat", "giris_izin", "kapi", "cikisvarmi", "ellegiris", "ellecikis"},
              QStringLiteral("from personel_giriscikis where personel_id=%1 and tarih=%2 and giris_izin=1")
                  .arg(kisiId, tarih)),
    };
    if (g.tamKart != g.kart)
        parts << parca("A", {"id", "kartno"},
                       QStringLiteral("from personel_kartlari where kartno=%1").arg(quote(g.tamKart)));
    if (g.kapiKontrol)
        parts << parca("K", {"k.id", "s.id", "s.cikisvarmi"},
                       QStringLiteral("from (select id from kapilar where giris_cihaz_id=%1 limit 1) k left join "
                                      "personel_giriscikis s on s.id=(select id from personel_giriscikis where "
                                      "tarih=%2 and kapi=k.id and giris_izin=1 order by id desc limit 1)")
                           .arg(cihaz, tarih));
    return parts.join(QLatin1String(" union all "));
}

OnBilgi OnBilgi::oku(SqlSession &session, const Girdi &g)
{
    SqlRows all;
    try {
        // Past the panel's logging: a failed read ahead is no failure of the pass;
        // the lookups then run one by one and fail, and are logged, as they always did.
        all = session.SqlSession::select(sql(g));
    } catch (const std::exception &) {
        return {};
    }

    QMap<QChar, QVector<QVariantList>> byTag;
    for (const QVariantList &row : std::as_const(all.m_rows))
        byTag[row.value(0).toString().at(0)].append(row.mid(1));

    OnBilgi o;
    const auto cols = [](const QVector<QVariantList> &rows, int from, int count) {
        QVector<QVariantList> out;
        for (const QVariantList &r : rows)
            out.append(r.mid(from, count));
        return out;
    };

    // The person, with the group and the plan of the person's group today.
    const QVector<QVariantList> p = byTag.value(u'P');
    const QVector<QVariantList> kisi = p.isEmpty() ? QVector<QVariantList>() : QVector<QVariantList>{p.first()};
    o.ekle(GecisSql::kisiGiris(g.kart), QStringLiteral("personel_kartlari"), {"id", "hesap_kod"},
           {kisi.isEmpty() ? QVector<QVariantList>() : QVector<QVariantList>{{kisi[0][0], kisi[0][2]}}});
    o.ekle(GecisSql::kisiCikis(g.kart), QStringLiteral("personel_kartlari"), {"id", "hesap_kod"},
           o.m_cevaplar.value(GecisSql::kisiGiris(g.kart)).rows.m_rows);
    o.ekle(GecisSql::isim(g.kart), QStringLiteral("personel_kartlari"), {"id", "adi", "soyadi", "kartno"},
           kisi.isEmpty() ? QVector<QVariantList>()
                          : QVector<QVariantList>{{kisi[0][0], kisi[0][3], kisi[0][4], kisi[0][1]}});
    const QVector<QVariantList> sahip = g.tamKart == g.kart ? cols(kisi, 0, 2) : cols(byTag.value(u'A'), 0, 2);
    o.ekle(GecisSql::kartSahibi(g.tamKart), QStringLiteral("personel_kartlari"), {"id", "kartno"}, sahip);
    int personel = -1;
    if (!kisi.isEmpty()) {
        personel = kisi[0][0].toInt();
        const int grup = kisi[0][2].toInt(); // an empty group counts as 0, as in the lookup
        o.ekle(GecisSql::grup(grup), QStringLiteral("grup"), {"id", "aciklama"},
               kisi[0][5].isNull() ? QVector<QVariantList>() : QVector<QVariantList>{{kisi[0][5], kisi[0][6]}});
        QVector<QVariantList> plan;
        for (const QVariantList &r : p) {
            if (!r[7].isNull())
                plan.append({r[8]});
        }
        o.ekle(GecisSql::plan(grup, g.tarih), QStringLiteral("plan"), {"gun_id"}, plan);
    }

    // The windows and breaks of the day type of the plan's first row; kept under the
    // day type they were read for, which the engine asks for only when it is the one
    // its own plan lookup gives.
    const QVector<QVariantList> w = byTag.value(u'W');
    if (!w.isEmpty() && !w.first()[0].isNull()) {
        QVector<QVariantList> rows;
        for (const QVariantList &r : w) {
            if (!r[1].isNull())
                rows.append(r.mid(1, 7));
        }
        o.ekle(GecisSql::pencere(w.first()[0].toInt(), g.saat), QStringLiteral("gun_detay"),
               {"id", "gun_id", "tip", "basla", "bitis", "sure", "giris_sayisi"}, rows);
    }
    const QVector<QVariantList> m = byTag.value(u'M');
    if (!m.isEmpty() && !m.first()[0].isNull()) {
        QVector<QVariantList> rows;
        for (const QVariantList &r : m) {
            if (!r[1].isNull())
                rows.append(r.mid(1, 3));
        }
        std::stable_sort(rows.begin(), rows.end(), [](const QVariantList &a, const QVariantList &b) {
            const int sa = saniye(a[1]), sb = saniye(b[1]);
            return sa != sb ? sa < sb : a[0].toLongLong() < b[0].toLongLong();
        });
        o.ekle(GecisSql::mola(m.first()[0].toInt()), QStringLiteral("mola"), {"id", "basla", "bitis"}, rows);
    }

    if (personel >= 0) {
        o.ekle(GecisSql::ozel(personel, g.saat, g.tarih), QStringLiteral("ozel_plan"),
               {"id", "personel_id", "tip", "basla", "bitis", "sure", "giris_sayisi", "tarih"}, cols(byTag.value(u'O'), 0, 8));
        o.m_ziyaretler = cols(byTag.value(u'J'), 0, 8);
        o.m_personel = personel;
        o.m_tarih = g.tarih;
    }

    // Doors, and who is inside the door of this entry terminal.
    const QVector<QVariantList> giris = cols(byTag.value(u'B'), 0, 2);
    o.ekle(GecisSql::kapiGiris(g.cihazno), QStringLiteral("kapilar"), {"id", "giris_cihaz_id"}, giris);
    o.ekle(GecisSql::kapiCikis(g.cihazno), QStringLiteral("kapilar"), {"id", "giris_cihaz_id"},
           cols(byTag.value(u'C'), 0, 2));
    o.ekle(GecisSql::kapiDoluKapi(g.cihazno), QStringLiteral("kapilar"), {"id"}, cols(giris, 0, 1));
    const QVector<QVariantList> k = byTag.value(u'K');
    if (!k.isEmpty()) {
        QVector<QVariantList> son;
        if (!k.first()[1].isNull())
            son.append({k.first()[2]});
        o.ekle(GecisSql::kapiDoluSon(g.tarih, k.first()[0].toInt()), QStringLiteral("personel_giriscikis"),
               {"cikisvarmi"}, son);
    }
    return o;
}

void OnBilgi::ekle(const QString &sql, const QString &tablo, const QStringList &columns,
                   const QVector<QVariantList> &rows)
{
    SqlRows r;
    r.m_columns = columns;
    r.m_rows = rows;
    m_cevaplar.insert(sql, {tablo, r});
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
    for (auto it = m_cevaplar.begin(); it != m_cevaplar.end();) {
        if (sql.contains(it->tablo, Qt::CaseInsensitive))
            it = m_cevaplar.erase(it);
        else
            ++it;
    }
    if (sql.contains(QLatin1String("personel_giriscikis"), Qt::CaseInsensitive))
        m_ziyaretler.reset();
}
