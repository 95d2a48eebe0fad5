/*
 * Writes rows straight into the tables the deduction engine reads (personel_kartlari, plan,
 * gun_detay, ozel_plan, mola, personel_giriscikis). It also reads back what a run leaves in
 * hesapsonuc and on the cards. Every value goes through sql::quote into SQL text executed on the
 * borrowed SqlSession. A test seeds data with these calls, runs the deduction, then compares
 * rows() and card() with expected strings.
 */
#pragma once

#include "sqlliteral.h"
#include "sqlsession.h"

#include <QStringList>

// Rules, cards and visits for the deduction tests, written as the programs write them.
class DeductionFixture
{
public:
    // Keeps only a reference, so the session must outlive the fixture.
    explicit DeductionFixture(SqlSession &s)
        : m_s(s)
    {}

    // Names are fixed, and kesintisuresi and toplamkesinti start at "05:00:00" and "99.99". card()
    // reads these two fields back, so a test sees them either as seeded or as a run left them.
    void person(int id, const QString &kartno, const QString &group, const QString &hourlyWage)
    {
        m_s.exec(QStringLiteral("insert into personel_kartlari (id, kartno, adi, soyadi, hesap_kod, saatucreti_1, "
                                "kesintisuresi, toplamkesinti) values (%1, %2, \"Ad\", \"Soyad\", %3, %4, "
                                "\"05:00:00\", \"99.99\")")
                     .arg(sql::quote(id), sql::quote(kartno), sql::quote(group), sql::quote(hourlyWage)));
    }

    // Ties day type `dayType` to group `group` on `date`, given as yyyy-mm-dd by the tests.
    void plan(int group, const QString &date, int dayType)
    {
        m_s.exec(QStringLiteral("insert into plan (id, grup_id, tarih, gun_id) values (\"\", %1, %2, %3)")
                     .arg(sql::quote(group), sql::quote(date), sql::quote(dayType)));
    }

    // "tip basla bitis sure giris_sayisi", times as hh:mm
    void window(int dayType, int tip, const QString &start, const QString &end, const QString &sure, int entries)
    {
        // Columns are filled in parameter order after gun_id, so a call reads like a row of
        // gun_detay.
        m_s.exec(QStringLiteral("insert into gun_detay (id, gun_id, tip, basla, bitis, sure, giris_sayisi) "
                                "values (\"\", %1, %2, %3, %4, %5, %6)")
                     .arg(sql::quote(dayType), sql::quote(tip), sql::quote(start), sql::quote(end), sql::quote(sure),
                          sql::quote(entries)));
    }

    // Same row shape as window(), but in ozel_plan, bound to one person and one date instead of a
    // day type.
    void personalWindow(int person, const QString &date, int tip, const QString &start, const QString &end,
                        const QString &sure, int entries)
    {
        m_s.exec(QStringLiteral("insert into ozel_plan (id, personel_id, tip, basla, bitis, sure, giris_sayisi, tarih) "
                                "values (\"\", %1, %2, %3, %4, %5, %6, %7)")
                     .arg(sql::quote(person), sql::quote(tip), sql::quote(start), sql::quote(end), sql::quote(sure),
                          sql::quote(entries), sql::quote(date)));
    }

    // A break belongs to a day type, not to a person or date.
    void pause(int dayType, const QString &start, const QString &end)
    {
        m_s.exec(QStringLiteral("insert into mola (id, gun_id, basla, bitis) values (\"\", %1, %2, %3)")
                     .arg(sql::quote(dayType), sql::quote(start), sql::quote(end)));
    }

    // An entry/exit record; an empty time is written as NULL, "" as the engine writes none.
    void visit(int person, const QString &date, const QString &entry, const QString &exit, int allowed = 1,
               int mesaj = 7)
    {
        // Tests isNull, not isEmpty: a default QString() becomes the SQL word NULL, while a
        // non-null "" is quoted like any other text.
        const auto time = [](const QString &t) {
            return t.isNull() ? QStringLiteral("NULL") : sql::quote(t);
        };
        // cikisvarmi is 0 whenever exit is null or empty and 1 otherwise; kartno is always written
        // as an empty text.
        m_s.exec(QStringLiteral("insert into personel_giriscikis (id, personel_id, kartno, tarih, giris_saat, "
                                "cikis_saat, giris_izin, cikisvarmi, mesaj) values (\"\", %1, \"\", %2, %3, %4, %5, "
                                "%6, %7)")
                     .arg(sql::quote(person), sql::quote(date), time(entry), time(exit), sql::quote(allowed),
                          sql::quote(exit.isEmpty() ? 0 : 1), sql::quote(mesaj)));
    }

    // The result rows in the order written: date, entry, exit, girissay, suresay, girishesap,
    // surehesap, sureasimi, kesinti, mesaj (with the person and card when `withPerson`).
    QStringList rows(bool withPerson = false)
    {
        // Times and suresay pass through ifnull because MySQL's concat_ws skips NULL arguments,
        // which would shift every later '|' field. With `withPerson`, the two person columns come
        // before tarih.
        const SqlRows r = m_s.select(
            QStringLiteral(
                "select concat_ws('|', %1 tarih, ifnull(giris_saat, 'NULL'), ifnull(cikis_saat, 'NULL'), girissay, "
                "ifnull(suresay, 'NULL'), girishesap, surehesap, sureasimi, kesinti, mesaj) from hesapsonuc order by "
                "id")
                .arg(withPerson ? QStringLiteral("personel_id, kartno,") : QString()));
        QStringList out;
        // One string per result row, in id order, taken from the single concatenated column.
        for (int i = 0; i < r.size(); ++i)
            out << r.value(i, 0).toString();
        return out;
    }

    // "kesintisuresi|toplamkesinti" of a card.
    QString card(int id)
    {
        // Reads the first column of the first row; the id is quoted the same way the writers quote
        // it.
        return m_s
            .select(QStringLiteral("select concat_ws('|', kesintisuresi, toplamkesinti) from personel_kartlari "
                                   "where id=%1")
                        .arg(sql::quote(id)))
            .value(0, 0)
            .toString();
    }

private:
    SqlSession &m_s;
};
