#include "panelsorgu.h"

#include "clock.h"
#include "dberror.h"
#include "inifile.h"
#include "programfolder.h"

#include <QFile>

#include <mutex>

namespace {
// Every writer of "Log.ini" in this program: a rewrite must not lose an entry added
// meanwhile by another thread.
std::mutex g_logKilidi;

// A value is one line of the file: a text over several lines would break the file for
// every later reader.
QString tekSatir(const QString &metin)
{
    QString text = metin;
    text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}
} // namespace

PanelSqlSession::PanelSqlSession(const QSqlDatabase &db, const Clock &clock)
    : SqlSession(db)
    , m_clock(clock)
{}

SqlRows PanelSqlSession::select(const QString &sql)
{
    SqlRows rows;
    int number = 0;
    QString text;
    if (run(sql, &rows, &number, &text))
        return rows;
    hata(sql, number);
    return SqlRows::failedResult(number, text, sql);
}

void PanelSqlSession::exec(const QString &sql)
{
    for (const QString &statement : splitStatements(sql)) {
        int number = 0;
        QString text;
        if (!run(statement, nullptr, &number, &text)) {
            hata(sql, number);
            return;
        }
    }
}

SqlRows PanelSqlSession::execAll(const QStringList &statements)
{
    QStringList rest = statements;
    while (!rest.isEmpty()) {
        int failedAt = -1;
        int number = 0;
        QString text;
        SqlRows last;
        if (runAll(rest, &failedAt, &number, &text, &last))
            return last;
        hata(rest.at(failedAt), number);
        if (failedAt == rest.size() - 1)
            return SqlRows::failedResult(number, text, rest.at(failedAt));
        rest = rest.mid(failedAt + 1);
    }
    return {};
}

void PanelSqlSession::hata(const QString &sql, int number)
{
    ++m_hatalar;
    m_koptu = m_koptu || DbError(number, {}, sql).isLostOrTimedOut();
    HataKaydet(sql, number, m_clock.now());
}

void HataKaydet(const QString &sql, int code, const QDateTime &at)
{
    const std::lock_guard lock(g_logKilidi);
    IniFile log(ProgramFolder::file(QStringLiteral("Log.ini")));
    const QString text = tekSatir(sql);
    const QString section = at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    log.setValue(section, QStringLiteral("Sql_Text"), text);
    log.setValue(section, QStringLiteral("HataKodu"), QString::number(code));
    log.save(); // a log that cannot be written must not stop the panel either
}

void LogaEkle(const QList<QList<std::pair<QString, QString>>> &bolumler, const QDateTime &at)
{
    static quint64 sira = 0; // under g_logKilidi
    if (bolumler.isEmpty())
        return;
    const std::lock_guard lock(g_logKilidi);
    QString metin;
    for (const auto &bolum : bolumler) {
        metin += QStringLiteral("\n[%1 #%2]\n").arg(at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))).arg(++sira);
        for (const auto &[anahtar, deger] : bolum)
            metin += anahtar + QLatin1Char('=') + tekSatir(deger) + QLatin1Char('\n');
    }
    QFile log(ProgramFolder::file(QStringLiteral("Log.ini")));
    if (log.open(QIODevice::Append)) // a log that cannot be written must not stop the panel
        log.write(metin.toUtf8());
}
