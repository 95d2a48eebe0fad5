/*
 * Holds the text of every table definition and builds CREATE TABLE statements from it, with the
 * shared id column first in each table. An archive table, named with the silinen_ prefix, is built
 * from the definition of the table it archives. create() checks the server's table list and makes
 * only the missing tables. It writes the version row on a database that had none of the main
 * tables, and drops what it made if a statement fails. Further functions add the pass-number
 * tables and the terminal number range.
 */
#include "schema.h"

#include "dataset.h"
#include "sqlliteral.h"
#include "sqlsession.h"

#include <QHash>

#include <algorithm>

namespace Schema {

namespace {

// createTableSql joins the shared id column, the columns and the keys. Because kId holds no key,
// the keys text must declare the primary key on `id`.
struct TableDef
{
    const char *name;
    const char *columns; // column definitions
    const char *keys;    // PRIMARY KEY and further keys
};

// Put first in every table by createTableSql and createBareMovementLogSql, so no columns text
// lists id.
const char *const kId = "`id` int(11) unsigned NOT NULL auto_increment";

// Column lists of the tables whose archives exist are those of the archives'
// creation statements; rows move between them with insert ... select *.
const TableDef kTables[] = {
    {"personel_kartlari",
     "`kartno` varchar(16) NOT NULL default '', `adi` varchar(20) default NULL, `soyadi` varchar(20) default NULL, "
     "`sirket_kod` tinyint(4) unsigned default NULL, `bolum_kod` tinyint(4) unsigned default NULL, "
     "`departman_kod` tinyint(4) unsigned default NULL, `hesap_kod` int(11) default NULL, "
     "`saatucreti_1` float(12,5) default NULL, `saatucreti_2` float(12,5) default NULL, "
     "`saatucreti_3` float(12,5) default NULL, `durumkodu` tinyint(4) unsigned default '0', "
     "`kesintisuresi` time default NULL, `toplamkesinti` float(12,2) default NULL",
     "PRIMARY KEY (`id`), UNIQUE KEY `kartno` (`kartno`)"},
    {"kodlar_sirket", "`aciklama` varchar(30) NOT NULL default ''", "PRIMARY KEY (`id`)"},
    {"kodlar_departman", "`aciklama` varchar(30) NOT NULL default ''", "PRIMARY KEY (`id`)"},
    {"kodlar_bolum", "`aciklama` varchar(30) NOT NULL default ''", "PRIMARY KEY (`id`)"},
    {"grup", "`aciklama` varchar(30) default NULL", "PRIMARY KEY (`id`)"},
    {"gun", "`aciklama` varchar(30) default NULL, `gun_donum` time default NULL", "PRIMARY KEY (`id`)"},
    {"gun_detay",
     "`gun_id` int(11) default NULL, `tip` tinyint(4) NOT NULL default '1', `basla` time NOT NULL default '00:00:00', "
     "`bitis` time NOT NULL default '00:00:00', `sure` time NOT NULL default '00:00:00', "
     "`giris_sayisi` int(11) NOT NULL default '0'",
     "PRIMARY KEY (`id`), KEY `gun_id` (`gun_id`,`basla`,`bitis`), KEY `tip` (`tip`,`gun_id`,`bitis`,`sure`)"},
    {"mola", "`gun_id` int(11) default NULL, `basla` time default NULL, `bitis` time default NULL",
     "PRIMARY KEY (`id`), KEY `gun_id` (`gun_id`,`basla`)"},
    {"plan", "`grup_id` int(11) unsigned default NULL, `tarih` date default NULL, `gun_id` int(11) default NULL",
     "PRIMARY KEY (`id`), KEY `grup_id` (`grup_id`,`tarih`,`gun_id`), KEY `tarih` (`tarih`,`grup_id`)"},
    {"ozel_plan",
     "`personel_id` int(11) default NULL, `tip` tinyint(1) unsigned NOT NULL default '0', "
     "`basla` time NOT NULL default '00:00:00', `bitis` time NOT NULL default '00:00:00', "
     "`sure` time NOT NULL default '00:00:00', `giris_sayisi` int(11) NOT NULL default '0', "
     "`tarih` date default NULL, `ozelizin` tinyint(4) default '0'",
     "PRIMARY KEY (`id`), KEY `personel_id` (`personel_id`,`tarih`,`basla`)"},
    {"cihazlar",
     "`cihazno` int(11) NOT NULL default '1', `makineno` tinyint(4) unsigned default '1', "
     "`portno` tinyint(4) unsigned default '1', `baudrate` tinyint(4) unsigned default '5', "
     "`ipadres` char(20) default '192.168.1.201', `ipport` int(11) unsigned default '4370', "
     "`durum` tinyint(4) default '0', `cihazadi` varchar(50) default NULL, "
     "`baglantitipi` tinyint(4) unsigned NOT NULL default '1', `cihazadres` smallint(6) default NULL, "
     "`aktif` tinyint(4) default '1', `denemesayisi` smallint(6) default '0'",
     "PRIMARY KEY (`id`), KEY `cihazno` (`cihazno`)"},
    {"kapilar",
     "`kapiadi` varchar(25) default NULL, `giris_cihaz_id` int(11) default NULL, `cikis_cihaz_id` int(11) default NULL",
     "PRIMARY KEY (`id`), KEY `giris_cihaz_id` (`giris_cihaz_id`), KEY `cikis_cihaz_id` (`cikis_cihaz_id`)"},
    {"hareketler",
     "`kartno` varchar(15) default NULL, `isim` varchar(30) default NULL, `tarih` date NOT NULL default '0000-00-00', "
     "`saat` time default NULL, `cihaz` tinyint(4) default '0', `kapi` tinyint(4) default '0', "
     "`gecisdurum` tinyint(4) default '0', `durummesaj` tinyint(4) default '0'",
     "PRIMARY KEY (`id`), KEY `kartno` (`kartno`,`tarih`,`saat`), KEY `tarih` (`tarih`,`saat`)"},
    {"personel_giriscikis",
     "`personel_id` int(11) unsigned NOT NULL default '0', `kartno` varchar(15) default NULL, "
     "`tarih` date NOT NULL default '0000-00-00', `giris_saat` time default NULL, `cikis_saat` time default NULL, "
     "`giris_izin` tinyint(1) default '0', `cihaz` tinyint(4) default NULL, `kapi` tinyint(4) unsigned default '0', "
     "`cikisvarmi` tinyint(4) default '0', `ellegiris` tinyint(1) default '0', `ellecikis` tinyint(4) default '0', "
     "`mesaj` tinyint(4) default '0'",
     // `kapi`: the door occupancy check finds the door's newest allowed entry of the
     // day without reading the day's other records.
     "PRIMARY KEY (`id`), KEY `personel_id` (`personel_id`,`tarih`,`giris_saat`), KEY `tarih` (`tarih`,`giris_saat`), "
     "KEY `kapi` (`tarih`,`kapi`,`giris_izin`)"},
    {"hesapsonuc",
     "`personel_id` int(11) unsigned NOT NULL default '0', `kartno` varchar(15) default NULL, "
     "`tarih` date NOT NULL default '0000-00-00', `giris_saat` time default NULL, `cikis_saat` time default NULL, "
     "`girissay` int(11) default '0', `suresay` time default NULL, `girishesap` int(11) default '0', "
     "`surehesap` time default NULL, `sureasimi` time default NULL, `kesinti` float(12,5) default '0.00000', "
     "`mesaj` tinyint(4) default '0'",
     "PRIMARY KEY (`id`), KEY `personel_id` (`personel_id`,`tarih`,`giris_saat`)"},
    // When a card was in which group: each row says from which date a group holds.
    {"personel_grup_gecmisi",
     "`personel_id` int(11) unsigned NOT NULL default '0', `hesap_kod` int(11) default NULL, "
     "`tarih` date NOT NULL default '1000-01-01'",
     "PRIMARY KEY (`id`), UNIQUE KEY `personel_id` (`personel_id`,`tarih`)"},
    {"version",
     "`v1` tinyint(4) default '0', `v2` tinyint(4) default '0', `v3` tinyint(4) default '0', "
     "`v4` tinyint(4) default '0'",
     "PRIMARY KEY (`id`)"},
};

// Looks the name up in kTables without regard to case; an unknown name gives nullptr. An archive
// name is found only after createTableSql strips its prefix.
const TableDef *findTable(const QString &name)
{
    for (const TableDef &t : kTables) {
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

// An archive table is named with this prefix plus the live table's name, and shares that table's
// definition.
const char *const kArchivePrefix = "silinen_";

} // namespace

// The four parts of kVersion, joined with points.
QString versionText()
{
    return QStringLiteral("%1.%2.%3.%4").arg(kVersion[0]).arg(kVersion[1]).arg(kVersion[2]).arg(kVersion[3]);
}

// Live tables in kTables order, version among them, then the archives. create() makes missing
// tables in this order, and hasAnyTable() checks all of them.
QStringList tables()
{
    QStringList out;
    for (const TableDef &t : kTables)
        out << QString::fromLatin1(t.name);
    return out + archiveTables();
}

// Each name is the prefix plus a table in kTables, so createTableSql finds a definition for it.
QStringList archiveTables()
{
    return {QStringLiteral("silinen_hesapsonuc"), QStringLiteral("silinen_ozel_plan"),
            QStringLiteral("silinen_personel_giriscikis"), QStringLiteral("silinen_personel_kartlari")};
}

// Example: "silinen_ozel_plan" loses its prefix, finds ozel_plan, and gives CREATE TABLE
// `silinen_ozel_plan` with id, the ozel_plan columns and keys, and the given engine. The name
// keeps the case it was given in. An unknown table stops a debug build at the assertion and
// otherwise gives an empty statement.
QString createTableSql(const QString &table, const QString &engine)
{
    QString live = table;
    if (live.startsWith(QLatin1String(kArchivePrefix), Qt::CaseInsensitive))
        live = live.mid(int(strlen(kArchivePrefix)));
    const TableDef *def = findTable(live);
    Q_ASSERT_X(def, "Schema::createTableSql", "unknown table");
    if (!def)
        return {};
    const QString keys = QString::fromLatin1(def->keys);
    return QStringLiteral("CREATE TABLE `%1` (%2, %3, %4) ENGINE=%5 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci")
        .arg(table, QLatin1String(kId), QString::fromLatin1(def->columns), keys, engine);
}

// Builds the hareketler columns with the primary key on id only and none of the table's other
// keys. The engine is always MyISAM and the name is fixed.
QString createBareMovementLogSql()
{
    const TableDef *def = findTable(QStringLiteral("hareketler"));
    return QStringLiteral("CREATE TABLE `hareketler` (%1, %2, PRIMARY KEY (`id`)) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 "
                          "COLLATE=utf8mb4_turkish_ci")
        .arg(QLatin1String(kId), QString::fromLatin1(def->columns));
}

namespace {

// Names are lower-cased, so contains() against the lower-case names of tables() and mainTables()
// matches whatever case the server reports.
QStringList existingTables(SqlSession &session)
{
    const SqlRows rows = session.select(QStringLiteral("show tables"));
    QStringList existing;
    for (int i = 0; i < rows.size(); ++i)
        existing << rows.value(i, 0).toString().toLower();
    return existing;
}

// Every live table except version; archives are left out. hasMainTables() and create() judge a
// database by these.
QStringList mainTables()
{
    QStringList out;
    for (const TableDef &t : kTables) {
        if (qstrcmp(t.name, "version") != 0)
            out << QString::fromLatin1(t.name);
    }
    return out;
}

} // namespace

// True as soon as any table of tables() exists, archives and version included.
bool hasAnyTable(SqlSession &session)
{
    const QStringList existing = existingTables(session);
    for (const QString &t : tables()) {
        if (existing.contains(t))
            return true;
    }
    return false;
}

// A database counts as complete even with the archives and the version table missing.
bool hasMainTables(SqlSession &session)
{
    const QStringList existing = existingTables(session);
    for (const QString &t : mainTables()) {
        if (!existing.contains(t))
            return false;
    }
    return true;
}

// Returns false and changes nothing when every main table exists, even if archives or version are
// missing. Otherwise it creates each missing table of tables(), archives and version included, and
// returns true.
bool create(SqlSession &session)
{
    const QStringList existing = existingTables(session);
    const QStringList main = mainTables();
    const auto present = [&](const QString &t) {
        return existing.contains(t);
    };
    if (std::all_of(main.begin(), main.end(), present))
        return false;
    // A database with none of the main tables is new and gets its version row. A partial one, say
    // with only personel_kartlari, gets its missing tables but no version row.
    const bool isNew = std::none_of(main.begin(), main.end(), present);
    // Holds only the tables this call created, so the cleanup below never drops a table that
    // existed before.
    QStringList made;
    try {
        for (const QString &t : tables()) {
            if (present(t))
                continue;
            // Every table made here is InnoDB.
            session.exec(createTableSql(t, QStringLiteral("InnoDB")));
            made << t;
        }
        if (isNew) {
            // replace keeps a single row with id 1, writing over any row that already has that id.
            session.exec(QStringLiteral("replace into version (id, v1, v2, v3, v4) values (%1, %2, %3, %4, %5)")
                             .arg(sql::quote(1), sql::quote(kVersion[0]), sql::quote(kVersion[1]),
                                  sql::quote(kVersion[2]), sql::quote(kVersion[3])));
        }
    } catch (...) {
        // Nothing half-created: take away what this call made before the failure.
        for (const QString &t : std::as_const(made)) {
            // MySQL commits CREATE TABLE at once, so a ROLLBACK cannot undo it; the tables are
            // dropped instead. A failed drop is ignored so the original error is rethrown below.
            try {
                session.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(sql::identifier(t)));
            } catch (...) {
            }
        }
        throw;
    }
    return true;
}

void createPassNumbers(SqlSession &session)
{
    // Repeat calls change nothing: both tables are created only when missing, and the pass table
    // is altered only when it lacks okuma. Example: an older pass table without okuma loses its
    // primary key and gains kartno, okuma and the non-unique key gecis.
    session.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `terminal_gecisleri` (`cihazno` int(11) NOT NULL, "
                                "`gecisno` int(10) unsigned NOT NULL, `kartno` varchar(15) default NULL, "
                                "`okuma` datetime default NULL, `zaman` datetime default NULL, "
                                "KEY `gecis` (`cihazno`, `gecisno`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 "
                                "COLLATE=utf8mb4_turkish_ci"));
    // A terminal that is reset numbers from 1 again: a number may then be recorded for two
    // passes, told apart by card and time of the read. Rows of before keep no card (NULL).
    if (session.select(QStringLiteral("show columns from `terminal_gecisleri` like 'okuma'")).isEmpty())
        session.exec(QStringLiteral("ALTER TABLE `terminal_gecisleri` DROP PRIMARY KEY, ADD `kartno` varchar(15) "
                                    "default NULL AFTER `gecisno`, ADD `okuma` datetime default NULL AFTER `kartno`, "
                                    "ADD KEY `gecis` (`cihazno`, `gecisno`)"));
    // The keys of the passes a panel judged while the database did not answer, written
    // with their records when the database is back.
    session.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `cevrimdisi_gecisler` (`anahtar` char(36) NOT NULL, "
                                "`zaman` datetime default NULL, PRIMARY KEY (`anahtar`)) ENGINE=InnoDB DEFAULT "
                                "CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci"));
}

// Puts a range check on cihazno, so the data set's post() refuses a terminal number outside 1 to
// 127 with the given message and keeps the changes.
void limitTerminalNumbers(DataSet &cihazlar)
{
    cihazlar.setRange(QStringLiteral("cihazno"), 1, 127,
                      QStringLiteral("Cihaz numarası 1 ile 127 arasında olmalıdır."));
}

} // namespace Schema
