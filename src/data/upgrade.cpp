#include "upgrade.h"

#include "clock.h"
#include "dberror.h"
#include "schema.h"
#include "sqlliteral.h"
#include "sqlsession.h"

#include <QFile>

namespace {

const char *const kStep1[] = {
    "Alter Table cihazlar drop kapiid",
    "Alter Table cihazlar drop giriscikis",
    "Alter Table cihazlar modify cihazno int(11) NOT NULL default \"1\"",
    "Alter Table cihazlar modify cihazadres smallint(6) default NULL",
    "Alter Table cihazlar add baglantitipi tinyint(4) unsigned NOT NULL default \"1\" after cihazadi",
    "Alter Table cihazlar add makineno tinyint(4) unsigned default \"1\" after cihazno",
    "Alter Table cihazlar add portno tinyint(4) unsigned default \"1\" after makineno",
    "Alter Table cihazlar add baudrate tinyint(4) unsigned default \"5\" after portno",
    "Alter Table cihazlar add ipadres char(20) default \"192.168.1.201\" after baudrate",
    "Alter Table cihazlar add ipport int(11) unsigned default \"4370\" after ipadres",
    "Alter Table cihazlar add durum tinyint(4) default \"0\" after ipport",
    "Alter Table cihazlar add aktif tinyint(4) default \"1\" after cihazadres",
    "Alter Table cihazlar add denemesayisi smallint(6) default \"0\" after aktif",
    "ALTER TABLE cihazlar add  KEY `cihazno` (`cihazno`)",
    "ALTER TABLE gun_detay add  KEY `gun_id` (`gun_id`,`basla`,`bitis`)",
    "ALTER TABLE gun_detay add  KEY `tip` (`tip`,`gun_id`,`bitis`,`sure`)",
    "ALTER TABLE hareketler add  KEY `kartno` (`kartno`,`tarih`,`saat`)",
    "ALTER TABLE hareketler add  KEY `tarih` (`tarih`,`saat`)",
    "ALTER TABLE hesapsonuc add  KEY `personel_id` (`personel_id`,`tarih`,`giris_saat`)",
    "ALTER TABLE mola add  KEY `gun_id` (`gun_id`,`basla`)",
    "ALTER TABLE ozel_plan add  KEY `personel_id` (`personel_id`,`tarih`,`basla`)",
    "ALTER TABLE personel_giriscikis add  KEY `personel_id` (`personel_id`,`tarih`,`giris_saat`)",
    "ALTER TABLE personel_giriscikis add  KEY `tarih` (`tarih`,`giris_saat`)",
    "ALTER TABLE plan add  KEY `grup_id` (`grup_id`,`tarih`,`gun_id`)",
    "ALTER TABLE plan add  KEY `tarih` (`tarih`,`grup_id`)",
    "CREATE TABLE version (`id` int(11) unsigned NOT NULL auto_increment, `v1` tinyint(4) default \"0\", "
    "`v2` tinyint(4) default \"0\", `v3` tinyint(4) default \"0\", `v4` tinyint(4) default \"0\", "
    "PRIMARY KEY (`id`)) ENGINE=MyISAM",
    "insert into version (id, v1, v2, v3, v4) values (\"1\", \"5\", \"2\", \"0\", \"1\")",
    "update version set v1=\"5\", v2=\"2\", v3=\"0\", v4=\"1\" where id=\"1\"",
};

// Step 3, to 5.2.0.11: a visit's counted minutes (and a day's entries) did not fit the
// result table's one-byte columns, and a card's groups over time were not kept. The
// archive of the results keeps the live table's columns, as rows move with "select *".
const char *const kStep3[] = {
    "ALTER TABLE hesapsonuc modify girissay int(11) default \"0\", modify girishesap int(11) default \"0\"",
    "ALTER TABLE silinen_hesapsonuc modify girissay int(11) default \"0\", modify girishesap int(11) default \"0\"",
};

const int kStep2Version[4] = {5, 2, 0, 10};

QString versionRow(const int v[4])
{
    return QStringLiteral("insert into version (id, v1, v2, v3, v4) values (%1, %2, %3, %4, %5)")
        .arg(sql::quote(1), sql::quote(v[0]), sql::quote(v[1]), sql::quote(v[2]), sql::quote(v[3]));
}

int compareVersion(const int a[4], const int b[4])
{
    for (int i = 0; i < 4; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

} // namespace

SchemaUpgrade::SchemaUpgrade(SqlSession &isci, const QString &databaseName, const QString &programFolder,
                             const Clock &clock)
    : m_isci(isci)
    , m_database(databaseName)
    , m_folder(programFolder)
    , m_clock(clock)
{}

int SchemaUpgrade::VersiyonKontrol(const SqlRows &versionRow)
{
    int stored[4];
    const char *names[4] = {"v1", "v2", "v3", "v4"};
    for (int i = 0; i < 4; ++i)
        stored[i] = versionRow.value(0, QString::fromLatin1(names[i])).toInt();
    const int first[4] = {5, 2, 0, 1};
    if (compareVersion(stored, first) < 0)
        return Eski;
    if (compareVersion(stored, kStep2Version) < 0)
        return Ara;
    if (compareVersion(stored, Schema::kVersion) < 0)
        return Surum10;
    return Guncel;
}

void SchemaUpgrade::V_Update(int sinif)
{
    m_yedekGerekli = true;
    if (sinif == Eski)
        VeritabaniUpdate(1);
    if (sinif == Eski || sinif == Ara)
        VeritabaniUpdate(2);
    if (sinif == Eski || sinif == Ara || sinif == Surum10)
        VeritabaniUpdate(3);
    m_yedekGerekli = false;
}

void SchemaUpgrade::VeritabaniUpdate(int adim)
{
    if (m_yedekGerekli) {
        m_yedekGerekli = false;
        yedekal(backupFileName());
    }
    QStringList statements;
    if (adim == 1) {
        for (const char *s : kStep1)
            statements << QString::fromUtf8(s);
    } else if (adim == 2) {
        for (const QString &t : Schema::archiveTables())
            statements << Schema::createTableSql(t, QStringLiteral("MyISAM"));
        // The door-occupancy check of the pass engine reads the day's entries of one door.
        statements << QStringLiteral("ALTER TABLE personel_giriscikis add  KEY `kapi` (`tarih`,`kapi`,`giris_izin`)");
        statements << QStringLiteral("Truncate version") << versionRow(kStep2Version);
    } else {
        for (const char *s : kStep3)
            statements << QString::fromUtf8(s);
        // A new table, not a change of an old one: crash-safe like those of a new database.
        statements << Schema::createTableSql(QStringLiteral("personel_grup_gecmisi"), QStringLiteral("InnoDB"));
        statements << QStringLiteral("Truncate version") << versionRow(Schema::kVersion);
    }
    // A step may meet a database that has some of its changes already: the
    // statements that would repeat a change fail and are skipped. A statement that got
    // no answer stops the upgrade: nothing tells whether it took effect, and the rest
    // would only fail the same way and leave the database half-done behind a success.
    for (const QString &s : statements) {
        try {
            m_isci.exec(s);
        } catch (const DbError &e) {
            if (e.isLostOrTimedOut())
                throw;
        }
    }
}

QString SchemaUpgrade::backupFileName() const
{
    const QDateTime now = m_clock.now();
    const QDate d = now.date();
    const QTime t = now.time();
    return m_folder
           + QString::asprintf("update_oncesi_%s_%4.4d%2.2d%2.2d_%2.2d%2.2d.dat", m_database.toUtf8().constData(),
                               d.year(), d.month(), d.day(), t.hour(), t.minute());
}

void SchemaUpgrade::yedekal(const QString &fileName)
{
    const QString keyColumn = QStringLiteral("Tables_in_") + m_database;
    const QString temp = m_folder + QStringLiteral("Yedekislem.txt");
    QString serverTemp = temp;
    serverTemp.replace(QLatin1Char('\\'), QLatin1Char('/'));

    if (QFile::exists(fileName)) {
        if (!QFile::rename(fileName, fileName + QStringLiteral("_1")))
            throw DbError(0, QStringLiteral("Yedek dosyası yeniden adlandırılamadı: %1").arg(fileName));
    }
    const SqlRows tables = m_isci.select(QStringLiteral("show tables"));
    if (tables.isEmpty())
        return;
    int column = tables.column(keyColumn);
    if (column < 0)
        column = 0;

    QFile backup(fileName);
    if (!backup.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(0, QStringLiteral("Yedek dosyası yazılamıyor: %1").arg(fileName));
    QFile::remove(temp);
    for (int i = 0; i < tables.size(); ++i) {
        const QString table = tables.value(i, column).toString();
        m_isci.exec(QStringLiteral("SELECT * FROM %1 INTO OUTFILE %2").arg(sql::identifier(table), sql::quote(serverTemp)));
        QFile in(temp);
        if (!in.open(QIODevice::ReadOnly))
            throw DbError(0, QStringLiteral("Geçici dosya okunamıyor: %1").arg(temp));
        backup.write("[Table]" + table.toUtf8() + "\n");
        // The server's export lines are copied byte for byte.
        while (!in.atEnd())
            backup.write(in.read(1 << 16));
        in.close();
        QFile::remove(temp);
    }
    if (!backup.flush())
        throw DbError(0, QStringLiteral("Yedek dosyası yazılamıyor: %1").arg(fileName));
    backup.close();
    m_backupFile = fileName;
}

void SchemaUpgrade::run()
{
    // A database without the main tables gets them first, whole at the current schema
    // where it had none of them; the steps below are for older databases.
    Schema::create(m_isci);
    try {
        const SqlRows version = m_isci.select(QStringLiteral("select * from version where id=%1").arg(sql::quote(1)));
        if (!version.isEmpty())
            V_Update(VersiyonKontrol(version));
        else
            V_Update(Eski);
    } catch (const DbError &e) {
        if (e.isLostOrTimedOut())
            throw;
        V_Update(Eski);
    }
}
