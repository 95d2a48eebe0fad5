#pragma once

#include <QString>

class Clock;
class SqlRows;
class SqlSession;

// Brings an older database to schema 5.2.0.11, saving every table to a backup file in
// the program folder before the first step that runs.
class SchemaUpgrade
{
public:
    // Version classes: 0 (before 5.2.0.1) runs steps 1 to 3, 2 (before 5.2.0.10) steps 2
    // and 3, 4 (5.2.0.10) step 3, 3 (5.2.0.11 or newer) none.
    enum Sinif { Eski = 0, Ara = 2, Guncel = 3, Surum10 = 4 };

    SchemaUpgrade(SqlSession &isci, const QString &databaseName, const QString &programFolder, const Clock &clock);

    // The class of the version in the row that "select * from version where id=1" gave.
    static int VersiyonKontrol(const SqlRows &versionRow);
    // Marks a backup as due and runs the steps the class needs.
    void V_Update(int sinif);
    // Runs one step (1 to 3); the first step after V_Update writes the backup first.
    void VeritabaniUpdate(int adim);
    // Writes every table of the database to the file; throws DbError.
    void yedekal(const QString &fileName);

    // The start-up's sequence: missing main tables created (Schema::create), the
    // version query, the class, the upgrade, and on a failure one more run from the
    // first step, whose failure goes to the caller. A lost connection or a time-out
    // goes to the caller at once.
    void run();

    // The backup file written by this object's last backup, empty when none.
    QString backupFile() const { return m_backupFile; }
    QString backupFileName() const; // for now and this database

private:
    SqlSession &m_isci;
    QString m_database;
    QString m_folder;
    const Clock &m_clock;
    bool m_yedekGerekli = false;
    QString m_backupFile;
};
