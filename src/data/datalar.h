#pragma once

#include "ayarlar.h"
#include "dataset.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class Clock;
class IniFile;
class SqlSession;

// The management program's data module: settings, the connection, the start-up
// housekeeping on the database, the shared data sets and their hooks.
//
// The connection is kept: a trivial statement every few seconds, or after any failed
// one, finds a lost connection (the server restarted or went away); then a short
// attempt every few seconds waits for the server, and once it answers the same handle
// is opened anew, so that the data sets, queries and runners go on working without a
// restart of the program.
//
// The connection has no read time-out, so that long reports and upgrade steps are not
// cut; the statements that run by themselves on the window's thread (the link check,
// the live view's refresh) are bounded instead, so that a frozen server fails them as a
// lost connection rather than hold the window.
class Tdatalar : public QObject
{
    Q_OBJECT
public:
    using ErrorReporter = std::function<void(const QString &message)>;

    // `showError` presents start-up failures (the program's error box).
    Tdatalar(const IniFile &ini, const Clock &clock, ErrorReporter showError, QObject *parent = nullptr);
    ~Tdatalar() override;

    // The start-up, steps 1 to 7. Returns whether the connection is open afterwards
    // and every step ran.
    bool DataModuleCreate();

    bool isConnected() const;
    // The connection was found lost and has not been opened again yet.
    bool kopuk() const { return m_kopuk; }
    // Tells a failed statement from a lost connection: checks the link now, and
    // returns false (after reporting the loss) when it is lost.
    bool baglantiyiDenetle();
    // How often the link is checked, and a lost one tried again (ms; default 2000).
    void setDenetimAraligi(int ms) { m_denetim.setInterval(ms); }
    QSqlDatabase baglanti() const { return m_baglanti; }
    SqlSession &isci() { return *m_isci; }
    QSqlQuery &islemtable() { return m_islemtable; }
    QSqlQuery &walker() { return m_walker; }

    const Ayarlar &ayarlar() const { return m_ayarlar; }
    // The PDKS settings window changes section `personelesitle` while the program runs.
    void setAyarlar(const Ayarlar &ayarlar) { m_ayarlar = ayarlar; }
    const IniFile &ini() const { return m_ini; }        // the settings file, for what is read when needed
    const Clock &clock() const { return m_clock; }
    QString backupFile() const { return m_backupFile; } // written by this start's upgrade
    QString lastError() const { return m_lastError; }

    // The "new row pending" mark of the groups and breaks forms.
    bool yeniKayit() const { return m_yeniKayit; }
    void setYeniKayit(bool pending) { m_yeniKayit = pending; }

    // The shared data sets (none before DataModuleCreate has made them).
    DataSet *gruptable() const { return m_gruptable; }
    DataSet *plantable() const { return m_plantable; }
    DataSet *guntable() const { return m_guntable; }
    DataSet *gundetaytable() const { return m_gundetaytable; }
    DataSet *molatable() const { return m_molatable; }
    DataSet *cihaztable() const { return m_cihaztable; }
    DataSet *kapitable() const { return m_kapitable; }
    DataSet *personeltable() const { return m_personeltable; }
    DataSet *giriscikistable() const { return m_giriscikistable; }
    DataSet *ozeltable() const { return m_ozeltable; }
    DataSet *hesapsonuctable() const { return m_hesapsonuctable; }
    DataSet *sirkettable() const { return m_sirkettable; }
    DataSet *departmantable() const { return m_departmantable; }
    DataSet *bolumtable() const { return m_bolumtable; }
    DataSet *SilinenPersonelTable() const { return m_SilinenPersonelTable; }
    DataSet *harekettable() const { return m_harekettable; }

    static const QString kConnectionName;
    // How long a periodic statement waits for the server before its connection is cut.
    static constexpr std::chrono::seconds kYanitSiniri{5};

Q_SIGNALS:
    void baglantiKoptu();
    void yenidenBaglandi();

private:
    void createDataSets();
    void fail(const QString &message);
    void denetle();
    // One short attempt to open the lost connection again; true when it is open again.
    bool yenidenBaglan();

    const IniFile &m_ini;
    const Clock &m_clock;
    ErrorReporter m_showError;
    Ayarlar m_ayarlar;
    QSqlDatabase m_baglanti;
    std::unique_ptr<SqlSession> m_isci;
    QSqlQuery m_islemtable;
    QSqlQuery m_walker;
    QString m_backupFile;
    QString m_lastError;
    QTimer m_denetim;
    bool m_kopuk = false;
    bool m_yeniKayit = false;
    DataSet *m_gruptable = nullptr;
    DataSet *m_plantable = nullptr;
    DataSet *m_guntable = nullptr;
    DataSet *m_gundetaytable = nullptr;
    DataSet *m_molatable = nullptr;
    DataSet *m_cihaztable = nullptr;
    DataSet *m_kapitable = nullptr;
    DataSet *m_personeltable = nullptr;
    DataSet *m_giriscikistable = nullptr;
    DataSet *m_ozeltable = nullptr;
    DataSet *m_hesapsonuctable = nullptr;
    DataSet *m_sirkettable = nullptr;
    DataSet *m_departmantable = nullptr;
    DataSet *m_bolumtable = nullptr;
    DataSet *m_SilinenPersonelTable = nullptr;
    DataSet *m_harekettable = nullptr;
};
