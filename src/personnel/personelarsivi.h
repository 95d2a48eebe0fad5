#pragma once

#include <QString>

#include <stdexcept>

class SqlSession;

// A deleted card is never simply gone: the card and every row of the person
// (entry/exit records, personal permissions, deduction results) move to the archive
// tables `silinen_*` and can move back, keeping their ids both ways; a permanent delete
// removes them from the archive.
//
// Each operation is one move. Where every table of the move rolls back (InnoDB) it runs
// in one transaction and happens whole or not at all; where one does not (old databases
// keep MyISAM tables) the tables are locked. Either way what the server would refuse (a
// card number or an id that another person has on the other side) is checked before
// the first statement, and a move that still stops half-way (a failing disk, a broken
// link) leaves every row on one side or both and the card where it came from: the same
// move, run again, completes it. A failure throws PersonelArsivHatasi.
namespace PersonelArsivi {

// What moved: the card and how many rows of each kind went with it.
struct Tasinan
{
    qint64 id = 0;
    QString kartno;
    qint64 giriscikis = 0;
    qint64 ozelPlan = 0;
    qint64 hesapsonuc = 0;
};

// Live card -> archive (the deletion of a card).
Tasinan arsivle(SqlSession &session, qint64 id);
// Archived card -> live.
Tasinan geriAl(SqlSession &session, qint64 id);
// Archived card -> gone.
Tasinan tamamenSil(SqlSession &session, qint64 id);

} // namespace PersonelArsivi

// A move that did not happen. sebep() is the database's text, or what the check found
// the database would refuse; degismedi() tells whether every table is as it was (it is
// not when a table without transactions failed half-way, or when the link broke while
// the server was committing). what() is the text the windows show.
class PersonelArsivHatasi : public std::runtime_error
{
public:
    PersonelArsivHatasi(const QString &sebep, bool degismedi);

    QString sebep() const { return m_sebep; }
    bool degismedi() const { return m_degismedi; }

private:
    QString m_sebep;
    bool m_degismedi;
};
