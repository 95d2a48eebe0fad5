#pragma once

#include "sqlliteral.h"
#include "sqlsession.h"
#include "testdatabase.h"

#include <QStringList>

#include <memory>

// The three payroll tables with only the columns the system touches there.
inline void pdksTablolari(SqlSession &s, const QString &engine)
{
    const QString tail = QStringLiteral(" ENGINE=%1 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci").arg(engine);
    s.exec(QStringLiteral("CREATE TABLE personel_kartlari (id int NOT NULL auto_increment, kartno varchar(16) "
                          "default NULL, adi varchar(20) default NULL, soyadi varchar(20) default NULL, "
                          "PRIMARY KEY (id))")
           + tail);
    s.exec(QStringLiteral("CREATE TABLE kodlar_bordro (id int NOT NULL, aciklama varchar(50) NOT NULL default "
                          "'', PRIMARY KEY (id))")
           + tail);
    s.exec(QStringLiteral("CREATE TABLE personel_avans (personel_id int NOT NULL default 0, tarih date default "
                          "NULL, ucret float(12,2) default NULL, bordro_id int default NULL)")
           + tail);
}

// A payroll database beside the system's: a second fresh database on the test server
// with only the three tables and the columns the system touches there.
class PdksFixture
{
public:
    explicit PdksFixture(const QString &engine = QStringLiteral("InnoDB"))
        : m_db(std::make_unique<TestDatabase>(false))
    {
        tablolar(engine);
    }

    TestDatabase &db() { return *m_db; }
    SqlSession &s() { return m_db->session(); }

    void tablolar(const QString &engine)
    {
        m_db->dropAllTables();
        pdksTablolari(s(), engine);
    }

    void kart(int id, const QString &kartno, const QString &adi = QStringLiteral("Ad"),
              const QString &soyadi = QStringLiteral("Soyad"))
    {
        s().exec(QStringLiteral("insert into personel_kartlari (id, kartno, adi, soyadi) values (%1, %2, %3, %4)")
                     .arg(sql::quote(id), sql::quote(kartno), sql::quote(adi), sql::quote(soyadi)));
    }

    void bordro(int id, const QString &aciklama)
    {
        s().exec(QStringLiteral("insert into kodlar_bordro (id, aciklama) values (%1, %2)")
                     .arg(sql::quote(id), sql::quote(aciklama)));
    }

    void avans(int personel, const QString &tarih, const QString &ucret, int bordro)
    {
        s().exec(QStringLiteral("insert into personel_avans (personel_id, tarih, ucret, bordro_id) values (%1, %2, "
                                "%3, %4)")
                     .arg(sql::quote(personel), sql::quote(tarih), sql::quote(ucret), sql::quote(bordro)));
    }

    // "personel_id|tarih|ucret|bordro_id", sorted as texts.
    QStringList avanslar()
    {
        const SqlRows r = s().select(
            QStringLiteral("select concat_ws('|', personel_id, tarih, ucret, bordro_id) from personel_avans "));
        QStringList out;
        for (int i = 0; i < r.size(); ++i)
            out << r.value(i, 0).toString();
        out.sort();
        return out;
    }

    // The settings lines that point the system at this database; `first` lines come
    // before them, and the first of a key is the one read.
    QString ayarlar(const QString &first = {}) const
    {
        const ConnectionParams p = m_db->params();
        return QStringLiteral("[personelesitle]\n%1server=%2\nport=%3\nuser=%4\npassword=%5\ndatabase=%6\n")
            .arg(first, p.server)
            .arg(p.port)
            .arg(p.user, p.password, p.database);
    }

private:
    std::unique_ptr<TestDatabase> m_db;
};

// The two databases of a test program. The payroll one is made first: each test
// database points the program folder at its own, and the settings belong to the
// system's.
class IkiVeritabani
{
protected:
    std::unique_ptr<PdksFixture> m_pdks;
    std::unique_ptr<TestDatabase> m_db;

    void veritabanlariniAc()
    {
        m_pdks = std::make_unique<PdksFixture>();
        m_db = std::make_unique<TestDatabase>();
    }
    void veritabanlariniKapat()
    {
        m_db.reset();
        m_pdks.reset();
    }
};
